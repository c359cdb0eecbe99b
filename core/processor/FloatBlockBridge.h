#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>

/**
    Runs float blocks through a double-precision process function: each input
    channel is widened into a double buffer (channels the block lacks, and
    output-only channels, start as zeros), the function runs on it, and the
    output channels the block has are narrowed back. The buffer is sized in
    prepare(), never on the audio thread: a block longer than prepared is run
    in slices of the prepared length (MIDI goes with the first slice), and a
    block with more channels than prepared is left as it is.

    Threads: prepare() where processing is prepared (not concurrently with
    process); process() on the audio thread, where it neither allocates nor
    waits.
*/
class FloatBlockBridge
{
public:
    void prepare (int numChannels, int maxSamples)
    {
        channels = std::max (1, numChannels);
        samples = std::max (1, maxSamples);
        buffer.setSize (channels, samples, false, true, false);
    }

    // processDouble (juce::AudioBuffer<double>&, juce::MidiBuffer&) runs once
    // per slice.
    template <typename ProcessDouble>
    void process (juce::AudioBuffer<float>& block, juce::MidiBuffer& midi, int numInputs, int numOutputs,
                  ProcessDouble&& processDouble)
    {
        const int numChannels = std::max (numInputs, numOutputs);
        const int numSamples = block.getNumSamples();

        // Not prepared for this layout: the audio stays as it is rather than
        // the buffer growing on the audio thread.
        if (numChannels > channels || samples <= 0)
            return;

        for (int start = 0; start < numSamples; start += samples)
        {
            const int count = std::min (samples, numSamples - start);
            buffer.setSize (numChannels, count, false, false, true);

            for (int c = 0; c < numChannels; ++c)
            {
                auto* target = buffer.getWritePointer (c);

                if (c < numInputs && c < block.getNumChannels())
                {
                    const auto* source = block.getReadPointer (c, start);

                    for (int i = 0; i < count; ++i)
                        target[i] = (double) source[i];
                }
                else
                {
                    std::fill (target, target + count, 0.0);
                }
            }

            processDouble (buffer, start == 0 ? midi : emptyMidi);

            const int channelsBack = std::min (numOutputs, block.getNumChannels());

            for (int c = 0; c < channelsBack; ++c)
            {
                const auto* source = buffer.getReadPointer (c);
                auto* target = block.getWritePointer (c, start);

                for (int i = 0; i < count; ++i)
                    target[i] = (float) source[i];
            }
        }
    }

private:
    juce::AudioBuffer<double> buffer;
    int channels = 0;
    int samples = 0;
    juce::MidiBuffer emptyMidi;
};
