/*
 * Sums the last N pushed values without rescanning them: tailSum holds the previous pass's sum
 * minus the values overwritten since, runningSum the values pushed in this pass.
 */
#include "tests/dsp/reference/SlidingWindow.h"

#include <algorithm>

namespace reference
{
void SlidingWindow::push (double x) noexcept
{
    const auto n = (unsigned) values.size();
    if (n == 0)
        return;

    runningSum += x;
    // Subtracting the value being overwritten keeps tailSum plus runningSum equal to the window's
    // sum.
    tailSum -= values[writeIndex];
    values[writeIndex] = x;

    if (++writeIndex >= n)
        writeIndex = 0;

    // After N pushes the running sum holds exactly the window's values.
    if (++pushCount >= n)
    {
        tailSum = runningSum;
        runningSum = 0.0;
        pushCount = 0;
    }
}

void SlidingWindow::resize (unsigned newSize, double fill)
{
    if (newSize == values.size())
        return;

    values.resize (newSize, 0.0);
    scale = newSize > 0 ? 1.0 / newSize : 1.0;

    // A shrink can leave writeIndex past the end, so it restarts at 0.
    if (writeIndex >= newSize)
        writeIndex = 0;

    if (fill == 0.0)
        return;

    std::fill (values.begin(), values.end(), fill);
    writeIndex = 0;
    pushCount = 0;
    runningSum = 0.0;
    // Example: 4 places with fill 0.25 give tailSum 1 and a mean of 0.25.
    tailSum = newSize * fill;
}

void SlidingWindow::reset() noexcept
{
    std::fill (values.begin(), values.end(), 0.0);
    writeIndex = 0;
    runningSum = 0.0;
    tailSum = 0.0;
    pushCount = 0;
}
} // namespace reference
