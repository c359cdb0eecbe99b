/*
 * Runs a biquad over interleaved stereo samples, with left and right in the two lanes of one
 * vector, and copies a designed section's coefficients in.
 */
#include "dsp/filters/StereoBiquadSection.h"

void StereoBiquadSection::processBlock (const StereoSample* in, StereoSample* out, unsigned n) noexcept
{
    // Both channels in the two lanes of one vector: the same operations, in
    // the same order, for each channel.
    typedef double Lanes __attribute__ ((vector_size (16)));
    static_assert (sizeof (StereoSample) == sizeof (Lanes));

    const auto lanes = [] (const StereoSample& s) { return Lanes { s.left, s.right }; };
    // The memories are held in local vectors for the block and written back once at the end.
    Lanes sx1 = lanes (x1), sx2 = lanes (x2), sy1 = lanes (y1), sy2 = lanes (y2);
    // Adding a scalar to a zero vector broadcasts it to both lanes.
    const Lanes c0 = Lanes {} + b0, c1 = Lanes {} + b1, c2 = Lanes {} + b2, d1 = Lanes {} + a1, d2 = Lanes {} + a2;

    for (unsigned i = 0; i < n; ++i)
    {
        const Lanes x = lanes (in[i]);
        // Uses the same grouping as SectionPair::process, so each channel rounds as a single
        // section would.
        const Lanes y = (c0 * x + c1 * sx1 + c2 * sx2 + d2 * sy2) + d1 * sy1;
        sx2 = sx1;
        sx1 = x;
        sy2 = sy1;
        sy1 = y;
        out[i] = { y[0], y[1] };
    }

    x1 = { sx1[0], sx1[1] };
    x2 = { sx2[0], sx2[1] };
    y1 = { sy1[0], sy1[1] };
    y2 = { sy2[0], sy2[1] };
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
