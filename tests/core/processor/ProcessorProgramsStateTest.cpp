/*
 * Tests the test product's program list and its saved state. Each fixture starts from an empty
 * data folder, since user presets decide which program slots can be used. HostRecorder listens the
 * way a host would and logs value changes and gestures. stateOf captures a processor's chunk so it
 * can be checked, fed into a new instance and compared again. The tests cover program names and
 * selection, the chunk's XML layout, exact round trips, the reset on data that cannot be decoded,
 * and how a restored preset shows as modified.
 */
#include <gtest/gtest.h>

#include "tests/common/TestDataFolder.h"
#include "tests/core/processor/TestProductProcessor.h"

#include <cstring>

namespace
{
// Records what the processor tells the host.
struct HostRecorder : public juce::AudioProcessorListener
{
    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override
    {
        changes.push_back ({ index, value });
    }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    // A gesture begin is stored as index+1 and an end as its negative, so parameter 0 gives 1 and
    // -1 instead of two zeros.
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override { gestures.push_back (index + 1); }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override { gestures.push_back (-(index + 1)); }

    std::vector<std::pair<int, float>> changes;
    std::vector<int> gestures;
};

// Programs and state depend on the user presets in the data folder, which
// other tests write: each of these starts from an empty one.
class FreshDataFolder : public ::testing::Test
{
protected:
    void SetUp() override { TestDataFolder::makeFresh(); }
};

juce::MemoryBlock stateOf (TestProductProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    return block;
}
}

class ProcessorPrograms : public FreshDataFolder
{
};

class ProcessorState : public FreshDataFolder
{
};

// Eight factory programs (0 to 7) are followed by thirty user slots, USER001 to USER030 at 8 to
// 37, which makes 38.
TEST_F (ProcessorPrograms, ThirtyEightProgramsWithTheirNames)
{
    TestProductProcessor processor;
    ASSERT_EQ (processor.getNumPrograms(), 38);
    EXPECT_EQ (processor.getProgramName (0), "Default");
    EXPECT_EQ (processor.getProgramName (7), "Factory 7");
    EXPECT_EQ (processor.getProgramName (8), "USER001");
    EXPECT_EQ (processor.getProgramName (37), "USER030");
    EXPECT_EQ (processor.getCurrentProgram(), 0);
}

TEST_F (ProcessorPrograms, OnlyFactoryAndUsedUserSlotsAreSelectable)
{
    TestProductProcessor processor;
    processor.settle();
    HostRecorder host;
    processor.addListener (&host);

    processor.setCurrentProgram (3);
    EXPECT_EQ (processor.getCurrentProgram(), 3);
    EXPECT_DOUBLE_EQ (processor.param (TestProductProcessor::gain).getValue(), 4.5);
    // The host is told the new value before the call returns, so its own
    // display follows the program.
    const auto told = std::find_if (host.changes.begin(), host.changes.end(),
                                    [] (auto c) { return c.first == (int) TestProductProcessor::gain; });
    ASSERT_NE (told, host.changes.end());
    // The host gets a normalised value that maps gain's -24 to 24 range linearly onto 0 to 1: (4.5
    // + 24) / 48 = 0.59375.
    EXPECT_FLOAT_EQ (told->second, (float) ((4.5 + 24.0) / 48.0));
    processor.removeListener (&host);
    // The try-lock flush delivered the change at once (no audio is running).
    EXPECT_NE (std::find (processor.pushed.begin(), processor.pushed.end(), (int) TestProductProcessor::gain),
               processor.pushed.end());

    // 8, 20 and 37 are user slots that are empty in the fresh folder, while 38, -1 and 1000 are
    // out of range. None of them changes the current program.
    for (int unusable : { 8, 20, 37, 38, -1, 1000 })
    {
        processor.setCurrentProgram (unusable);
        EXPECT_EQ (processor.getCurrentProgram(), 3) << unusable;
    }

    processor.changeProgramName (3, "Renamed");
    EXPECT_EQ (processor.getProgramName (3), "Renamed");
}

TEST_F (ProcessorState, ChunkIsTheProductElementWithEveryValue)
{
    TestProductProcessor processor;
    processor.setParameterFromEditor (TestProductProcessor::gain, processor.param (TestProductProcessor::gain).normalise (-7.3));
    auto block = stateOf (processor);

    // The chunk is in the binary XML form that getXmlFromBinary reads back, and it starts with
    // that form's four marker bytes.
    ASSERT_GT (block.getSize(), 8u);
    EXPECT_EQ (std::memcmp (block.getData(), "VC2!", 4), 0);

    auto xml = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "KVLBrackwater");
    // The attribute holds the value text, the "logical" child holds the plain value, and
    // "_Current_" holds the current program.
    EXPECT_EQ (xml->getStringAttribute ("gain"), "-7.3");
    EXPECT_EQ (xml->getStringAttribute ("mode"), "Raw");
    EXPECT_EQ (xml->getIntAttribute ("_Current_", -1), 0);
    ASSERT_NE (xml->getChildByName ("logical"), nullptr);
    EXPECT_NEAR (xml->getChildByName ("logical")->getDoubleAttribute ("gain"), -7.3, 1.0e-5);
}

