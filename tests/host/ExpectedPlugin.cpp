#include "tests/host/ExpectedPlugin.h"

#include <gtest/gtest.h>

#include <cmath>

namespace ExpectedPlugin
{
const ParameterView parameters[numParameters] = {
    { "freq", "Frequency", "Hz", 0, true, "120.0" },
    { "bypass", "Bypass", "", 2, true, "Off" },
    { "analyserIn", "Analyser In", "", 2, false, "On" },
    { "analyserOut", "Analyser Out", "", 2, false, "On" },
    { "slope", "Slope", "%", 0, true, "50.0" },
    { "mix", "Mix", "%", 0, true, "100.0" },
    { "dynamic", "Dynamic", "", 2, true, "Off" },
    { "reflect", "Reflect", "", 2, true, "Off" },
    { "even", "Even", "", 2, true, "Off" },
    { "odd", "Odd", "", 2, true, "Off" },
    { "analyserTilt", "Analyser Tilt", "", 2, false, "Off" },
    { "phase", "Phase", "", 2, true, "Min. Phase" },
    { "fixedLatency", "Fixed Latency", "", 2, true, "Off" },
    { "width", "Stereo Width", "dB", 0, true, "0.0" },
    { "filterEnergyFactor", "Filtered Energy Factor (old)", "%", 12, true, "100" },
    { "analyzerSmoothing", "Analyzer Smoothing", "", 3, true, "1/12 oct" },
    { "filterEnergyFactorNew", "Filtered Energy Factor", "%", 0, true, "100.0" },
};

float normalisedFrequency (double hz)
{
    return (float) (std::log (hz / 40.0) / std::log (500.0 / 40.0));
}

juce::String programName (int index)
{
    static const char* const factoryNames[numFactoryPrograms] = {
        "Default",
        "Smooth Widener",
        "Sharp Center",
        "Snobbish Mono Bass",
        "Traditional Disk Mastering",
        "Morning Coffee (Linear Phase)",
        "Subtle LF Control (Linear Phase)",
        "Advanced Disk Mastering (Linear Phase)",
    };

    if (index < numFactoryPrograms)
        return factoryNames[index];

    return "USER" + juce::String (index - numFactoryPrograms + 1).paddedLeft ('0', 3);
}

int linearPhaseLatency (double sampleRate)
{
    const int block = (int) std::floor (0.1 * sampleRate + 0.5);
    return block + block / 2;
}

int startUpLength (double sampleRate)
{
    return linearPhaseLatency (sampleRate) + 1 + (int) std::floor (0.25 * sampleRate + 0.5);
}

int defaultSignalLength (double sampleRate)
{
    return startUpLength (sampleRate) + (int) (0.6 * sampleRate);
}

juce::AudioBuffer<float> makeStereoTestSignal (int numSamples, double sampleRate)
{
    juce::AudioBuffer<float> signal (2, numSamples);
    juce::Random random (0x4b76); // fixed seed: the same signal on every run
    const double twoPi = juce::MathConstants<double>::twoPi;

    for (int i = 0; i < numSamples; ++i)
    {
        const double t = i / sampleRate;
        const double low = 0.4 * std::sin (twoPi * 60.0 * t);
        const double left = low + 0.2 * std::sin (twoPi * 440.0 * t);
        const double right = low - 0.3 * std::sin (twoPi * 97.0 * t) + 0.1 * std::sin (twoPi * 3100.0 * t);
        signal.setSample (0, i, (float) left + 0.01f * (random.nextFloat() - 0.5f));
        signal.setSample (1, i, (float) right + 0.01f * (random.nextFloat() - 0.5f));
    }

    return signal;
}

namespace
{
// A Hann-weighted projection onto the sine: neighbouring components leak
// little into it even when the stretch is not a whole number of periods.
template <typename Sample>
double projectAmplitude (const Sample* left, const Sample* right, double sign, int count, double frequency,
                         double sampleRate)
{
    const double w = juce::MathConstants<double>::twoPi * frequency / sampleRate;
    const double step = juce::MathConstants<double>::twoPi / count;
    double c = 0.0, s = 0.0, weights = 0.0;

    for (int i = 0; i < count; ++i)
    {
        const double weight = 0.5 - 0.5 * std::cos (step * (i + 0.5));
        const double x = weight * 0.5 * ((double) left[i] + sign * (double) right[i]);
        c += x * std::cos (w * i);
        s += x * std::sin (w * i);
        weights += weight;
    }

    return 2.0 * std::sqrt (c * c + s * s) / weights;
}

template <typename Sample>
double sideOf (const juce::AudioBuffer<Sample>& b, int start, int count, double frequency, double rate)
{
    return projectAmplitude (b.getReadPointer (0, start), b.getReadPointer (1, start), -1.0, count, frequency, rate);
}

double toDecibels (double gain) { return 20.0 * std::log10 (gain); }

template <typename Sample>
double midOf (const juce::AudioBuffer<Sample>& b, int start, int count, double frequency, double rate)
{
    return projectAmplitude (b.getReadPointer (0, start), b.getReadPointer (1, start), 1.0, count, frequency, rate);
}

template <typename Sample>
void expectDefault (const juce::AudioBuffer<Sample>& input, const juce::AudioBuffer<Sample>& output, double rate)
{
    ASSERT_EQ (output.getNumChannels(), 2);
    ASSERT_EQ (input.getNumChannels(), 2);
    ASSERT_EQ (output.getNumSamples(), input.getNumSamples());
    const int n = input.getNumSamples();

    const int settled = startUpLength (rate) + (int) (0.05 * rate);
    ASSERT_GE (n, settled + (int) (0.4 * rate)) << "the signal is too short for the checks";

    int notFinite = 0;
    for (int i = 0; i < n; ++i)
        notFinite += std::isfinite ((double) output.getSample (0, i)) && std::isfinite ((double) output.getSample (1, i)) ? 0 : 1;
    EXPECT_EQ (notFinite, 0);

    const int count = n - settled;
    auto gainDb = [&] (auto measure, double hz)
    { return toDecibels (measure (output, settled, count, hz, rate) / measure (input, settled, count, hz, rate)); };
    auto side = [] (const juce::AudioBuffer<Sample>& b, int s, int c, double f, double r) { return sideOf (b, s, c, f, r); };
    auto mid = [] (const juce::AudioBuffer<Sample>& b, int s, int c, double f, double r) { return midOf (b, s, c, f, r); };

    // The mid only passes the crossover's all-pass: every component keeps its level.
    for (const double hz : { 60.0, 97.0, 440.0, 3100.0 })
        EXPECT_NEAR (gainDb (mid, hz), 0.0, 0.05) << "mid at " << hz << " Hz";

    EXPECT_NEAR (gainDb (side, 3100.0), 0.0, 0.1) << "side at 3100 Hz";
    EXPECT_NEAR (gainDb (side, 440.0), 0.0, 1.0) << "side at 440 Hz";
    EXPECT_LT (gainDb (side, 97.0), -3.0) << "side at 97 Hz, below the 120 Hz crossover";
}
} // namespace

void expectDefaultProcessing (const juce::AudioBuffer<float>& input, const juce::AudioBuffer<float>& output,
                              double sampleRate)
{
    expectDefault (input, output, sampleRate);
}

void expectDefaultProcessing (const juce::AudioBuffer<double>& input, const juce::AudioBuffer<double>& output,
                              double sampleRate)
{
    expectDefault (input, output, sampleRate);
}

double sideAmplitude (const juce::AudioBuffer<float>& buffer, int start, int count, double frequency, double sampleRate)
{
    return projectAmplitude (buffer.getReadPointer (0, start), buffer.getReadPointer (1, start), -1.0, count, frequency,
                             sampleRate);
}

double midAmplitude (const juce::AudioBuffer<float>& buffer, int start, int count, double frequency, double sampleRate)
{
    return projectAmplitude (buffer.getReadPointer (0, start), buffer.getReadPointer (1, start), 1.0, count, frequency,
                             sampleRate);
}

juce::String versionTextFromVst2 (int vendorVersion)
{
    return juce::String ((vendorVersion >> 16) & 0xff) + "." + juce::String ((vendorVersion >> 8) & 0xff) + "."
         + juce::String (vendorVersion & 0xff);
}
} // namespace ExpectedPlugin
