#include "tests/common/AudioFeeder.h"
#include "tests/common/MessagePump.h"
#include "tests/common/WaitLimits.h"
#include "tests/host/ExpectedPlugin.h"
#include "tests/host/Vst3TestHost.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <thread>
#include <vector>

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
double stateFrequency (juce::AudioPluginInstance& instance)
{
    const auto state = Vst3TestHost::processorStateXml (Vst3TestHost::getState (instance));
    return state != nullptr ? state->getDoubleAttribute ("freq", -1.0) : -1.0;
}

// A host parameter's position as the host shows it, with its text.
struct HostValue
{
    int index;
    float value;
};

// The six values in which program 5, "Morning Coffee (Linear Phase)", differs
// from "Default", as positions of the host's parameters.
std::vector<HostValue> morningCoffee()
{
    using namespace ExpectedPlugin;
    return { { freq, normalisedFrequency (60.0) }, { slope, 1.0f }, { dynamic, 1.0f },
             { even, 1.0f },                       { odd, 1.0f },   { phase, 1.0f } };
}

constexpr int morningCoffeeProgram = 5;

// Where the host's view differs from the expected values, one line each.
juce::String hostViewDifferences (juce::AudioPluginInstance& instance, const std::vector<HostValue>& expected)
{
    juce::String differences;

    for (const auto& [index, value] : expected)
    {
        auto* parameter = instance.getParameters()[index];
        const float shown = parameter->getValue();

        if (std::abs (shown - value) > 1.0e-4f)
            differences << parameter->getName (64) << " shows " << parameter->getText (shown, 64) << " instead of "
                        << parameter->getText (value, 64) << "\n";
    }

    return differences;
}

// Records whether every change of the host's view of a parameter reached it
// on the host's own (message) thread.
struct HostViewThreads : juce::AudioProcessorParameter::Listener
{
    explicit HostViewThreads (juce::AudioPluginInstance& instanceToWatch) : instance (instanceToWatch)
    {
        for (auto* parameter : instance.getParameters())
            parameter->addListener (this);
    }

    ~HostViewThreads() override
    {
        for (auto* parameter : instance.getParameters())
            parameter->removeListener (this);
    }

    void parameterValueChanged (int, float) override
    {
        ++changes;

        if (! juce::MessageManager::getInstance()->isThisTheMessageThread())
            ++offHostThread;
    }

    void parameterGestureChanged (int, bool) override {}

    juce::AudioPluginInstance& instance;
    std::atomic<int> changes { 0 }, offHostThread { 0 };
};

enum class ProgramRoute
{
    programParameter,           // the wrapper's program parameter, as automation or a generic editor sets it
    programList,                // the host's program list (setCurrentProgram)
    programParameterWithAudio,  // the program parameter while the audio thread runs
};

std::string routeName (const ::testing::TestParamInfo<ProgramRoute>& info)
{
    switch (info.param)
    {
        case ProgramRoute::programParameter: return "ProgramParameter";
        case ProgramRoute::programList: return "ProgramList";
        case ProgramRoute::programParameterWithAudio: return "ProgramParameterWithAudioRunning";
    }

    return "Unknown";
}

void pickProgram (juce::AudioPluginInstance& instance, ProgramRoute route, int program)
{
    if (route == ProgramRoute::programList)
    {
        instance.setCurrentProgram (program);
        return;
    }

    auto* programParameter = instance.getParameters()[ExpectedPlugin::numParameters];
    programParameter->setValueNotifyingHost ((float) program / (float) (ExpectedPlugin::numPrograms - 1));
}

} // namespace

// A program the host picks, with the plug-in's editor closed, shows in the
// host's own view of the parameters once the host's message loop has run
// after its call (the plug-in calls nothing of the host's inside the call:
// a host may hold a lock there that its callbacks take), on the host's
// thread, and stays there: nothing arrives later over it, and the host needs
// no state read to see it.
class Vst3ProgramChange : public Vst3Deliverable,
                          public ::testing::WithParamInterface<ProgramRoute>
{
};

