#pragma once

#include "dsp/engine/AudioChunks.h"
#include "tests/dsp/reference/MinimumPhaseFilter.h"

namespace reference
{
// The minimum-phase crossover of the side signal:
//   s_out = (1 − G) × high-passed side + G × all-passed side,
// with the mid through the same all-pass so that it stays in phase with the
// side above the crossover. A redesign never switches the filter in use: it
// fades from the old to the new filter over `fadeLength` samples, and designs
// that arrive during a fade are merged into one that follows it.
class MinimumPhaseCrossover
{
public:
    MinimumPhaseFilter current;   // the filter in use
    MinimumPhaseFilter previous;  // the filter being faded out
    MinimumPhaseFilter next;      // the newest design
    bool redesignPending = false; // a design arrived during a fade
    int fadeCounter = 0;          // samples left in the fade
    int fadeLength = 0;           // round(0.1 × sample rate)
    int slopeIndex = 0;           // of the newest design
    double normalisedFrequency = 0.0;
    double order = 0.0;           // curve order of the newest design

    MinimumPhaseCrossover();

    // Design for a slope index (clamped to 0 … 100) and a normalised crossover
    // frequency; ignored when both equal the newest design.
    void setFilter (int index, double normalisedFrequency);

    // s becomes the crossover output, m the phase-matched mid; G is the
    // per-sample residual gain. All three hold s.count samples.
    void process (MonoChunk& s, MonoChunk& m, const MonoChunk& G) noexcept;

    // fadeLength = round(0.1 × sampleRate); a running fade is shortened to fit.
    void setFadeLength (double sampleRate) noexcept;

    // Ends any fade at once and clears the memories of the filter in use. A
    // design still waiting for a fade to end is installed now, so the filter
    // in use always matches the last requested design.
    void reset() noexcept;

    double getOrder() const noexcept { return order; }
    int getSlopeIndex() const noexcept { return slopeIndex; }
    double getNormalisedFrequency() const noexcept { return normalisedFrequency; }
    bool isFading() const noexcept { return fadeCounter > 0; }

private:
    void startFade() noexcept;
};
} // namespace reference
