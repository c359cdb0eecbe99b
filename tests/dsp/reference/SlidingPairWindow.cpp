/*
 * Keeps the running mean of a ring of pairs: each push adds the new pair to runningSum and
 * subtracts the overwritten one from tailSum, so their total is always the window's sum.
 */
#include "tests/dsp/reference/SlidingPairWindow.h"

#include <algorithm>

namespace reference
{
void SlidingPairWindow::push (Pair x) noexcept
{
    const auto n = (unsigned) values.size();
    if (n == 0)
        return;

    runningSum.first += x.first;
    runningSum.second += x.second;
    tailSum.first -= values[writeIndex].first;
    tailSum.second -= values[writeIndex].second;
    values[writeIndex] = x;

    if (++writeIndex >= n)
        writeIndex = 0;

    if (++pushCount >= n)
    {
        // After n pushes runningSum alone holds the window's values; it replaces tailSum, which
        // drops the rounding error the subtractions built up.
        tailSum = runningSum;
        runningSum = {};
        pushCount = 0;
    }
}

void SlidingPairWindow::resize (unsigned newSize, Pair fill)
{
    if (newSize == values.size())
        return;

    values.resize (newSize, Pair {});
    // getMean multiplies the total by scale; an empty window keeps scale 1.
    const double s = newSize > 0 ? 1.0 / newSize : 1.0;
    scale = { s, s };

    if (writeIndex >= newSize)
        writeIndex = 0;

    if (fill.first == 0.0 && fill.second == 0.0)
        return;

    // Every place now equals the fill, so the total is newSize times it. Example: 4 places with
    // fill (0.5, 2) give tailSum (2, 8).
    std::fill (values.begin(), values.end(), fill);
    writeIndex = 0;
    pushCount = 0;
    runningSum = {};
    tailSum = { newSize * fill.first, newSize * fill.second };
}

void SlidingPairWindow::reset() noexcept
{
    std::fill (values.begin(), values.end(), Pair {});
    writeIndex = 0;
    runningSum = {};
    tailSum = {};
    pushCount = 0;
}
} // namespace reference
