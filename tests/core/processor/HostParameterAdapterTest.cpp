#include <gtest/gtest.h>

#include "core/processor/SableMoorLabsAudioProcessorParameter.h"
#include "tests/core/processor/TestProductProcessor.h"
#include "tests/common/WaitLimits.h"

#include <chrono>
#include <cmath>
#include <future>
#include <limits>

using T = TestProductProcessor;

namespace
{
juce::AudioProcessorParameter& hostParameter (T& processor, int index)
{
    return *processor.getParameters()[index];
}
}

TEST (HostParameterAdapter, ReportsKindsFlagsAndTexts)
{
    T processor;
    ASSERT_EQ (processor.getParameters().size(), T::numParameters);

    auto& gain = hostParameter (processor, T::gain);
    EXPECT_EQ (gain.getNumSteps(), 0x7fffffff);
    EXPECT_FALSE (gain.isDiscrete());
    EXPECT_FALSE (gain.isBoolean());
    EXPECT_EQ (gain.getName (3), "Gain"); // the whole name, whatever the limit
    EXPECT_EQ (gain.getLabel(), "dB");
    EXPECT_FLOAT_EQ (gain.getDefaultValue(), 0.5f);
    EXPECT_EQ (gain.getText (0.75f, 10), "12.0");
    EXPECT_TRUE (gain.getAllValueStrings().isEmpty());
    EXPECT_TRUE (gain.isAutomatable());
    EXPECT_FALSE (gain.isMetaParameter());

    auto& bypass = hostParameter (processor, T::bypass);
    EXPECT_EQ (bypass.getNumSteps(), 2);
    EXPECT_TRUE (bypass.isDiscrete());
    EXPECT_TRUE (bypass.isBoolean());
    EXPECT_EQ (processor.getBypassParameter(), &bypass);

    auto& mode = hostParameter (processor, T::mode);
    EXPECT_EQ (mode.getNumSteps(), 3);
    EXPECT_FALSE (mode.isBoolean());
    EXPECT_EQ (mode.getAllValueStrings(), juce::StringArray ({ "Raw", "1/12 oct", "1/3 oct" }));
    EXPECT_EQ (mode.getCurrentValueAsText(), "Raw");

    EXPECT_TRUE (hostParameter (processor, T::mix).isOrientationInverted());
    EXPECT_FALSE (hostParameter (processor, T::trim).isAutomatable()); // notAutomatable | noUndo
    EXPECT_TRUE (hostParameter (processor, T::focus).isMetaParameter());
}

TEST (HostParameterAdapter, TextsFromTheHost)
{
    T processor;
    auto& gain = hostParameter (processor, T::gain);
    EXPECT_FLOAT_EQ (gain.getValueForText ("12"), 0.75f);
    EXPECT_FLOAT_EQ (gain.getValueForText ("-24 dB"), 0.0f);

    // Text that does not parse answers the current value, never -1.
    processor.setParameterFromEditor (T::gain, 0.25f);
    EXPECT_FLOAT_EQ (gain.getValueForText ("loud"), 0.25f);

    auto& bypass = hostParameter (processor, T::bypass);
    EXPECT_FLOAT_EQ (bypass.getValueForText ("rubbish"), 0.0f);
    EXPECT_FLOAT_EQ (bypass.getValueForText ("On"), 1.0f);
}

TEST (HostParameterAdapter, AutomationSetsValuesWithoutUndoOrEcho)
{
    T processor;

    for (int index = 0; index < T::numParameters; ++index)
    {
        if (index == T::bypass || ! hostParameter (processor, index).isAutomatable())
            continue;

        auto& host = hostParameter (processor, index);
        auto& parameter = processor.param (index);

        for (float target : { 1.0f, 0.0f, 0.5f })
        {
            parameter.testAndClearChangeFlags (ParameterChangeBits::allValueBits);
            host.setValue (target);

            const float expected = parameter.normalise (parameter.denormalise (target));
            EXPECT_FLOAT_EQ (host.getValue(), expected) << "parameter " << index;
            EXPECT_FLOAT_EQ (parameter.getValueNormalised(), expected) << "parameter " << index;
            if (parameter.getChangeFlags() != 0)
            {
                EXPECT_TRUE (parameter.hasChangeFlags (ParameterChangeBits::signalPath));
                EXPECT_TRUE (parameter.hasChangeFlags (ParameterChangeBits::editor));
                EXPECT_FALSE (parameter.hasChangeFlags (ParameterChangeBits::host));
            }
        }
    }

    EXPECT_FALSE (processor.getParamController().lockUndoHistory()->canUndo());

    // The values reached, from the test product's own ranges rather than the
    // adapter's conversions: gain -24..24 dB, mode 0..2, mix 100..0 % (inverted), focus 0..10.
    struct Case
    {
        int index;
        float hostValue;
        double plain;
    };

    const Case cases[] = {
        { T::gain, 0.0f, -24.0 }, { T::gain, 0.25f, -12.0 }, { T::gain, 0.5f, 0.0 },  { T::gain, 1.0f, 24.0 },
        { T::mode, 0.0f, 0.0 },   { T::mode, 0.5f, 1.0 },    { T::mode, 1.0f, 2.0 },   { T::mix, 0.0f, 100.0 },
        { T::mix, 0.25f, 75.0 },  { T::mix, 1.0f, 0.0 },     { T::focus, 0.5f, 5.0 },  { T::focus, 1.0f, 10.0 },
    };

    for (const auto& c : cases)
    {
        hostParameter (processor, c.index).setValue (c.hostValue);
        EXPECT_DOUBLE_EQ (processor.param (c.index).getValue(), c.plain) << c.index << " at " << c.hostValue;
        EXPECT_FLOAT_EQ (hostParameter (processor, c.index).getValue(), c.hostValue) << c.index;
    }

    // Values a host should never send are ignored.
    auto& gain = hostParameter (processor, T::gain);
    gain.setValue (0.25f);
    for (float bad : { -0.1f, 1.5f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity() })
    {
        gain.setValue (bad);
        EXPECT_FLOAT_EQ (gain.getValue(), 0.25f);
    }
}

