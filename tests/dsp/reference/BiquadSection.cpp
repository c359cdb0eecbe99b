/*
 * Gives the cascade's second-order section block filtering, coefficient copying, DC gain and
 * frequency response. processBlock keeps the same x1, x2, y1, y2 memories as per-sample
 * processing, so block and per-sample calls can be mixed. The feedback coefficients a1 and a2 are
 * added, not subtracted.
 */
#include "tests/dsp/reference/BiquadSection.h"

#include <cmath>
#include <numbers>

namespace reference
{
void BiquadSection::processBlock (const double* in, double* out, unsigned n) noexcept
{
    // Local copies let the compiler keep the state in registers.
    double sx1 = x1, sx2 = x2, sy1 = y1, sy2 = y2;
    const double c0 = b0, c1 = b1, c2 = b2, d1 = a1, d2 = a2;

    for (unsigned i = 0; i < n; ++i)
    {
        const double x = in[i];
        // Same grouping and order of additions as process(), so block and per-sample results match
        // bit for bit.
        const double y = (c0 * x + c1 * sx1 + c2 * sx2 + d2 * sy2) + d1 * sy1; // as process()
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

void BiquadSection::copyCoefficients (const BiquadSection& other) noexcept
{
    b0 = other.b0;
    b1 = other.b1;
    b2 = other.b2;
    a0 = other.a0;
    a1 = other.a1;
    a2 = other.a2;
}

double BiquadSection::dcGain() const noexcept
{
    const double denominator = 1.0 - a1 - a2;
    // With H(1) = Σb / (1 − a1 − a2), the low-pass of the tests gives 1.1716 / 1.1716 = 1; a zero
    // denominator gives 0.
    return denominator != 0.0 ? (b0 + b1 + b2) / denominator : 0.0;
}

std::complex<double> BiquadSection::response (double normalisedFrequency) const noexcept
{
    const double w = 2.0 * std::numbers::pi * normalisedFrequency;
    const std::complex<double> z1 = std::polar (1.0, -w);
    const std::complex<double> z2 = z1 * z1;
    return (b0 + b1 * z1 + b2 * z2) / (1.0 - a1 * z1 - a2 * z2);
}
} // namespace reference
