#include "tests/common/StereoTestSignal.h"

#include <cmath>

StereoTestSignal::StereoTestSignal (double sampleRate, double sineHz, std::uint32_t seed)
    : phaseStep (2.0 * juce::MathConstants<double>::pi * sineHz / sampleRate),
      state (seed == 0 ? 1u : seed)
{
}

float StereoTestSignal::white() noexcept
{
    // xorshift32, mapped to -1 .. 1
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return (float) ((double) state / 2147483648.0 - 1.0);
}

float StereoTestSignal::Pink::next (float w) noexcept
{
    b0 = 0.99765f * b0 + w * 0.0990460f;
    b1 = 0.96300f * b1 + w * 0.2965164f;
    b2 = 0.57000f * b2 + w * 1.0526913f;
    return (b0 + b1 + b2 + w * 0.1848f) * 0.25f;
}

void StereoTestSignal::fill (juce::AudioBuffer<float>& buffer)
{
    if (buffer.getNumChannels() < 2)
        return;

    auto* l = buffer.getWritePointer (0);
    auto* r = buffer.getWritePointer (1);
    const double apart = sinePhaseApart * juce::MathConstants<double>::pi;

    for (int i = 0; i < buffer.getNumSamples(); ++i)
    {
        const float common = noiseLevel * shared.next (white());
        l[i] = common + sideNoiseLevel * left.next (white()) + sineLevel * (float) std::sin (phase);
        r[i] = common + sideNoiseLevel * right.next (white()) + sineLevel * (float) std::sin (phase + apart);
        phase = std::fmod (phase + phaseStep, 2.0 * juce::MathConstants<double>::pi);
    }
}
