/*
 * Maps AAX stem formats to JUCE channel sets and back through one fixed table. It also decides
 * from the host's reported feature info whether a format is supported.
 */
#include "aax/binding/AaxStemFormats.h"

#include <utility>

using namespace AaxInterface;

namespace AaxStemFormats
{
namespace
{
constexpr int highestIndexWithoutReport = 12;

const std::vector<std::pair<StemFormat, juce::AudioChannelSet>>& formatTable()
{
    using Set = juce::AudioChannelSet;
    // The table is built once on first use. Both lookups return the first match, so its order
    // decides which entry wins.
    static const std::vector<std::pair<StemFormat, Set>> table {
        { Stem::mono, Set::mono() },
        { Stem::stereo, Set::stereo() },
        { Stem::lcr, Set::createLCR() },
        { Stem::lcrs, Set::createLCRS() },
        { Stem::quad, Set::quadraphonic() },
        { Stem::s5_0, Set::create5point0() },
        { Stem::s5_1, Set::create5point1() },
        { Stem::s6_0, Set::create6point0() },
        { Stem::s6_1, Set::create6point1() },
        { Stem::s7_0Sdds, Set::create7point0SDDS() },
        { Stem::s7_1Sdds, Set::create7point1SDDS() },
        { Stem::s7_0Dts, Set::create7point0() },
        { Stem::s7_1Dts, Set::create7point1() },
        { Stem::s7_0_2, Set::create7point0point2() },
        { Stem::s7_1_2, Set::create7point1point2() },
        { Stem::ambisonics1, Set::ambisonic (1) },
        { Stem::ambisonics2, Set::ambisonic (2) },
        { Stem::ambisonics3, Set::ambisonic (3) },
        { Stem::none, Set::disabled() },
    };
    return table;
}
} // namespace

std::optional<juce::AudioChannelSet> toChannelSet (StemFormat format)
{
    // A linear search; a format missing from the table gives no channel set.
    for (const auto& [stem, channels] : formatTable())
        if (stem == format)
            return channels;

    return std::nullopt;
}

StemFormat fromChannelSet (const juce::AudioChannelSet& channels)
{
    // Unknown channel sets and the disabled set both come back as Stem::none.
    for (const auto& [stem, set] : formatTable())
        if (set == channels)
            return stem;

    return Stem::none;
}

bool hostSupports (StemFormat format, const FeatureInfo* stemFormatInfo)
{
    if (stemFormatInfo != nullptr && stemFormatInfo->hasProperties())
    {
        // For first-order ambisonics the host is asked about ambisonics2, so first-order support
        // follows the second-order answer.
        const auto asked = format == Stem::ambisonics1 ? Stem::ambisonics2 : format;

        if (const auto supported = stemFormatInfo->getProperty (asked))
            return *supported != 0;
    }

    // When there is no info, or no answer for this format, only formats whose index is at most
    // highestIndexWithoutReport count as supported.
    return Stem::indexOf (format) <= highestIndexWithoutReport;
}
} // namespace AaxStemFormats
