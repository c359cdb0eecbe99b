/*
 * Runs one second-order recursion over stereo pairs, both channels sharing one set of
 * coefficients. The two past inputs and outputs live in the members, so consecutive blocks join
 * without a break.
 */
#include "tests/dsp/reference/StereoBiquadSection.h"

namespace reference
{
void StereoBiquadSection::processBlock (const StereoSample* in, StereoSample* out, unsigned n) noexcept
{
    // Memories go to locals for the loop and are stored back after it, so the next call resumes
    // where this block stopped.
    StereoSample sx1 = x1, sx2 = x2, sy1 = y1, sy2 = y2;
    const double c0 = b0, c1 = b1, c2 = b2, d1 = a1, d2 = a2;

    for (unsigned i = 0; i < n; ++i)
    {
        // The whole input pair is read before out[i] is written, which lets in and out be one
        // buffer.
        const StereoSample x = in[i];
        StereoSample y;
        y.left = (c0 * x.left + c1 * sx1.left + c2 * sx2.left + d2 * sy2.left) + d1 * sy1.left;
        y.right = (c0 * x.right + c1 * sx1.right + c2 * sx2.right + d2 * sy2.right) + d1 * sy1.right;
        sx2 = sx1;
        sx1 = x;
        sy2 = sy1;
        sy1 = y;
        out[i] = y;
    }

    x1 = sx1;
    x2 = sx2;
    y1 = sy1;
    y2 = sy2;
}

void StereoBiquadSection::setCoefficients (const BiquadSection& design) noexcept
{
    b0 = design.b0;
    b1 = design.b1;
    b2 = design.b2;
    a0 = design.a0;
    a1 = design.a1;
    a2 = design.a2;
}
} // namespace reference