TEST_F (ProcessorState, EveryParameterSurvivesARoundTripThroughANewInstance)
{
    TestProductProcessor source;
    source.setCurrentProgram (5);

    // Values that the value texts would round: only the plain values keep them.
    const double values[] = { -13.37777, 1.0, 2.0, 33.3333333, 1.23456, 7.0 };
    for (int i = 0; i < TestProductProcessor::numParameters; ++i)
        source.setParameterFromEditor (i, source.param (i).normalise (values[i]));

    auto block = stateOf (source);

    TestProductProcessor restored;
    HostRecorder host;
    restored.addListener (&host);
    // settle runs before the restore, so the pushes and host changes checked below come from
    // setStateInformation.
    restored.settle();
    restored.setStateInformation (block.getData(), (int) block.getSize());

    for (int i = 0; i < TestProductProcessor::numParameters; ++i)
    {
        EXPECT_EQ (restored.param (i).getValue(), source.param (i).getValue()) << "parameter " << i;
        EXPECT_FLOAT_EQ (restored.param (i).getValueNormalised(), source.param (i).getValueNormalised()) << "parameter " << i;
    }

    EXPECT_EQ (restored.getCurrentProgram(), 5);

    // Every restored parameter reached the signal path before any audio block,
    // and the host was told every value.
    std::vector<int> pushed = restored.pushed;
    std::sort (pushed.begin(), pushed.end());
    pushed.erase (std::unique (pushed.begin(), pushed.end()), pushed.end());
    EXPECT_EQ (pushed.size(), (size_t) TestProductProcessor::numParameters);
    for (int i = 0; i < TestProductProcessor::numParameters; ++i)
        EXPECT_FALSE (restored.param (i).hasChangeFlags (ParameterChangeBits::signalPath));

    std::vector<int> told;
    for (auto [index, value] : host.changes)
        told.push_back (index);
    std::sort (told.begin(), told.end());
    told.erase (std::unique (told.begin(), told.end()), told.end());
    EXPECT_EQ (told.size(), (size_t) TestProductProcessor::numParameters);
    restored.removeListener (&host);

    // The state the restored instance saves is the one it was given.
    auto again = stateOf (restored);
    // Equality is byte for byte, so both the value texts and the plain values must come back
    // unchanged.
    EXPECT_EQ (again, block);
}

TEST_F (ProcessorState, UndecodableDataResetsToTheDefault)
{
    TestProductProcessor processor;
    processor.setCurrentProgram (4);
    processor.setParameterFromEditor (TestProductProcessor::mix, 0.2f);

    // The fixed seed makes the 200 bytes the same on every run. They do not decode, so program 0
    // and its defaults, gain 0 and mix 100, return.
    juce::Random random (42);
    juce::MemoryBlock noise (200);
    random.fillBitsRandomly (noise.getData(), noise.getSize());
    processor.setStateInformation (noise.getData(), (int) noise.getSize());

    EXPECT_EQ (processor.getCurrentProgram(), 0);
    EXPECT_DOUBLE_EQ (processor.param (TestProductProcessor::gain).getValue(), 0.0);
    EXPECT_DOUBLE_EQ (processor.param (TestProductProcessor::mix).getValue(), 100.0);

    // A foreign element is decoded but carries nothing of ours.
    processor.setParameterFromEditor (TestProductProcessor::mix, 0.2f);
    juce::MemoryBlock foreign;
    juce::AudioProcessor::copyXmlToBinary (juce::XmlElement ("Other"), foreign);
    // An element with another tag is decoded but holds none of our values, so mix again falls back
    // to the default.
    processor.setStateInformation (foreign.getData(), (int) foreign.getSize());
    EXPECT_DOUBLE_EQ (processor.param (TestProductProcessor::mix).getValue(), 100.0);
}

TEST_F (ProcessorState, PrepareTwiceAtTheSameRateSetsNoChangeBits)
{
    TestProductProcessor processor;
    processor.prepare (48000.0, 512);
    // settle clears the bits from the first prepare, so whatever shows up afterwards would come
    // from the second prepare, which has the same rate and block size.
    processor.settle();
    processor.prepare (48000.0, 512);

    for (int i = 0; i < TestProductProcessor::numParameters; ++i)
        EXPECT_EQ (processor.param (i).getChangeFlags() & ParameterChangeBits::allValueBits, 0u) << i;

    EXPECT_TRUE (processor.isPrepared());
    processor.releaseResources();
    EXPECT_FALSE (processor.isPrepared());
}

TEST_F (ProcessorState, RestoredEditsShowAsAModifiedPreset)
{
    TestProductProcessor untouched, edited;
    untouched.setCurrentProgram (2);
    edited.setCurrentProgram (2);
    edited.setParameterFromEditor (TestProductProcessor::mix, 0.3f);

    // Each chunk is restored into a new instance. Program 2 comes back for both, but only the
    // edited one reports a modified preset.
    for (auto* source : { &untouched, &edited })
    {
        auto block = stateOf (*source);
        TestProductProcessor restored;
        restored.setStateInformation (block.getData(), (int) block.getSize());
        EXPECT_EQ (restored.getCurrentProgram(), 2);
        EXPECT_EQ (restored.getParamController().isPresetModified(), source == &edited);
    }
}
