#pragma once

#include "dsp/engine/AudioChunks.h"
#include "tests/dsp/reference/BiquadSection.h"

namespace reference
{
// One second-order section for a (left, right) pair of channels sharing one set
// of coefficients; same sign convention as BiquadSection. Default: pass-through.
class StereoBiquadSection
{
public:
    StereoSample x1, x2, y1, y2;
    double b0 = 1.0, b1 = 0.0, b2 = 0.0, a0 = 1.0, a1 = 0.0, a2 = 0.0;

    // n pairs; in and out may be the same buffer.
    void processBlock (const StereoSample* in, StereoSample* out, unsigned n) noexcept;
    void processBlock (StereoChunk& chunk) noexcept { processBlock (chunk.frames, chunk.frames, chunk.count); }

    // Both channels take the section's coefficients; memories kept.
    void setCoefficients (const BiquadSection& design) noexcept;

    void clearMemories() noexcept { x1 = x2 = y1 = y2 = StereoSample {}; }
};
} // namespace reference
