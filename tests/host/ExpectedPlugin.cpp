#include "tests/host/ExpectedPlugin.h"

#include <gtest/gtest.h>

#include <cmath>

namespace ExpectedPlugin
{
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
template <typename Sample>
void expectPassThrough (const juce::AudioBuffer<Sample>& input, const juce::AudioBuffer<Sample>& output)
{
    ASSERT_EQ (output.getNumChannels(), input.getNumChannels());
    ASSERT_EQ (output.getNumSamples(), input.getNumSamples());

    for (int channel = 0; channel < input.getNumChannels(); ++channel)
    {
        int mismatches = 0;
        int firstMismatch = -1;

        for (int i = 0; i < input.getNumSamples(); ++i)
        {
            if (output.getSample (channel, i) != input.getSample (channel, i))
            {
                if (firstMismatch < 0)
                    firstMismatch = i;
                ++mismatches;
            }
        }

        EXPECT_EQ (mismatches, 0) << "channel " << channel << " differs from its input, first at sample "
                                  << firstMismatch;
    }
}
} // namespace

void expectProcessedAudio (const juce::AudioBuffer<float>& input, const juce::AudioBuffer<float>& output)
{
    expectPassThrough (input, output);
}

void expectProcessedAudio (const juce::AudioBuffer<double>& input, const juce::AudioBuffer<double>& output)
{
    expectPassThrough (input, output);
}

juce::String versionTextFromVst2 (int vendorVersion)
{
    return juce::String ((vendorVersion >> 16) & 0xff) + "." + juce::String ((vendorVersion >> 8) & 0xff) + "."
         + juce::String (vendorVersion & 0xff);
}
} // namespace ExpectedPlugin
