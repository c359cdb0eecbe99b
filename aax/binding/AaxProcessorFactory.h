#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>

// Makes processors the way the AAX wrapper does: marked as AAX instances, so
// the processor base reads the AAX options from the settings.
// Threads: message thread.
namespace AaxProcessorFactory
{
// Returns a new processor owned by the caller, like createPluginFilter.
using Factory = std::function<juce::AudioProcessor*()>;

// The product's factory, createPluginFilter.
Factory product();

// A processor from the factory, created with the wrapper type set to AAX.
std::unique_ptr<juce::AudioProcessor> createAsAax (const Factory& factory);
} // namespace AaxProcessorFactory
