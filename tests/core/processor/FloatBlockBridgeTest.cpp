#include <gtest/gtest.h>

#include "core/processor/FloatBlockBridge.h"

namespace
{
juce::AudioBuffer<float> rampBlock (int channels, int samples)
{
    juce::AudioBuffer<float> block (channels, samples);
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < samples; ++i)
            block.setSample (c, i, (float) (c + 1) * 0.001f * (float) (i + 1));
    return block;
}

bool sameSamples (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    for (int c = 0; c < a.getNumChannels(); ++c)
        for (int i = 0; i < a.getNumSamples(); ++i)
            if (a.getSample (c, i) != b.getSample (c, i))
                return false;
    return true;
}
} // namespace

// A layout the bridge was not prepared for leaves the audio as it is and
// never reaches the process function (the buffer does not grow on the audio thread).
TEST (FloatBlockBridge, ALayoutItWasNotPreparedForLeavesTheAudioAlone)
{
    struct Case
    {
        const char* what;
        int preparedChannels; // 0: never prepared
        int inputs, outputs;
    };

    const Case cases[] = {
        { "never prepared", 0, 2, 2 },
        { "more inputs than prepared", 2, 3, 2 },
        { "more outputs than prepared", 2, 2, 4 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        FloatBlockBridge bridge;
        if (c.preparedChannels > 0)
            bridge.prepare (c.preparedChannels, 64);

        auto block = rampBlock (4, 64);
        const auto original = block;
        juce::MidiBuffer midi;
        int calls = 0;
        bridge.process (block, midi, c.inputs, c.outputs, [&] (juce::AudioBuffer<double>&, juce::MidiBuffer&) { ++calls; });

        EXPECT_EQ (calls, 0);
        EXPECT_TRUE (sameSamples (block, original));
    }
}

// Output-only channels reach the process function as zeros; every output
// the block has comes back.
TEST (FloatBlockBridge, OutputOnlyChannelsStartAsZeros)
{
    FloatBlockBridge bridge;
    bridge.prepare (2, 64);

    auto block = rampBlock (2, 64);
    juce::MidiBuffer midi;
    bridge.process (block, midi, 1, 2, [] (juce::AudioBuffer<double>& doubles, juce::MidiBuffer&) {
        ASSERT_EQ (doubles.getNumChannels(), 2);
        for (int i = 0; i < doubles.getNumSamples(); ++i)
        {
            EXPECT_EQ (doubles.getSample (1, i), 0.0) << i;
            doubles.setSample (1, i, doubles.getSample (0, i) * -1.0);
        }
    });

    for (int i = 0; i < 64; ++i)
        EXPECT_EQ (block.getSample (1, i), -block.getSample (0, i)) << i;
}

// A block longer than prepared runs in slices; its MIDI goes with the first.
TEST (FloatBlockBridge, MidiGoesWithTheFirstSliceOnly)
{
    FloatBlockBridge bridge;
    bridge.prepare (2, 100);

    auto block = rampBlock (2, 250);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, 0.5f), 3);

    std::vector<std::pair<int, int>> slices; // samples, MIDI events
    bridge.process (block, midi, 2, 2, [&] (juce::AudioBuffer<double>& doubles, juce::MidiBuffer& sliceMidi) {
        slices.push_back ({ doubles.getNumSamples(), sliceMidi.getNumEvents() });
    });

    EXPECT_EQ (slices, (std::vector<std::pair<int, int>> { { 100, 1 }, { 100, 0 }, { 50, 0 } }));
}
