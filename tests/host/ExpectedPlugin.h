#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

// What the host-level tests expect of the built plug-in, in one place, so that
// the tests follow the processor as it grows by editing these values and the
// audio check below rather than each test.
namespace ExpectedPlugin
{
inline constexpr const char* name = "KVL Brackwater";
inline constexpr const char* vendor = "Sable Moor Labs";
inline constexpr const char* version = "1.1.0";
inline constexpr const char* vst3Category = "Fx|Filter";
inline constexpr const char* stateElement = "KVLBrackwater";
inline constexpr const char* pluginCode = "Kv73";
inline constexpr int numInputChannels = 2;
inline constexpr int numOutputChannels = 2;

// VST2 view of the same plug-in. The wrapper reports the version as 0xMMmmbb
// and lists at least one program even when the processor has none.
inline constexpr int vst2VendorVersion = 0x010100;
inline constexpr int vst2NumParameters = 0;
inline constexpr int vst2NumPrograms = 1;
inline constexpr bool supportsDoublePrecision = false;

// A deterministic stereo signal with different content on the two channels:
// a low sine with a side component on the left, a higher one on the right,
// and a little pseudo-random noise on both, so that swapped, silenced or
// truncated channels show.
juce::AudioBuffer<float> makeStereoTestSignal (int numSamples, double sampleRate);

// Checks the plug-in's output at its default settings for the given input.
// The processor currently passes audio through unchanged, bit for bit.
void expectProcessedAudio (const juce::AudioBuffer<float>& input, const juce::AudioBuffer<float>& output);

// Same check for the double-precision path.
void expectProcessedAudio (const juce::AudioBuffer<double>& input, const juce::AudioBuffer<double>& output);

// Reads a VST2 vendor version (0xMMmmbb) as "M.m.b".
juce::String versionTextFromVst2 (int vendorVersion);
} // namespace ExpectedPlugin
