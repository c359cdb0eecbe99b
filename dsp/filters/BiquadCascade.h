#pragma once

#include "dsp/filters/AnalogSection.h"
#include "dsp/engine/AudioChunks.h"
#include "dsp/filters/BiquadSection.h"

#include <array>
#include <complex>
#include <span>

// Second-order sections run one after the other, each over a whole block before
// the next. A new cascade holds one pass-through section. The sections live in
// the object (at most maxSections of them), so no redesign ever allocates.
class BiquadCascade
{
public:
    // The crossovers' designs have three sections.
    static constexpr unsigned maxSections = 3;

    BiquadCascade() = default;

    // One section per analog section (the first maxSections of them), each by
    // AnalogSection::toBiquad(ν); memories at rest.
    static BiquadCascade fromAnalog (std::span<const AnalogSection> sections, double normalisedFrequency);

    // The same design into this cascade (no allocation when the count does not grow).
    void setFromAnalog (std::span<const AnalogSection> sections, double normalisedFrequency) noexcept;

    // In place, each section over the block in turn.
    void processBlock (double* x, unsigned n) noexcept;
    void processBlock (MonoChunk& chunk) noexcept { processBlock (chunk.samples, chunk.count); }

    // First section's memories 0; each further section's inputs take the
    // previous section's last output and its outputs that value times its DC
    // gain, so a cascade fed a constant sits in its steady state.
    void setToRest() noexcept;

    // Every memory of every section 0.
    void clearMemories() noexcept;

    // Count and coefficients taken over; memories of existing sections kept,
    // added sections start cleared.
    void copyCoefficients (const BiquadCascade& other) noexcept;

    // Sections beyond the old count are pass-through; the count is limited to maxSections.
    void resize (unsigned count) noexcept;

    unsigned getNumSections() const noexcept { return sectionCount; }
    BiquadSection& getSection (unsigned i) noexcept { return sections[i]; }
    const BiquadSection& getSection (unsigned i) const noexcept { return sections[i]; }

    // Product of the sections' responses at a normalised frequency.
    std::complex<double> response (double normalisedFrequency) const noexcept;

private:
    unsigned sectionCount = 1;
    std::array<BiquadSection, maxSections> sections {};
};
