#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>

// A stereo test signal: left = mid + side, right = mid - side, sines of the
// given amplitudes and frequencies.
inline juce::AudioBuffer<float> midSideSines (int numSamples, double rate, double midAmplitude, double midHz,
                                              double sideAmplitude, double sideHz)
{
    juce::AudioBuffer<float> buffer (2, numSamples);
    const double twoPi = juce::MathConstants<double>::twoPi;

    for (int i = 0; i < numSamples; ++i)
    {
        const double m = midAmplitude * std::sin (twoPi * midHz * i / rate);
        const double s = sideAmplitude * std::sin (twoPi * sideHz * i / rate);
        buffer.setSample (0, i, (float) (m + s));
        buffer.setSample (1, i, (float) (m - s));
    }

    return buffer;
}
