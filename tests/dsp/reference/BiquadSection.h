#pragma once

#include "dsp/engine/AudioChunks.h"
#include "dsp/filters/BiquadSection.h"

#include <complex>

namespace reference
{
// One second-order IIR section for one channel. The feedback coefficients are
// stored with the sign with which they are added:
//   y = b0·x + b1·x1 + b2·x2 + a1·y1 + a2·y2   (a0 is kept as 1 and not used).
// A default section passes its input through unchanged.
class BiquadSection
{
public:
    // memories
    double x1 = 0.0, x2 = 0.0, y1 = 0.0, y2 = 0.0;
    // coefficients
    double b0 = 1.0, b1 = 0.0, b2 = 0.0, a0 = 1.0, a1 = 0.0, a2 = 0.0;

    BiquadSection() = default;

    // Takes a design made by the product's designers.
    BiquadSection (const ::BiquadSection& design) noexcept
        : x1 (design.x1), x2 (design.x2), y1 (design.y1), y2 (design.y2),
          b0 (design.b0), b1 (design.b1), b2 (design.b2), a0 (design.a0), a1 (design.a1), a2 (design.a2) {}

    static BiquadSection passThrough() noexcept { return {}; }

    double process (double x) noexcept
    {
        // The a1·y1 term last keeps the recursion's critical path to one
        // multiply and one add; everything else is ready a sample earlier.
        const double y = (b0 * x + b1 * x1 + b2 * x2 + a2 * y2) + a1 * y1;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y;
    }

    // n samples; in and out may be the same buffer.
    void processBlock (const double* in, double* out, unsigned n) noexcept;
    void processBlock (MonoChunk& chunk) noexcept { processBlock (chunk.samples, chunk.samples, chunk.count); }

    void clearMemories() noexcept { x1 = x2 = y1 = y2 = 0.0; }

    // Coefficients taken from another section; memories kept.
    void copyCoefficients (const BiquadSection& other) noexcept;

    // (b0 + b1 + b2) / (1 − a1 − a2), or 0 when the denominator is 0.
    double dcGain() const noexcept;

    // Frequency response at a normalised frequency (frequency / sample rate).
    std::complex<double> response (double normalisedFrequency) const noexcept;
};
} // namespace reference
