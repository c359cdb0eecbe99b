#include "tests/host/ExpectedPlugin.h"
#include "tests/host/Vst3TestHost.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

// The VST3 deliverable as a host sees it, through JUCE's own VST3 hosting.
class Vst3Deliverable : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        host = std::make_unique<Vst3TestHost> (Vst3TestHost::bundleOfBinary (juce::File (BRACKWATER_VST3_BINARY)));
    }

    static void TearDownTestSuite() { host.reset(); }

    static std::unique_ptr<juce::AudioPluginInstance> createInstance (double sampleRate = 44100.0, int blockSize = 512)
    {
        juce::String error;
        auto instance = host->createInstance (ExpectedPlugin::name, sampleRate, blockSize, error);
        EXPECT_NE (instance, nullptr) << error;
        return instance;
    }

    // Prepares the instance, runs the input through it in host blocks, checks
    // the default processing and releases it again.
    template <typename Sample>
    static void expectDefaultProcessingInBlocks (juce::AudioPluginInstance& instance, const juce::AudioBuffer<Sample>& input,
                                                 double sampleRate, int blockSize)
    {
        instance.prepareToPlay (sampleRate, blockSize);
        auto buffer = input;
        Vst3TestHost::processInBlocks (instance, buffer, blockSize);
        ExpectedPlugin::expectDefaultProcessing (input, buffer, sampleRate);
        instance.releaseResources();
    }

    static inline std::unique_ptr<Vst3TestHost> host;
};

TEST_F (Vst3Deliverable, BundleHoldsOneDescribedPlugin)
{
    EXPECT_TRUE (host->getBundle().isDirectory()) << host->getBundle().getFullPathName();
    EXPECT_TRUE (host->getBundle().hasFileExtension ("vst3"));
    ASSERT_EQ (host->getDescriptions().size(), 1);

    const auto& description = *host->getDescriptions().getFirst();
    EXPECT_EQ (description.pluginFormatName, "VST3");
    EXPECT_EQ (description.name, ExpectedPlugin::name);
    EXPECT_EQ (description.manufacturerName, ExpectedPlugin::vendor);
    EXPECT_EQ (description.version, ExpectedPlugin::version);
    EXPECT_EQ (description.category, ExpectedPlugin::vst3Category);
    EXPECT_FALSE (description.isInstrument);
    EXPECT_EQ (description.numInputChannels, ExpectedPlugin::numInputChannels);
    EXPECT_EQ (description.numOutputChannels, ExpectedPlugin::numOutputChannels);
}

TEST_F (Vst3Deliverable, InstanceHasStereoInputAndOutput)
{
    auto instance = createInstance();
    ASSERT_NE (instance, nullptr);

    EXPECT_EQ (instance->getName(), ExpectedPlugin::name);
    EXPECT_EQ (instance->getPluginDescription().manufacturerName, ExpectedPlugin::vendor);
    EXPECT_EQ (instance->getPluginDescription().version, ExpectedPlugin::version);
    EXPECT_EQ (instance->getTotalNumInputChannels(), ExpectedPlugin::numInputChannels);
    EXPECT_EQ (instance->getTotalNumOutputChannels(), ExpectedPlugin::numOutputChannels);
    EXPECT_EQ (instance->getMainBusNumInputChannels(), 2);
    EXPECT_EQ (instance->getMainBusNumOutputChannels(), 2);
    EXPECT_FALSE (instance->acceptsMidi());
    EXPECT_FALSE (instance->producesMidi());

    // Stereo is the only layout: a mono main bus is refused.
    auto layout = instance->getBusesLayout();
    layout.getChannelSet (true, 0) = juce::AudioChannelSet::mono();
    layout.getChannelSet (false, 0) = juce::AudioChannelSet::mono();
    EXPECT_FALSE (instance->checkBusesLayoutSupported (layout));
}

