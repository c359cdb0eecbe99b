#include "tests/host/ExpectedPlugin.h"
#include "tests/host/Vst2MiniHost.h"
#include "tests/host/Vst3TestHost.h"
#include "tests/common/FakeReaper.h"

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <cstring>

// What the processor base promises through the built deliverables: programs,
// the state chunk, host automation of every parameter and of bypass, and
// REAPER's vendor requests. The checks need a deliverable built on the
// processor base (its state carries a "logical" child); until the product
// processor replaces the pass-through shell they are skipped.
namespace
{
constexpr int numPrograms = 38;

std::unique_ptr<Vst2MiniHost> loadVst2Deliverable()
{
    std::string error;
    auto host = Vst2MiniHost::load (BRACKWATER_VST2_PATH, error);
    EXPECT_NE (host, nullptr) << error;
    return host;
}

std::unique_ptr<juce::XmlElement> chunkXml (const std::vector<char>& chunk)
{
    return juce::AudioProcessor::getXmlFromBinary (chunk.data(), (int) chunk.size());
}

// A value inside 0..1 that differs from the parameter's default, per index.
float probeValue (int index)
{
    return 0.1f + 0.8f * (float) ((index * 7) % 11) / 10.0f;
}

bool isBuiltOnTheProcessorBase (const juce::XmlElement* state)
{
    return state != nullptr && state->getChildByName ("logical") != nullptr;
}

// The product's parameters: one value attribute each in the state element
// (the element's own attributes begin with an underscore).
int numProductParameters (const juce::XmlElement& state)
{
    int count = 0;
    for (int i = 0; i < state.getNumAttributes(); ++i)
        count += state.getAttributeName (i).startsWith ("_") ? 0 : 1;
    return count;
}

#define ASSERT_BUILT_ON_THE_PROCESSOR_BASE(state) \
    ASSERT_TRUE (isBuiltOnTheProcessorBase (state)) << "the state has no \"logical\" child"
} // namespace

//==============================================================================
TEST (ProcessorBaseVst2, ThirtyEightProgramsAndOnlySelectableOnesSelect)
{
    auto host = loadVst2Deliverable();
    ASSERT_NE (host, nullptr);
    ASSERT_BUILT_ON_THE_PROCESSOR_BASE (chunkXml (host->getChunk()).get());

    ASSERT_EQ (host->getNumPrograms(), numPrograms);
    EXPECT_EQ (host->getProgramName (0).value_or (""), "Default");

    host->setProgram (3);
    EXPECT_EQ (host->getProgram(), 3);
    host->setProgram (20); // an unused user slot
    EXPECT_EQ (host->getProgram(), 3);
}

TEST (ProcessorBaseVst2, HostAutomatesEveryParameterAndBypassBothWays)
{
    auto host = loadVst2Deliverable();
    ASSERT_NE (host, nullptr);
    ASSERT_BUILT_ON_THE_PROCESSOR_BASE (chunkXml (host->getChunk()).get());
    host->resume();

    for (int index = 0; index < host->getNumParameters(); ++index)
    {
        const float value = probeValue (index);
        host->setParameter (index, value);
        const float back = host->getParameter (index);
        // A stepped parameter may report its step's position; the text must match.
        host->setParameter (index, back);
        EXPECT_FLOAT_EQ (host->getParameter (index), back) << "parameter " << index;
        EXPECT_NEAR (back, value, 0.5f) << "parameter " << index;
    }

    // Reset everything, then find the bypass through the host's bypass switch.
    for (int index = 0; index < host->getNumParameters(); ++index)
        host->setParameter (index, 0.0f);

    host->dispatch (Vst2HostNumbers::effSetBypass, 0, 1);
    int bypassIndex = -1;
    for (int index = 0; index < host->getNumParameters(); ++index)
        if (host->getParameter (index) == 1.0f)
            bypassIndex = index;
    ASSERT_GE (bypassIndex, 0) << "the host's bypass reached no parameter";

    host->dispatch (Vst2HostNumbers::effSetBypass, 0, 0);
    EXPECT_EQ (host->getParameter (bypassIndex), 0.0f);

    // Automating the bypass parameter itself switches it on and off again.
    host->setParameter (bypassIndex, 1.0f);
    EXPECT_EQ (host->getParameter (bypassIndex), 1.0f);
    host->setParameter (bypassIndex, 0.0f);
    EXPECT_EQ (host->getParameter (bypassIndex), 0.0f);

    // Audio still flows after the bypass was switched back off.
    const auto input = ExpectedPlugin::makeStereoTestSignal (2048, host->getSampleRate());
    const auto output = host->process (input);
    EXPECT_EQ (output.getNumSamples(), input.getNumSamples());
}

