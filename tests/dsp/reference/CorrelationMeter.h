#pragma once

#include "dsp/engine/AudioChunks.h"
#include "dsp/filters/SlidingPairWindow.h"
#include "dsp/filters/SlidingWindow.h"

namespace reference
{
// Correlation between left and right over the last N samples of a stream given
// as mid and side (left = m + s, right = m − s):
//   mean(left · right) / sqrt(max(floor, mean(left²) · mean(right²))).
// Silence reads 0. With empty windows the meter ignores updates and reads 0.
class CorrelationMeter
{
public:
    static constexpr double floor = 1e-20;

    // Window of ceil(lengthInSamples) samples; the newest contents are kept,
    // new places are zero. Allocates when the window grows.
    void setWindow (double lengthInSamples);

    void update (const MonoChunk& mid, const MonoChunk& side) noexcept;
    void update (const double* mid, const double* side, unsigned numSamples) noexcept;

    double getCorrelation() const noexcept;

    // Window contents, sums, indices and counts zeroed; the length stays.
    void reset() noexcept;

    unsigned getWindowLength() const noexcept { return products.size(); }

private:
    SlidingWindow products;       // left · right
    SlidingPairWindow energies;   // (left², right²)
};
} // namespace reference
