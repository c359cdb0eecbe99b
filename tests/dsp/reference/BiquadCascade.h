#pragma once

#include "dsp/filters/AnalogSection.h"
#include "dsp/engine/AudioChunks.h"
#include "tests/dsp/reference/BiquadSection.h"

#include <complex>
#include <span>
#include <vector>

namespace reference
{
// Second-order sections run one after the other, each over a whole block before
// the next. A new cascade holds one pass-through section. Storage grows only
// when the section count grows; redesigns with the same count allocate nothing.
class BiquadCascade
{
public:
    BiquadCascade();

    // One section per analog section, each by AnalogSection::toBiquad(ν); memories at rest.
    static BiquadCascade fromAnalog (std::span<const AnalogSection> sections, double normalisedFrequency);

    // The same design into this cascade (no allocation when the count does not grow).
    void setFromAnalog (std::span<const AnalogSection> sections, double normalisedFrequency);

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
    void copyCoefficients (const BiquadCascade& other);

    // Sections beyond the old count are pass-through.
    void resize (unsigned count);

    // Room for this many sections, so later designs of up to that count allocate nothing.
    void reserve (unsigned count) { sections.reserve (count); }

    unsigned getNumSections() const noexcept { return sectionCount; }
    BiquadSection& getSection (unsigned i) noexcept { return sections[i]; }
    const BiquadSection& getSection (unsigned i) const noexcept { return sections[i]; }

    // Product of the sections' responses at a normalised frequency.
    std::complex<double> response (double normalisedFrequency) const noexcept;

private:
    unsigned sectionCount = 1;
    std::vector<BiquadSection> sections;
};
} // namespace reference