TEST (ProcessorBaseVst2, StateChunkCarriesEveryValueIntoANewInstance)
{
    auto first = loadVst2Deliverable();
    ASSERT_NE (first, nullptr);
    ASSERT_BUILT_ON_THE_PROCESSOR_BASE (chunkXml (first->getChunk()).get());

    for (int index = 0; index < first->getNumParameters(); ++index)
        first->setParameter (index, probeValue (index));

    const auto chunk = first->getChunk();
    ASSERT_GE (chunk.size(), 8u);
    EXPECT_EQ (std::memcmp (chunk.data(), "VC2!", 4), 0);
    auto xml = chunkXml (chunk);
    ASSERT_NE (xml, nullptr);
    EXPECT_TRUE (xml->hasTagName (ExpectedPlugin::stateElement));
    EXPECT_NE (xml->getChildByName ("logical"), nullptr);

    auto second = loadVst2Deliverable();
    ASSERT_NE (second, nullptr);
    second->setChunk (chunk);

    for (int index = 0; index < first->getNumParameters(); ++index)
    {
        EXPECT_EQ (second->getParameter (index), first->getParameter (index)) << "parameter " << index;
        EXPECT_EQ (second->getParameterDisplay (index), first->getParameterDisplay (index)) << "parameter " << index;
    }
    EXPECT_EQ (second->getChunk(), chunk);
}

TEST (ProcessorBaseVst2, ReaperVendorRequests)
{
    auto host = loadVst2Deliverable();
    ASSERT_NE (host, nullptr);
    ASSERT_BUILT_ON_THE_PROCESSOR_BASE (chunkXml (host->getChunk()).get());

    int stepped = 0;
    for (int index = 0; index < host->getNumParameters(); ++index)
    {
        const auto answer = host->dispatch (effVendorSpecific, 8, index);
        EXPECT_TRUE (answer == 0 || answer == 0xBEEF) << "parameter " << index;
        stepped += answer == 0xBEEF ? 1 : 0;

        // The display text parses back into the parameter's position.
        char text[256] = {};
        std::strncpy (text, host->getParameterDisplay (index).c_str(), sizeof (text) - 1);
        EXPECT_EQ (host->dispatch (effVendorSpecific, 27, index, text), 0xBEEF) << "parameter " << index;
        EXPECT_NE (text[0], 0) << "parameter " << index;
    }
    EXPECT_GE (stepped, 1); // bypass at least

    char rubbish[256] = "certainly not a value";
    EXPECT_EQ (host->dispatch (effVendorSpecific, 27, 0, rubbish), 0xBEEF);
    EXPECT_STREQ (rubbish, "");
    EXPECT_EQ (host->dispatch (effVendorSpecific, 27, 0, nullptr), 0);
}

//==============================================================================
class ProcessorBaseVst3 : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        host = std::make_unique<Vst3TestHost> (Vst3TestHost::bundleOfBinary (juce::File (BRACKWATER_VST3_BINARY)));
    }

    static void TearDownTestSuite() { host.reset(); }

    static std::unique_ptr<juce::AudioPluginInstance> createInstance()
    {
        juce::String error;
        auto instance = host->createInstance (ExpectedPlugin::name, 44100.0, 512, error);
        EXPECT_NE (instance, nullptr) << error;
        return instance;
    }

    // Runs a short block so parameter changes reach the processor.
    static void processOnce (juce::AudioPluginInstance& instance)
    {
        juce::AudioBuffer<float> buffer (2, 512);
        buffer.clear();
        Vst3TestHost::processInBlocks (instance, buffer, 512);
    }

    static inline std::unique_ptr<Vst3TestHost> host;
};

TEST_F (ProcessorBaseVst3, ProgramsAndBypassParameter)
{
    auto instance = createInstance();
    ASSERT_NE (instance, nullptr);
    ASSERT_BUILT_ON_THE_PROCESSOR_BASE (Vst3TestHost::processorStateXml (Vst3TestHost::getState (*instance)).get());

    EXPECT_EQ (instance->getNumPrograms(), numPrograms);
    EXPECT_EQ (instance->getProgramName (0), "Default");
    EXPECT_NE (instance->getBypassParameter(), nullptr);
}

