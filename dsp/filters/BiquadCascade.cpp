/*
 * Builds and runs a chain of up to maxSections second-order sections held in a fixed array.
 * fromAnalog and setFromAnalog turn analog prototypes into sections through resize, then settle
 * the memories with setToRest. processBlock runs each active section over the whole block in
 * place, and response multiplies the sections' frequency responses. Only the first sectionCount
 * entries are used, and resize is the one place that count changes.
 */
#include "dsp/filters/BiquadCascade.h"

#include <algorithm>

BiquadCascade BiquadCascade::fromAnalog (std::span<const AnalogSection> analog, double normalisedFrequency)
{
    BiquadCascade cascade;
    cascade.setFromAnalog (analog, normalisedFrequency);
    return cascade;
}

void BiquadCascade::setFromAnalog (std::span<const AnalogSection> analog, double normalisedFrequency) noexcept
{
    // Analog sections past maxSections are dropped. An empty span makes the count 0, after which
    // processBlock leaves the block untouched.
    resize ((unsigned) std::min<std::size_t> (analog.size(), maxSections));

    for (unsigned i = 0; i < sectionCount; ++i)
        sections[i] = analog[i].toBiquad (normalisedFrequency);

    setToRest();
}

void BiquadCascade::processBlock (double* x, unsigned n) noexcept
{
    for (unsigned i = 0; i < sectionCount; ++i)
        sections[i].processBlock (x, x, n);
}

void BiquadCascade::setToRest() noexcept
{
    if (sectionCount == 0)
        return;

    sections[0].clearMemories();

    // Runs forward, so section i - 1 has already been settled when section i reads its last
    // output.
    for (unsigned i = 1; i < sectionCount; ++i)
    {
        auto& section = sections[i];
        const double input = sections[i - 1].y1;
        const double output = input * section.dcGain();
        section.x1 = section.x2 = input;
        section.y1 = section.y2 = output;
    }
}

void BiquadCascade::clearMemories() noexcept
{
    for (unsigned i = 0; i < sectionCount; ++i)
        sections[i].clearMemories();
}

void BiquadCascade::copyCoefficients (const BiquadCascade& other) noexcept
{
    resize (other.sectionCount);

    for (unsigned i = 0; i < sectionCount; ++i)
        sections[i].copyCoefficients (other.sections[i]);
}

void BiquadCascade::resize (unsigned count) noexcept
{
    count = std::min (count, maxSections);

    // Sections that come back into use start as pass-through, as if new.
    for (unsigned i = sectionCount; i < count; ++i)
        sections[i] = BiquadSection::passThrough();

    sectionCount = count;
}

std::complex<double> BiquadCascade::response (double normalisedFrequency) const noexcept
{
    // Starting at 1 makes an empty cascade respond as unit gain.
    std::complex<double> product (1.0, 0.0);
    for (unsigned i = 0; i < sectionCount; ++i)
        product *= sections[i].response (normalisedFrequency);
    return product;
}