TEST_P (Vst3ProgramChange, HostViewShowsTheProgramAfterItsCallWithoutAStateRead)
{
    auto instance = createInstance();
    ASSERT_NE (instance, nullptr);
    ASSERT_EQ (instance->getProgramName (morningCoffeeProgram), ExpectedPlugin::programName (morningCoffeeProgram));

    std::unique_ptr<AudioFeeder> audio;

    if (GetParam() == ProgramRoute::programParameterWithAudio)
    {
        audio = std::make_unique<AudioFeeder> (*instance, 44100.0, 512);
        audio->setSilent (true);
        audio->start();

        const auto deadline = std::chrono::steady_clock::now() + WaitLimits::hang();

        while (audio->getBlocksProcessed() < 4 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::yield();

        ASSERT_GE (audio->getBlocksProcessed(), 4) << "the audio thread did not run";
    }

    ASSERT_FALSE (hostViewDifferences (*instance, morningCoffee()).isEmpty()) << "Default shows the program already";
    HostViewThreads threads (*instance);

    pickProgram (*instance, GetParam(), morningCoffeeProgram);
    EXPECT_TRUE (MessagePump::runUntil ([&] { return hostViewDifferences (*instance, morningCoffee()).isEmpty(); }))
        << "after the host's call:\n" << hostViewDifferences (*instance, morningCoffee());

    juce::MessageManager::getInstance()->runDispatchLoopUntil (100);
    const auto later = hostViewDifferences (*instance, morningCoffee());
    EXPECT_TRUE (later.isEmpty()) << "100 ms later:\n" << later;
    EXPECT_EQ (instance->getCurrentProgram(), morningCoffeeProgram);
    EXPECT_GE (threads.changes.load(), (int) morningCoffee().size());
    EXPECT_EQ (threads.offHostThread.load(), 0) << "the host's view changed on a thread of the plug-in's";
}

// An empty user slot the host picks is refused: the plug-in stays on its
// program, and so does the host's view of it once the host's message loop
// has run after its call, and later, with audio running or not: the empty
// slot ("USER007") does not stay the host's current program.
TEST_P (Vst3ProgramChange, AnEmptyUserSlotDoesNotStayTheHostsCurrentProgram)
{
    auto instance = createInstance();
    ASSERT_NE (instance, nullptr);
    auto* programParameter = instance->getParameters()[ExpectedPlugin::numParameters];
    const int emptySlot = ExpectedPlugin::numFactoryPrograms + 6;
    ASSERT_EQ (instance->getProgramName (emptySlot), "USER007");

    std::unique_ptr<AudioFeeder> audio;

    if (GetParam() == ProgramRoute::programParameterWithAudio)
    {
        audio = std::make_unique<AudioFeeder> (*instance, 44100.0, 512);
        audio->setSilent (true);
        audio->start();

        while (audio->getBlocksProcessed() < 4)
            std::this_thread::yield();
    }

    pickProgram (*instance, GetParam(), morningCoffeeProgram);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (100);
    ASSERT_EQ (instance->getCurrentProgram(), morningCoffeeProgram);
    HostViewThreads threads (*instance);

    // What the host shows as its current program, in its three views of it.
    const auto shownProgram = [&]
    {
        const int current = instance->getCurrentProgram();
        const float position = programParameter->getValue();
        return juce::String (current) + " \"" + instance->getProgramName (current) + "\", parameter at "
               + juce::String (position * (float) (ExpectedPlugin::numPrograms - 1)) + " \""
               + programParameter->getCurrentValueAsText() + "\"";
    };
    const auto expected = shownProgram();

    pickProgram (*instance, GetParam(), emptySlot);
    EXPECT_TRUE (MessagePump::runUntil ([&] { return shownProgram() == expected; }))
        << "after the host's call: " << shownProgram() << " instead of " << expected;

    juce::MessageManager::getInstance()->runDispatchLoopUntil (300);
    EXPECT_EQ (shownProgram(), expected) << "300 ms later";
    EXPECT_TRUE (hostViewDifferences (*instance, morningCoffee()).isEmpty()) << hostViewDifferences (*instance, morningCoffee());

    // What the plug-in saves is the program it is on.
    const auto state = Vst3TestHost::processorStateXml (Vst3TestHost::getState (*instance));
    ASSERT_NE (state, nullptr);
    EXPECT_EQ (state->getIntAttribute ("_Current_", -1), morningCoffeeProgram);
    EXPECT_EQ (threads.offHostThread.load(), 0) << "the host's view changed on a thread of the plug-in's";

    // A factory program picked next is taken as before.
    pickProgram (*instance, GetParam(), 0);
    EXPECT_EQ (instance->getCurrentProgram(), 0);
}

INSTANTIATE_TEST_SUITE_P (Routes, Vst3ProgramChange,
                          ::testing::Values (ProgramRoute::programParameter, ProgramRoute::programList,
                                             ProgramRoute::programParameterWithAudio),
                          routeName);

// A host that picks programs one after another sees each in turn once its
// message loop has run after the call, never one behind, and what it then
// saves is what it shows.
TEST_F (Vst3Deliverable, HostSeesWhatItSavesAfterAProgramChange)
{
    auto instance = createInstance();
    ASSERT_NE (instance, nullptr);
    auto* frequency = instance->getParameters()[ExpectedPlugin::freq];
    HostViewThreads threads (*instance);
    const auto shows = [frequency] (double hz) {
        return std::abs (frequency->getValue() - ExpectedPlugin::normalisedFrequency (hz)) <= 1.0e-4f;
    };

    instance->setCurrentProgram (morningCoffeeProgram); // 60 Hz
    EXPECT_TRUE (MessagePump::runUntil ([&] { return shows (60.0); })) << frequency->getText (frequency->getValue(), 64);
    const double firstSaved = stateFrequency (*instance);

    instance->setCurrentProgram (0); // "Default": 120 Hz
    EXPECT_TRUE (MessagePump::runUntil ([&] { return shows (120.0); })) << frequency->getText (frequency->getValue(), 64);
    const float shown = frequency->getValue();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (100);
    const float shownLater = frequency->getValue();
    const double saved = stateFrequency (*instance);

    EXPECT_DOUBLE_EQ (firstSaved, 60.0);
    EXPECT_NEAR (shownLater, shown, 1.0e-6);
    EXPECT_DOUBLE_EQ (saved, 120.0);
    EXPECT_NEAR (frequency->getValue(), ExpectedPlugin::normalisedFrequency (saved), 1.0e-4)
        << "the host shows " << frequency->getText (frequency->getValue(), 64) << " Hz while the state holds " << saved;
    EXPECT_EQ (threads.offHostThread.load(), 0) << "the host's view changed on a thread of the plug-in's";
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

// Without an editor the plug-in asks the host to read a picked program back
// from a thread of its own, after the host's call. The host's UI thread goes
// on meanwhile: it reads the program names (JUCE's hosting rebuilds its list
// of them when told of the program list, so that notice must not come off
// its UI thread), and it may delete the instance at once (a validator going
// from test to test, a track removed after a preset pick), which must find
// nothing of the plug-in's still calling the host, nor a request of it left
// for an instance that has gone. Delays from none to a few milliseconds put
// the host's reads and the deletion before, during and after the read-back.
// The sanitized build sees a read of freed memory in the host's code.
TEST_F (Vst3Deliverable, AProgramPickLeavesTheHostsUiThreadAloneAndAnInstanceDeletedRightAfterItNothingLate)
{
    for (int round = 0; round < 60; ++round)
    {
        SCOPED_TRACE ("round " + std::to_string (round));
        auto instance = createInstance (48000.0, 256);
        ASSERT_NE (instance, nullptr);
        instance->prepareToPlay (48000.0, 256);

        // Minimum phase and linear phase in turn: the latency changes too.
        instance->setCurrentProgram (round % 2 == 0 ? 5 : 0);

        const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds ((round % 12) * 500);
        int namesRead = 0;

        while (std::chrono::steady_clock::now() < until || namesRead == 0)
        {
            for (int i = 0; i < instance->getNumPrograms(); ++i)
                namesRead += instance->getProgramName (i).isNotEmpty() ? 1 : 0;

            EXPECT_GE (instance->getCurrentProgram(), 0);
        }

        instance->releaseResources();
        instance.reset();
        MessagePump::run (10);
    }
}