TEST_F (ProcessorBaseVst3, HostAutomationReachesTheStateAndBypassSwitchesBack)
{
    auto instance = createInstance();
    ASSERT_NE (instance, nullptr);
    ASSERT_BUILT_ON_THE_PROCESSOR_BASE (Vst3TestHost::processorStateXml (Vst3TestHost::getState (*instance)).get());

    auto stateNow = [&instance] { return Vst3TestHost::processorStateXml (Vst3TestHost::getState (*instance)); };
    const auto initial = stateNow();
    ASSERT_NE (initial, nullptr);

    auto* bypass = instance->getBypassParameter();
    ASSERT_NE (bypass, nullptr);
    bypass->setValueNotifyingHost (1.0f);
    processOnce (*instance);
    const auto bypassed = stateNow();
    EXPECT_FALSE (bypassed->isEquivalentTo (initial.get(), false)) << "the host's bypass did not reach the plug-in";

    bypass->setValueNotifyingHost (0.0f);
    processOnce (*instance);
    EXPECT_TRUE (stateNow()->isEquivalentTo (initial.get(), false)) << "bypass did not switch off again";

    // Every automatable parameter of the product moves the value the plug-in
    // stores (the wrapper's own program parameter comes after them).
    const auto& parameters = instance->getParameters();
    for (int index = 0; index < numProductParameters (*initial); ++index)
    {
        auto* parameter = parameters[index];
        if (parameter == bypass || ! parameter->isAutomatable())
            continue;

        const auto before = stateNow();
        const float target = parameter->getValue() < 0.5f ? 1.0f : 0.0f;
        parameter->setValueNotifyingHost (target);
        processOnce (*instance);
        EXPECT_FALSE (stateNow()->isEquivalentTo (before.get(), false)) << "parameter " << index;
    }
}

TEST_F (ProcessorBaseVst3, EveryParameterRoundTripsThroughANewInstance)
{
    auto first = createInstance();
    ASSERT_NE (first, nullptr);
    ASSERT_BUILT_ON_THE_PROCESSOR_BASE (Vst3TestHost::processorStateXml (Vst3TestHost::getState (*first)).get());

    const auto& parameters = first->getParameters();
    for (int index = 0; index < parameters.size(); ++index)
        parameters[index]->setValueNotifyingHost (probeValue (index));
    processOnce (*first);

    const auto state = Vst3TestHost::getState (*first);
    const auto saved = Vst3TestHost::processorStateXml (state);
    ASSERT_NE (saved, nullptr);

    auto second = createInstance();
    ASSERT_NE (second, nullptr);
    second->setStateInformation (state.getData(), (int) state.getSize());
    const auto restored = Vst3TestHost::processorStateXml (Vst3TestHost::getState (*second));
    ASSERT_NE (restored, nullptr);
    EXPECT_TRUE (restored->isEquivalentTo (saved.get(), false))
        << restored->toString().toStdString() << "\nexpected\n" << saved->toString().toStdString();

    // Continuous parameters read back the positions the host set.
    for (int index = 0; index < numProductParameters (*saved); ++index)
        if (! parameters[index]->isDiscrete())
        {
            EXPECT_FLOAT_EQ (second->getParameters()[index]->getValue(), parameters[index]->getValue()) << index;
        }
}

//==============================================================================
// The VST2 host callback reaches the processor only in REAPER, which is
// recognised by the host program's file name: this test runs in a copy of this
// program whose name contains "reaper" (tests/CMakeLists.txt).
TEST (ProcessorBaseVst2, ReaperApiThroughTheHostCallback)
{
    ASSERT_TRUE (juce::File::getSpecialLocation (juce::File::hostApplicationPath).getFileName().containsIgnoreCase ("reaper"))
        << "run this test in a copy of the program named like REAPER";

    FakeReaper::reset();
    FakeReaper::world().trackName = "Drums";
    auto reaper = FakeReaper::makeHostCallback();

    std::string error;
    auto host = Vst2MiniHost::load (BRACKWATER_VST2_PATH, error,
                                    [&reaper] (int opcode, int index, VstIntPtr value, void* ptr, float opt) -> std::optional<VstIntPtr>
                                    {
                                        if ((juce::uint32) opcode != 0xdeadbeefu)
                                            return std::nullopt;
                                        return reaper (opcode, index, value, ptr, opt);
                                    });
    ASSERT_NE (host, nullptr) << error;
    host->resume(); // prepareToPlay names the instance after its track
    ASSERT_BUILT_ON_THE_PROCESSOR_BASE (chunkXml (host->getChunk()).get());

    EXPECT_GE (FakeReaper::world().lookups, 10) << "the plug-in did not look up REAPER's API";
    EXPECT_GT (FakeReaper::world().nameQueries, 0) << "no take or track name was asked for";

    // The name, once taken, sticks: later state calls no longer ask.
    const int queries = FakeReaper::world().nameQueries;
    (void) host->getChunk();
    host->suspend();
    host->resume();
    EXPECT_EQ (FakeReaper::world().nameQueries, queries);
    FakeReaper::reset();
}
