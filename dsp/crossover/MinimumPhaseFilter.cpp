/*
 * Implements one crossover design: copying its coefficients with or without memories, clearing
 * memories, and running a chunk. A cascade of exactly three sections is run with the sections
 * paired into lanes; any other count runs the high-pass and both all-passes one after the other.
 */
#include "dsp/crossover/MinimumPhaseFilter.h"

#include "dsp/filters/SectionPair.h"

#include <algorithm>

void MinimumPhaseFilter::copyCoefficients (const MinimumPhaseFilter& other)
{
    highPass.copyCoefficients (other.highPass);
    dryAllPass.copyCoefficients (other.dryAllPass);
    midAllPass.copyCoefficients (other.midAllPass);
}

void MinimumPhaseFilter::copyAll (const MinimumPhaseFilter& other)
{
    highPass.copyCoefficients (other.highPass);
    // After the coefficients, each section is assigned from other's, which takes its memories as
    // well.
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

void MinimumPhaseFilter::process (MonoChunk& side, MonoChunk& dry, MonoChunk& mid) noexcept
{
    const unsigned n = side.count;
    dry.count = n;

    if (highPass.getNumSections() != 3)
    {
        // Dry must be copied before the high-pass overwrites side in place, since both start from
        // side's input.
        std::copy_n (side.samples, n, dry.samples);
        highPass.processBlock (side);
        dryAllPass.processBlock (dry);
        midAllPass.processBlock (mid);
        return;
    }

    // Lanes: (first high-pass section, dry all-pass) share the side's input;
    // (second high-pass section, mid all-pass); (third section, nothing).
    auto& h0 = highPass.getSection (0);
    auto& h1 = highPass.getSection (1);
    auto& h2 = highPass.getSection (2);
    // The third lane's partner is a local section fed 0.0; its output and memories are discarded.
    BiquadSection unused;
    SectionPair first (h0, dryAllPass), second (h1, midAllPass), third (h2, unused);

    for (unsigned i = 0; i < n; ++i)
    {
        const double x = side[i];
        const auto a = first.process (SectionPair::lanes (x, x));
        const auto b = second.process (SectionPair::lanes (a[0], mid[i]));
        const auto c = third.process (SectionPair::lanes (b[0], 0.0));
        side[i] = c[0];
        dry[i] = a[1];
        mid[i] = b[1];
    }

    // The pairs hold the memories during the loop; without writing them back the next chunk would
    // start from the old ones.
    first.storeMemories (h0, dryAllPass);
    second.storeMemories (h1, midAllPass);
    third.storeMemories (h2, unused);
}