TEST_F (Vst3Deliverable, ProcessesAudioInHostBlocks)
{
    auto instance = createInstance (48000.0, 256);
    ASSERT_NE (instance, nullptr);

    // Whole blocks and a short one at the end.
    expectDefaultProcessingInBlocks (*instance,
                                     ExpectedPlugin::makeStereoTestSignal (ExpectedPlugin::defaultSignalLength (48000.0) / 256 * 256 + 77, 48000.0),
                                     48000.0, 256);

    // Prepared again at another rate and block size, it keeps working.
    expectDefaultProcessingInBlocks (*instance,
                                     ExpectedPlugin::makeStereoTestSignal (ExpectedPlugin::defaultSignalLength (96000.0), 96000.0),
                                     96000.0, 1024);
}

TEST_F (Vst3Deliverable, ProcessesDoubleAudio)
{
    auto instance = createInstance();
    ASSERT_NE (instance, nullptr);
    ASSERT_EQ (instance->supportsDoublePrecisionProcessing(), ExpectedPlugin::supportsDoublePrecision);

    instance->setProcessingPrecision (juce::AudioProcessor::doublePrecision);

    juce::AudioBuffer<double> input;
    input.makeCopyOf (ExpectedPlugin::makeStereoTestSignal (ExpectedPlugin::defaultSignalLength (44100.0) + 3, 44100.0));
    expectDefaultProcessingInBlocks (*instance, input, 44100.0, 512);
}

TEST_F (Vst3Deliverable, StateRestoresIntoAnotherInstance)
{
    auto first = createInstance();
    ASSERT_NE (first, nullptr);

    const auto state = Vst3TestHost::getState (*first);
    ASSERT_GT (state.getSize(), 0u);

    const auto processorState = Vst3TestHost::processorStateXml (state);
    ASSERT_NE (processorState, nullptr) << "no processor chunk in the host state";
    EXPECT_TRUE (processorState->hasTagName (ExpectedPlugin::stateElement)) << processorState->getTagName();

    auto second = createInstance();
    ASSERT_NE (second, nullptr);
    second->setStateInformation (state.getData(), (int) state.getSize());

    const auto restored = Vst3TestHost::processorStateXml (Vst3TestHost::getState (*second));
    ASSERT_NE (restored, nullptr);
    EXPECT_TRUE (restored->isEquivalentTo (processorState.get(), false))
        << restored->toString().toStdString() << "\nexpected\n" << processorState->toString().toStdString();
}

// What only a VST3 host sees: the step count of each stepped parameter, the
// bypass flag on the product's own bypass parameter and the wrapper's program
// parameter after the product's.
TEST_F (Vst3Deliverable, StepCountsBypassFlagAndProgramParameter)
{
    auto instance = createInstance();
    ASSERT_NE (instance, nullptr);

    const auto& parameters = instance->getParameters();
    ASSERT_EQ (parameters.size(), ExpectedPlugin::numParameters + 1);

    for (int index = 0; index < ExpectedPlugin::numParameters; ++index)
    {
        const auto& expected = ExpectedPlugin::parameters[index];
        SCOPED_TRACE (expected.id);
        EXPECT_EQ (parameters[index]->isDiscrete(), expected.numSteps != 0);

        if (expected.numSteps != 0)
            EXPECT_EQ (parameters[index]->getNumSteps(), expected.numSteps);
        else
            EXPECT_EQ (parameters[index]->getNumSteps(), juce::AudioProcessor::getDefaultNumParameterSteps());
    }

    EXPECT_EQ (instance->getBypassParameter(), parameters[ExpectedPlugin::bypass]);

    auto* program = parameters[ExpectedPlugin::numParameters];
    EXPECT_EQ (program->getName (64), "Program");
    EXPECT_EQ (program->getNumSteps(), ExpectedPlugin::numPrograms);
}

//==============================================================================
namespace
{
// Holds up the thread that brings the plug-in's value notices to the host:
// the first notice that arrives on a thread other than the host's message
// thread waits inside the host until the gate opens (or a safety limit).
struct NoticeGate : juce::AudioProcessorParameter::Listener
{
    void parameterValueChanged (int, float) override
    {
        if (juce::MessageManager::getInstance()->isThisTheMessageThread() || held.exchange (true))
            return;

        entered.signal();
        opened.wait (10000);
    }

