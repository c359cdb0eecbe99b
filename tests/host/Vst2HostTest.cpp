#include "tests/host/ExpectedPlugin.h"
#include "tests/host/Vst2MiniHost.h"

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <cstring>

// The VST2 deliverable as a host sees it, through our own minimal host.
namespace
{
std::unique_ptr<Vst2MiniHost> loadVst2 (Vst2MiniHost::HostCallHandler handler = {})
{
    std::string error;
    auto host = Vst2MiniHost::load (BRACKWATER_VST2_PATH, error, std::move (handler));
    EXPECT_NE (host, nullptr) << error;
    return host;
}

int fourCharCode (const char* code)
{
    return (int) juce::ByteOrder::bigEndianInt (code);
}

juce::AudioBuffer<double> toDouble (const juce::AudioBuffer<float>& buffer)
{
    juce::AudioBuffer<double> result (buffer.getNumChannels(), buffer.getNumSamples());
    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            result.setSample (channel, i, (double) buffer.getSample (channel, i));
    return result;
}
} // namespace

TEST (Vst2Deliverable, IdentifiesItselfAsAHostExpects)
{
    int versionQueries = 0;
    auto host = loadVst2 ([&] (int opcode, int, VstIntPtr, void*, float) -> std::optional<VstIntPtr> {
        if (opcode == audioMasterVersion)
            ++versionQueries;
        return std::nullopt;
    });
    ASSERT_NE (host, nullptr);

    EXPECT_GE (versionQueries, 1) << "the plug-in must ask for the host's VST version before it creates the effect";
    EXPECT_EQ (host->getEffectName(), ExpectedPlugin::name);
    EXPECT_EQ (host->getProductString(), ExpectedPlugin::name);
    EXPECT_EQ (host->getVendorString(), ExpectedPlugin::vendor);
    EXPECT_EQ (host->getVendorVersion(), ExpectedPlugin::vst2VendorVersion);
    EXPECT_EQ (ExpectedPlugin::versionTextFromVst2 (host->getVendorVersion()), ExpectedPlugin::version);
    EXPECT_EQ (host->getUniqueId(), fourCharCode (ExpectedPlugin::pluginCode));
    EXPECT_EQ (host->dispatch (effGetPlugCategory), kPlugCategEffect);

    EXPECT_EQ (host->getNumInputs(), ExpectedPlugin::numInputChannels);
    EXPECT_EQ (host->getNumOutputs(), ExpectedPlugin::numOutputChannels);
    EXPECT_TRUE (host->canProcessReplacing());
    EXPECT_EQ (host->canProcessDoubleReplacing(), ExpectedPlugin::supportsDoublePrecision);
    EXPECT_TRUE (host->usesProgramChunks());
    EXPECT_FALSE (host->hasFlag (effFlagsIsSynth));
}

TEST (Vst2Deliverable, ProcessesFloatAudioInHostBlocks)
{
    auto host = loadVst2();
    ASSERT_NE (host, nullptr);

    host->setSampleRate (48000.0);
    host->setBlockSize (256);
    host->resume();

    // Full blocks and a short one at the end.
    const auto input = ExpectedPlugin::makeStereoTestSignal (ExpectedPlugin::defaultSignalLength (48000.0) / 256 * 256 + 77, 48000.0);
    const auto output = host->process (input);
    ExpectedPlugin::expectDefaultProcessing (input, output, 48000.0);

    // Suspending and resuming at another rate keeps it working.
    host->suspend();
    host->setSampleRate (96000.0);
    host->setBlockSize (1024);
    host->resume();
    const auto input96 = ExpectedPlugin::makeStereoTestSignal (ExpectedPlugin::defaultSignalLength (96000.0), 96000.0);
    ExpectedPlugin::expectDefaultProcessing (input96, host->process (input96), 96000.0);
}

TEST (Vst2Deliverable, ProcessesDoubleAudio)
{
    auto host = loadVst2();
    ASSERT_NE (host, nullptr);
    ASSERT_EQ (host->canProcessDoubleReplacing(), ExpectedPlugin::supportsDoublePrecision);

    host->setSampleRate (44100.0);
    host->setBlockSize (512);
    ASSERT_TRUE (host->setDoublePrecision (true));
    host->resume();

    const auto input = toDouble (ExpectedPlugin::makeStereoTestSignal (ExpectedPlugin::defaultSignalLength (44100.0) + 3, 44100.0));
    ExpectedPlugin::expectDefaultProcessing (input, host->process (input), 44100.0);
}

