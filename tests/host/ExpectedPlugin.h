#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

// What the host-level tests expect of the built plug-in, in one place, so that
// the tests follow the processor as it grows by editing these values and the
// audio checks below rather than each test.
namespace ExpectedPlugin
{
inline constexpr const char* name = "KVL Brackwater";
inline constexpr const char* vendor = "Sable Moor Labs";
inline constexpr const char* version = BRACKWATER_EXPECTED_VERSION; // the project version
inline constexpr const char* vst3Category = "Fx|Filter";
inline constexpr const char* stateElement = "KVLBrackwater";
inline constexpr const char* pluginCode = "Kv73";
inline constexpr int numInputChannels = 2;
inline constexpr int numOutputChannels = 2;

// The wrapper reports the VST2 version as 0xMMmmbb.
inline constexpr int vst2VendorVersion = BRACKWATER_EXPECTED_VST2_VERSION;
inline constexpr bool supportsDoublePrecision = true;

//==============================================================================
// Parameters, in host order.
inline constexpr int numParameters = 17;

enum ParameterIndex
{
    freq = 0, bypass, analyserIn, analyserOut, slope, mix, dynamic, reflect, even, odd,
    analyserTilt, phase, fixedLatency, width, filterEnergyFactor, analyzerSmoothing, filterEnergyFactorNew
};

struct ParameterView
{
    const char* id;
    const char* name;
    const char* label;
    int numSteps;          // 0: continuous
    bool automatable;
    const char* defaultText;
};

extern const ParameterView parameters[numParameters];

// The position of a frequency on the "freq" scale (logarithmic, 40 to 500 Hz).
float normalisedFrequency (double hz);

//==============================================================================
// Programs: the eight factory presets, then thirty empty user slots.
inline constexpr int numPrograms = 38;
inline constexpr int numFactoryPrograms = 8;
juce::String programName (int index);

//==============================================================================
// Latency and tail in linear phase (or with fixed latency): a block of
// round(0.1 fs) plus half of it; none in minimum phase without fixed latency.
int linearPhaseLatency (double sampleRate);

// After start-up the output holds the dry input for the latency and one
// sample more, then fades to the processed signal over a quarter second.
int startUpLength (double sampleRate);

//==============================================================================
// A deterministic stereo signal with different content on the two channels:
// a low sine in the mid, side components at 97, 440 and 3100 Hz, and a little
// pseudo-random noise on both, so that swapped, silenced or truncated
// channels show.
juce::AudioBuffer<float> makeStereoTestSignal (int numSamples, double sampleRate);

// Long enough for the checks below: the start-up fade and half a second more.
int defaultSignalLength (double sampleRate);

// Checks the plug-in's output for that signal at the default settings
// (crossover 120 Hz, slope 50 %, mix 100 %, minimum phase): nothing
// non-finite, and after the start-up fade the mid keeps every component's
// level while the side keeps its components above the crossover and loses
// much of the one below it.
void expectDefaultProcessing (const juce::AudioBuffer<float>& input, const juce::AudioBuffer<float>& output,
                              double sampleRate);
void expectDefaultProcessing (const juce::AudioBuffer<double>& input, const juce::AudioBuffer<double>& output,
                              double sampleRate);

// The amplitude of the sine of this frequency in count samples of the side
// ((left - right) / 2) or the mid, from `start` (a Hann-weighted projection).
double sideAmplitude (const juce::AudioBuffer<float>& buffer, int start, int count, double frequency, double sampleRate);
double midAmplitude (const juce::AudioBuffer<float>& buffer, int start, int count, double frequency, double sampleRate);

// Reads a VST2 vendor version (0xMMmmbb) as "M.m.b".
juce::String versionTextFromVst2 (int vendorVersion);
} // namespace ExpectedPlugin