    void parameterGestureChanged (int, bool) override {}

    // Manual reset: the host and the opener both wait for these.
    juce::WaitableEvent entered { true }, opened { true };
    std::atomic<bool> held { false };
};

double stateFrequency (juce::AudioPluginInstance& instance)
{
    const auto state = Vst3TestHost::processorStateXml (Vst3TestHost::getState (instance));
    return state != nullptr ? state->getDoubleAttribute ("freq", -1.0) : -1.0;
}
} // namespace

// A host that changes the program and saves the state must find the saved
// values in its own view of the parameters, however slowly the thread that
// carries the plug-in's notices runs. Here that thread is held inside the
// host by the first notice of a program change while the host changes the
// program once more and saves again.
TEST_F (Vst3Deliverable, HostSeesWhatItSavesAfterAProgramChange)
{
    auto instance = createInstance();
    ASSERT_NE (instance, nullptr);
    auto* frequency = instance->getParameters()[ExpectedPlugin::freq];

    NoticeGate gate;
    frequency->addListener (&gate);
    juce::WaitableEvent hostHasRead;

    // Opens the gate once the host has read back; a host that is itself
    // waiting for the notice (the plug-in's way to tell it in time) gets it
    // opened after a moment.
    std::thread opener ([&] {
        if (gate.entered.wait (10000))
            hostHasRead.wait (300);

        gate.opened.signal();
    });

    instance->setCurrentProgram (5); // "Morning Coffee (Linear Phase)": 60 Hz
    const double firstSaved = stateFrequency (*instance);
    const bool noticeArrived = gate.entered.wait (10000);

    instance->setCurrentProgram (0); // "Default": 120 Hz
    const double saved = stateFrequency (*instance);
    const float hostValue = frequency->getValue();
    hostHasRead.signal();
    opener.join();
    frequency->removeListener (&gate);

    ASSERT_TRUE (noticeArrived) << "the host was never told the program's values";
    EXPECT_DOUBLE_EQ (firstSaved, 60.0);
    EXPECT_DOUBLE_EQ (saved, 120.0);
    EXPECT_NEAR (hostValue, ExpectedPlugin::normalisedFrequency (120.0), 1.0e-4)
        << "the host shows " << frequency->getText (hostValue, 64) << " Hz while the state holds " << saved;
}

// A host that sets values from one of its own threads queues them and hands
// them to the plug-in's controller with its next call, here a state load.
// Among them is a program change, which the load then replaces: nothing of
// that program may come back afterwards over the loaded values (JUCE's
// hosting would pass a notice the plug-in gave meanwhile back to it later).
TEST_F (Vst3Deliverable, ProgramChangeHandedOverWithAStateLoadLeavesTheLoadAlone)
{
    auto instance = createInstance();
    ASSERT_NE (instance, nullptr);
    const auto& parameters = instance->getParameters();
    auto* frequency = parameters[ExpectedPlugin::freq];
    auto* program = parameters[ExpectedPlugin::numParameters];

    const auto loaded = Vst3TestHost::getState (*instance);
    const double loadedFrequency = stateFrequency (*instance);

    std::thread automation ([&] {
        frequency->setValue (ExpectedPlugin::normalisedFrequency (300.0));
        program->setValue (5.0f / (float) (ExpectedPlugin::numPrograms - 1)); // 60 Hz
    });
    automation.join();

    instance->setStateInformation (loaded.getData(), (int) loaded.getSize());
    const float hostValue = frequency->getValue();

    // Whatever the host hands over next comes first, then it saves.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (100);
    const double saved = stateFrequency (*instance);

    EXPECT_DOUBLE_EQ (saved, loadedFrequency);
    EXPECT_NEAR (hostValue, ExpectedPlugin::normalisedFrequency (loadedFrequency), 1.0e-4);
    EXPECT_NEAR (frequency->getValue(), hostValue, 1.0e-6);
}