TEST (Vst2Deliverable, ParametersReadWriteAndDescribeThemselves)
{
    auto host = loadVst2();
    ASSERT_NE (host, nullptr);
    ASSERT_EQ (host->getNumParameters(), ExpectedPlugin::numParameters);

    for (int index = 0; index < host->getNumParameters(); ++index)
    {
        SCOPED_TRACE ("parameter " + std::to_string (index));
        EXPECT_FALSE (host->getParameterName (index).empty());
        EXPECT_FALSE (host->getParameterDisplay (index).empty());
        (void) host->getParameterLabel (index); // may be empty, must not fail

        const float initial = host->getParameter (index);
        EXPECT_GE (initial, 0.0f);
        EXPECT_LE (initial, 1.0f);

        for (const float value : { 0.0f, 1.0f })
        {
            host->setParameter (index, value);
            EXPECT_FLOAT_EQ (host->getParameter (index), value);
        }

        host->setParameter (index, initial);
        EXPECT_FLOAT_EQ (host->getParameter (index), initial);
    }

    // Queries past the end answer nothing and leave the host's buffer alone.
    const int past = host->getNumParameters();
    EXPECT_EQ (host->getParameterName (past), "");
    EXPECT_EQ (host->getParameterDisplay (past), "");
    EXPECT_EQ (host->getParameter (past), 0.0f);
}

TEST (Vst2Deliverable, ListsAndSelectsPrograms)
{
    auto host = loadVst2();
    ASSERT_NE (host, nullptr);
    ASSERT_EQ (host->getNumPrograms(), ExpectedPlugin::numPrograms);

    for (int index = 0; index < host->getNumPrograms(); ++index)
    {
        const auto name = host->getProgramName (index);
        ASSERT_TRUE (name.has_value()) << "program " << index;
        EXPECT_FALSE (name->empty()) << "program " << index;
    }

    EXPECT_FALSE (host->getProgramName (host->getNumPrograms()).has_value());
    EXPECT_FALSE (host->getProgramName (-1).has_value());

    const int last = ExpectedPlugin::numFactoryPrograms - 1;
    host->setProgram (last);
    EXPECT_EQ (host->getProgram(), last);
    EXPECT_EQ (host->getProgramName(), host->getProgramName (last).value_or ("?"));

    // A program number the plug-in does not have, or an empty user slot, changes nothing.
    host->setProgram (host->getNumPrograms() + 5);
    EXPECT_EQ (host->getProgram(), last);
    host->setProgram (host->getNumPrograms() - 1);
    EXPECT_EQ (host->getProgram(), last);
}

// An empty user slot the host picks with effSetProgram is refused, and the
// host's view of the current program (effGetProgram, effGetProgramName) and
// what the plug-in saves stay on the program it is on.
TEST (Vst2Deliverable, AnEmptyUserSlotNeverBecomesTheHostsCurrentProgram)
{
    auto host = loadVst2();
    ASSERT_NE (host, nullptr);
    const int program = 5, emptySlot = ExpectedPlugin::numFactoryPrograms + 6;
    ASSERT_EQ (host->getProgramName (emptySlot).value_or (""), "USER007");

    host->setProgram (program);
    ASSERT_EQ (host->getProgram(), program);
    const auto name = host->getProgramName();

    host->setProgram (emptySlot);
    EXPECT_EQ (host->getProgram(), program);
    EXPECT_EQ (host->getProgramName(), name);
    EXPECT_EQ (name, ExpectedPlugin::programName (program).substring (0, 24).toStdString());

    const auto chunk = host->getChunk();
    const auto state = juce::AudioProcessor::getXmlFromBinary (chunk.data(), (int) chunk.size());
    ASSERT_NE (state, nullptr);
    EXPECT_EQ (state->getIntAttribute ("_Current_", -1), program);
}

TEST (Vst2Deliverable, StateChunkRestoresIntoAnotherInstance)
{
    auto first = loadVst2();
    ASSERT_NE (first, nullptr);

    const auto chunk = first->getChunk();
    ASSERT_GE (chunk.size(), 8u);
    EXPECT_EQ (std::memcmp (chunk.data(), "VC2!", 4), 0) << "the chunk is JUCE binary XML";

    const auto xml = juce::AudioProcessor::getXmlFromBinary (chunk.data(), (int) chunk.size());
    ASSERT_NE (xml, nullptr);
    EXPECT_TRUE (xml->hasTagName (ExpectedPlugin::stateElement)) << xml->getTagName();

    auto second = loadVst2();
    ASSERT_NE (second, nullptr);
    second->setChunk (chunk);
    EXPECT_EQ (second->getChunk(), chunk);

    // The current-program chunk round-trips as well.
    const auto programChunk = first->getChunk (true);
    ASSERT_FALSE (programChunk.empty());
    second->setChunk (programChunk, true);
    EXPECT_EQ (second->getChunk (true), programChunk);

    // Data that is not a state leaves the instance working.
    second->setChunk (std::vector<char> (64, 'x'));
    EXPECT_FALSE (second->getChunk().empty());
}

TEST (Vst2Deliverable, LoadsAgainAfterItWasClosedAndUnloaded)
{
    for (int round = 0; round < 3; ++round)
    {
        auto host = loadVst2();
        ASSERT_NE (host, nullptr) << "round " << round;
        host->resume();
        const auto input = ExpectedPlugin::makeStereoTestSignal (ExpectedPlugin::defaultSignalLength (44100.0), 44100.0);
        ExpectedPlugin::expectDefaultProcessing (input, host->process (input), 44100.0);
    }
}
