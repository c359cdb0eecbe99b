#pragma once

#include "dsp/engine/AudioChunks.h"
#include "dsp/filters/OnePoleFilter.h"

namespace reference
{
// First-order IIR filter for one channel: y = b0·x + b1·x1 + a1·y1 (a1 stored
// with the sign with which it is added). Default: pass-through.
class OnePoleFilter
{
public:
    double b0 = 1.0, b1 = 0.0, a1 = 0.0;
    double x1 = 0.0, y1 = 0.0;

    OnePoleFilter() = default;

    // Takes a design made by the product's designers.
    OnePoleFilter (const ::OnePoleFilter& design) noexcept
        : b0 (design.b0), b1 (design.b1), a1 (design.a1), x1 (design.x1), y1 (design.y1) {}

    double process (double x) noexcept { return processWith (x, b0, b1, a1); }

    // One sample with external coefficients, on this filter's memories.
    double processWith (double x, double cb0, double cb1, double ca1) noexcept
    {
        const double y = cb0 * x + cb1 * x1 + ca1 * y1;
        x1 = x;
        y1 = y;
        return y;
    }

    // n samples; in and out may be the same buffer.
    void processBlock (const double* in, double* out, unsigned n) noexcept;
    void processBlock (MonoChunk& chunk) noexcept { processBlock (chunk.samples, chunk.samples, chunk.count); }

    // Coefficients taken from another filter; memories kept.
    void copyCoefficients (const OnePoleFilter& other) noexcept
    {
        b0 = other.b0;
        b1 = other.b1;
        a1 = other.a1;
    }

    void clearMemories() noexcept { x1 = y1 = 0.0; }
};
} // namespace reference
