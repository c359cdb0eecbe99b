#pragma once

#include "dsp/filters/BiquadCascade.h"
#include "dsp/engine/AudioChunks.h"
#include "dsp/filters/BiquadSection.h"

// One design of the minimum-phase crossover: the side high-pass and the two
// all-passes that give the unfiltered side and the mid the high-pass's phase.
// All three start as pass-through.
class MinimumPhaseFilter
{
public:
    BiquadCascade highPass;
    BiquadSection dryAllPass;
    BiquadSection midAllPass;

    // Coefficients of all three taken from other; memories kept.
    void copyCoefficients (const MinimumPhaseFilter& other);

    // Coefficients and memories of all three taken from other.
    void copyAll (const MinimumPhaseFilter& other);

    void clearMemories() noexcept;

    // One chunk through all three: `side` becomes the high-passed side, `dry`
    // the all-passed side (from side's input) and `mid` the all-passed mid.
    // The five sections of a full design run side by side per sample
    // (SectionPair), with the same numbers as one section after the other.
    void process (MonoChunk& side, MonoChunk& dry, MonoChunk& mid) noexcept;
};
