/*
 * Copies and clears the three filters of one minimum-phase design, either coefficients only or
 * coefficients together with memories.
 */
#include "tests/dsp/reference/MinimumPhaseFilter.h"

namespace reference
{
void MinimumPhaseFilter::copyCoefficients (const MinimumPhaseFilter& other)
{
    highPass.copyCoefficients (other.highPass);
    dryAllPass.copyCoefficients (other.dryAllPass);
    midAllPass.copyCoefficients (other.midAllPass);
}

void MinimumPhaseFilter::copyAll (const MinimumPhaseFilter& other)
{
    highPass.copyCoefficients (other.highPass);
    // Whole sections are assigned after the coefficient copy, which carries each high-pass
    // section's memories over as well.
    for (unsigned i = 0; i < highPass.getNumSections(); ++i)
        highPass.getSection (i) = other.highPass.getSection (i);

    dryAllPass = other.dryAllPass;
    midAllPass = other.midAllPass;
}

void MinimumPhaseFilter::clearMemories() noexcept
{
    highPass.clearMemories();
    dryAllPass.clearMemories();
    midAllPass.clearMemories();
}
} // namespace reference
