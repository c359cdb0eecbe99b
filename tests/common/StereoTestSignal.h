#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdint>

// A stereo programme-like signal for looking at the analyser: pink noise in
// both channels (mostly shared, partly independent) and a low sine whose two
// channels are far apart in phase, so the side signal holds the sine and a
// pink floor. Deterministic: the same seed gives the same samples. Not for
// the audio thread of a plug-in (it is the host's source).
class StereoTestSignal
{
public:
    explicit StereoTestSignal (double sampleRate, double sineHz = 55.0, std::uint32_t seed = 1);

    // Writes the next block into the first two channels of the buffer.
    void fill (juce::AudioBuffer<float>& buffer);

    static constexpr float noiseLevel = 0.12f;   // shared pink noise
    static constexpr float sideNoiseLevel = 0.05f; // independent pink noise per channel
    static constexpr float sineLevel = 0.3f;
    static constexpr double sinePhaseApart = 0.75; // of half a turn

private:
    // Paul Kellet's economy pink filter over white noise.
    struct Pink
    {
        float b0 = 0, b1 = 0, b2 = 0;
        float next (float white) noexcept;
    };

    float white() noexcept;

    double phase = 0.0, phaseStep;
    std::uint32_t state;
    Pink shared, left, right;
};
