#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include "aax/interface/AaxDescription.h"

#include <optional>

// Between the host's stem formats and JUCE's channel sets.
// Threads: any (pure functions).
namespace AaxStemFormats
{
using AaxInterface::StemFormat;

// The channel set of a format; "none" is the disabled set. Nothing for an
// unknown format.
std::optional<juce::AudioChannelSet> toChannelSet (StemFormat format);

// The format of a channel set; "none" when no format matches (or disabled).
StemFormat fromChannelSet (const juce::AudioChannelSet& channels);

// Whether the host can run the format: by its stem-format property when it
// reports one (first-order ambisonics is asked as second order), otherwise
// every format with an index up to 12.
bool hostSupports (StemFormat format, const AaxInterface::FeatureInfo* stemFormatInfo);
} // namespace AaxStemFormats
