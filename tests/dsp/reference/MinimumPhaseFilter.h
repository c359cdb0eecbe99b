#pragma once

#include "tests/dsp/reference/BiquadCascade.h"
#include "tests/dsp/reference/BiquadSection.h"

namespace reference
{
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
};
} // namespace reference