TEST (HostParameterAdapter, BypassFollowsTheHostBothWays)
{
    T processor;
    processor.prepare (44100.0, 64);
    auto& bypass = *processor.getBypassParameter();

    bypass.setValue (0.5f);
    EXPECT_TRUE (processor.isHostBypassed());
    EXPECT_FLOAT_EQ (bypass.getValue(), 1.0f);
    EXPECT_TRUE (processor.param (T::bypass).getBoolValue());

    // The process entry routes the host's bypass to the bypassed path itself.
    juce::AudioBuffer<float> buffer (2, 64);
    juce::MidiBuffer midi;
    processor.processBlock (buffer, midi);
    EXPECT_TRUE (processor.lastBypassed);

    bypass.setValue (0.0f);
    EXPECT_FALSE (processor.isHostBypassed());
    EXPECT_FLOAT_EQ (bypass.getValue(), 0.0f);
    EXPECT_FALSE (processor.param (T::bypass).getBoolValue());
    processor.processBlock (buffer, midi);
    EXPECT_FALSE (processor.lastBypassed);

    juce::AudioBuffer<double> doubles (2, 64);
    bypass.setValueNotifyingHost (1.0f);
    processor.processBlock (doubles, midi);
    EXPECT_TRUE (processor.lastBypassed);

    // Switching bypass in the editor tells the host, which keeps both in step.
    processor.setParameterFromEditor (T::bypass, 0.0f);
    EXPECT_FALSE (processor.isHostBypassed());
    processor.setParameterFromEditor (T::bypass, 1.0f);
    EXPECT_TRUE (processor.isHostBypassed());
}

TEST (HostParameterAdapter, HostOrderMapsPositionsToParameters)
{
    T processor ({ 2, 0, 1, 3, 4, 5 });
    EXPECT_EQ (hostParameter (processor, 0).getName (100), "Mode");
    EXPECT_EQ (hostParameter (processor, 1).getName (100), "Gain");
    EXPECT_EQ (processor.getBypassParameter(), &hostParameter (processor, 2));

    // Editor edits reach the host at the host position.
    struct Recorder : juce::AudioProcessorListener
    {
        void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float) override { indices.push_back (index); }
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
        std::vector<int> indices;
    } host;
    processor.addListener (&host);
    processor.setParameterFromEditor (T::gain, 0.3f);
    processor.removeListener (&host);
    EXPECT_EQ (host.indices, std::vector<int> { 1 });
}

TEST (HostParameterAdapter, AutomationKeepsTheStatusFlagsTrueToTheValues)
{
    T processor;
    auto& controller = processor.getParamController();
    controller.setCurrentPreset (2); // "Factory 2": gain 3 dB
    controller.copyAToB();           // A and B both hold it, A active
    ASSERT_DOUBLE_EQ (processor.param (T::gain).getValue(), 3.0);
    ASSERT_FALSE (controller.isPresetModified());
    ASSERT_TRUE (controller.isABInSync());

    struct Step
    {
        int index;
        float hostValue; // gain: (dB + 24) / 48
        bool modified;
    };

    const Step steps[] = {
        { T::gain, 0.75f, true },     // 12 dB
        { T::gain, 0.5625f, false },  // back to 3 dB
        { T::mode, 1.0f, true },
        { T::mode, 0.0f, false },
    };

    for (const auto& step : steps)
    {
        hostParameter (processor, step.index).setValue (step.hostValue);
        EXPECT_EQ (controller.isPresetModified(), step.modified) << step.index << " at " << step.hostValue;
        EXPECT_EQ (controller.isABInSync(), ! step.modified) << step.index << " at " << step.hostValue;
    }

    // On B the automation moves B only; A keeps the preset.
    controller.switchToB();
    hostParameter (processor, T::gain).setValue (0.75f);
    EXPECT_FALSE (controller.isABInSync());
    controller.copyBToA();
    EXPECT_TRUE (controller.isABInSync());
    EXPECT_TRUE (controller.isPresetModified());
    hostParameter (processor, T::gain).setValue (0.5625f);
    EXPECT_FALSE (controller.isABInSync());
    EXPECT_FALSE (controller.isPresetModified());
}

