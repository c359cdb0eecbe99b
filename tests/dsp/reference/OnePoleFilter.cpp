/*
 * Runs the one-pole recursion y = b0·x + b1·x1 + a1·y1 over a block.
 */
#include "tests/dsp/reference/OnePoleFilter.h"

namespace reference
{
void OnePoleFilter::processBlock (const double* in, double* out, unsigned n) noexcept
{
    // The state is kept in locals for the loop and written back once, so the next block continues
    // from this block's last sample.
    double sx1 = x1, sy1 = y1;
    const double c0 = b0, c1 = b1, d1 = a1;

    for (unsigned i = 0; i < n; ++i)
    {
        const double x = in[i];
        const double y = c0 * x + c1 * sx1 + d1 * sy1;
        sx1 = x;
        sy1 = y;
        out[i] = y;
    }

    x1 = sx1;
    y1 = sy1;
}
} // namespace reference