TEST (HostParameterAdapter, StatusFlagsAreReadWithoutTheControllerLock)
{
    T processor;
    auto& controller = processor.getParamController();
    controller.setCurrentPreset (2);

    // The editor's frame reads the flags while another thread holds the lock
    // (a host call, a preset save): the read must not wait for it.
    std::future<std::pair<bool, bool>> read;
    auto waited = std::future_status::timeout;
    {
        const auto held = controller.lockManager();
        hostParameter (processor, T::gain).setValue (0.75f);

        read = std::async (std::launch::async, [&controller]
        {
            return std::make_pair (controller.isPresetModified(), controller.isABInSync());
        });

        waited = read.wait_for (WaitLimits::hang());
    }

    ASSERT_EQ (waited, std::future_status::ready);
    EXPECT_EQ (read.get(), std::make_pair (true, false));
}

//==============================================================================
// Whatever position a host gives the bypass switch, its text of that
// position, the value it reads back and the processing all follow one rule,
// VST3's for two steps: below 0.5 off, from 0.5 on.
TEST (HostParameterAdapter, BypassTextValueAndProcessingFollowOneRule)
{
    T processor;
    processor.prepare (44100.0, 64);
    auto& bypass = *processor.getBypassParameter();
    juce::AudioBuffer<float> buffer (2, 64);
    juce::MidiBuffer midi;

    struct Case { float position; bool on; };
    const Case cases[] = { { 0.0f, false }, { 0.26f, false }, { 0.49f, false }, { 0.5f, true },
                           { 0.51f, true }, { 1.0f, true },   { 0.26f, false }, { 0.0f, false } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.position);
        bypass.setValue (c.position);
        processor.processBlock (buffer, midi);

        EXPECT_EQ (bypass.getText (c.position, 64), c.on ? "On" : "Off");
        EXPECT_EQ (bypass.getCurrentValueAsText(), c.on ? "On" : "Off");
        EXPECT_FLOAT_EQ (bypass.getValue(), c.on ? 1.0f : 0.0f);
        EXPECT_EQ (processor.isHostBypassed(), c.on);
        EXPECT_EQ (processor.param (T::bypass).getBoolValue(), c.on);
        EXPECT_EQ (processor.lastBypassed, c.on) << "processed " << (processor.lastBypassed ? "bypassed" : "not bypassed");
    }
}

// The host's bypass switch is the bypass parameter, whoever sets it: a state
// the host loads, a preset, A/B or undo in the editor (told to the host later,
// as a VST3 off the message thread is) all switch the processing with it,
// and what the host reads back is what the processing does.
TEST (HostParameterAdapter, EveryPathThatSetsBypassSwitchesTheProcessing)
{
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_VST3);
    T processor;
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
    ASSERT_EQ (processor.wrapperType, juce::AudioProcessor::wrapperType_VST3);

    processor.prepare (44100.0, 64);
    auto& bypass = *processor.getBypassParameter();
    auto& controller = processor.getParamController();
    juce::AudioBuffer<float> buffer (2, 64);
    juce::MidiBuffer midi;

    auto processes = [&] (bool expectedBypassed, const char* after)
    {
        processor.processBlock (buffer, midi);
        EXPECT_EQ (processor.lastBypassed, expectedBypassed) << after;
        EXPECT_EQ (processor.param (T::bypass).getBoolValue(), expectedBypassed) << after;
        EXPECT_FLOAT_EQ (bypass.getValue(), expectedBypassed ? 1.0f : 0.0f) << after;
    };

    // A state the host loads (JUCE's VST3 wrapper hands its values over itself).
    bypass.setValue (1.0f);
    processes (true, "the host switched bypass on");
    juce::XmlElement state ("KVLBrackwater");
    state.setAttribute ("bypass", "Off");
    juce::MemoryBlock chunk;
    juce::AudioProcessor::copyXmlToBinary (state, chunk);
    processor.setStateInformation (chunk.getData(), (int) chunk.getSize());
    processes (false, "a state with bypass off");

    // A preset picked in the editor.
    bypass.setValue (1.0f);
    controller.setCurrentPreset (2);
    processes (false, "a preset");

    // A/B (made two states by a copy): B bypassed by the host, then back to A.
    controller.copyAToB();
    controller.switchToB();
    bypass.setValue (1.0f);
    processes (true, "the host switched B's bypass on");
    controller.switchToA();
    processes (false, "back to A");
    controller.switchToB();
    processes (true, "B again");
    controller.switchToA();

    // Undo of the editor's switch.
    controller.setParameterWithUndo (T::bypass, 1.0f);
    processes (true, "the editor switched bypass on");
    ASSERT_TRUE (controller.undo());
    processes (false, "undone");
}
