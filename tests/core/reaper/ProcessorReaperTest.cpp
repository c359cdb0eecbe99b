/*
 * Tests how the processor base works with REAPER, using a fake REAPER whose shared world holds
 * track and take names, a call log, the edit cursor and the functions it leaves out. The tests
 * cover naming an instance after its track or take, a play head that passes on the host's position
 * and drives REAPER's transport, whether audio is running, how long the REAPER handle is held, and
 * the VST2 vendor requests for stepped parameters and text to value. Each routed test runs once
 * per plug-in format. A decimal-comma fixture checks that answers keep their decimal point under a
 * C locale that writes commas.
 */
#include <gtest/gtest.h>

#include "core/reaper/ReaperApi.h"
#include "core/processor/SableMoorLabsAudioPlayHead.h"
#include "tests/common/DecimalCommaLocale.h"
#include "tests/common/FakeReaper.h"
#include "tests/core/processor/TestProductProcessor.h"

#include <cstdio>
#include <cstring>

using T = TestProductProcessor;

namespace
{
// The fake keeps one global world, so it is reset both before and after each test: a track name,
// call log or missing function set by one test never reaches the next.
class ProcessorReaperTest : public ::testing::Test
{
protected:
    void SetUp() override { FakeReaper::reset(); }
    void TearDown() override { FakeReaper::reset(); }
};

enum class Format { vst3, vst2 };

// VST3 reaches REAPER through the host application interface and VST2 through the host callback;
// the routed tests expect a REAPER API after either.
void connect (T& processor, Format format, FakeReaper::HostContext& context)
{
    if (format == Format::vst3)
        processor.setIHostApplication (&context);
    else
        processor.getHostExtensions().attachThroughHostCallback (FakeReaper::makeHostCallback());
}

// A host play head at a fixed position.
struct FixedPlayHead : public juce::AudioPlayHead
{
    // Reports a fixed 4800 samples while playing, so a test can check that the processor's own
    // play head passes the host's position through unchanged.
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setTimeInSamples (4800);
        info.setIsPlaying (true);
        return info;
    }
};
}

class ProcessorReaperRouteTest : public ProcessorReaperTest, public ::testing::WithParamInterface<Format>
{
};

TEST_P (ProcessorReaperRouteTest, InstanceTakesTheTrackNameOnceAtPrepare)
{
    FakeReaper::HostContext context (true);
    FakeReaper::world().trackName = "Drums";

    T processor;
    connect (processor, GetParam(), context);
    ASSERT_NE (processor.getHostExtensions().getReaperApi(), nullptr);
    EXPECT_EQ (processor.getInstanceName(), "KVL Brackwater (1)");

    // The name is taken at prepare, not when connecting: before it the name is the product name
    // with its instance number, and after it the track name is quoted between them.
    processor.prepare (44100.0, 128);
    EXPECT_EQ (processor.getInstanceName(), "KVL Brackwater \"Drums\" (1)");
    EXPECT_FALSE (processor.isAutoName());

    // Renaming the track afterwards does not rename the instance.
    FakeReaper::world().trackName = "Percussion";
    processor.prepare (44100.0, 128);
    // Saving state after the track is renamed must not refresh the name either.
    juce::MemoryBlock state;
    processor.getStateInformation (state);
    EXPECT_EQ (processor.getInstanceName(), "KVL Brackwater \"Drums\" (1)");
}

TEST_P (ProcessorReaperRouteTest, PlayHeadDrivesReapersTransport)
{
    FakeReaper::HostContext context (true);
    T processor;
    connect (processor, GetParam(), context);

    FixedPlayHead host;
    processor.setPlayHead (&host);
    auto* playHead = processor.getPlayHead();
    ASSERT_NE (playHead, nullptr);
    // The processor wraps the host's play head instead of handing it out, which is what lets
    // transport calls reach REAPER.
    ASSERT_NE (playHead, &host);

    auto position = playHead->getPosition();
    ASSERT_TRUE (position.hasValue());
    EXPECT_EQ (*position->getTimeInSamples(), 4800);

    EXPECT_TRUE (playHead->canControlTransport());
    playHead->transportPlay (true);
    playHead->transportPlay (false);
    playHead->transportRecord (true);
    playHead->transportRecord (false);
    playHead->transportRewind();
    // This cast holds only because getPlayHead returns the base's own play head type, as the
    // assertion above, that it differs from the host's, implies.
    static_cast<T::SableMoorLabsAudioPlayHead*> (playHead)->setTransportPosition (3.25);

    // Each transport call maps to one REAPER function, logged in call order; a record switched off
    // ends in a stop.
    const std::vector<std::string> expected { "OnPlayButton", "OnStopButton", "CSurf_OnRecord", "CSurf_OnStop",
                                              "CSurf_GoStart", "SetEditCurPos" };
    EXPECT_EQ (FakeReaper::world().calls, expected);
    EXPECT_DOUBLE_EQ (FakeReaper::world().editCursor, 3.25);
}

INSTANTIATE_TEST_SUITE_P (BothFormats, ProcessorReaperRouteTest, ::testing::Values (Format::vst3, Format::vst2));

TEST_F (ProcessorReaperTest, TakeNameWinsAndEditorRenameEndsAutomaticNaming)
{
    FakeReaper::HostContext context (true);
    FakeReaper::world().trackName = "Drums";
    FakeReaper::world().hasTake = true;
    FakeReaper::world().takeName = "Loop";

    T processor;
    // Asking for the state is enough to trigger naming here, without a prepare; the take name is
    // chosen over the track name.
    processor.getHostExtensions().setHostContext (&context);
    juce::MemoryBlock state;
    processor.getStateInformation (state);
    EXPECT_EQ (processor.getInstanceName(), "KVL Brackwater \"Loop\" (1)");

    T renamed;
    renamed.getHostExtensions().setHostContext (&context);
    // A name set through this call with false ends automatic naming, so the later prepare keeps it
    // rather than taking the track or take name.
    renamed.setInstanceName ("My Bass", false);
    renamed.prepare (44100.0, 64);
    EXPECT_EQ (renamed.getInstanceName(), "My Bass");
}

TEST_F (ProcessorReaperTest, OtherHostsGiveNoReaperFeatures)
{
    // A context built with false stands for a host that is not REAPER; setting null first shows
    // that a null context is accepted.
    FakeReaper::HostContext context (false);
    T processor;
    processor.getHostExtensions().setHostContext (nullptr);
    processor.getHostExtensions().setHostContext (&context);

    // The VST2 hook checks the host first: this test program is not REAPER.
    processor.handleVstHostCallbackAvailable (FakeReaper::makeHostCallback());
    EXPECT_EQ (processor.getHostExtensions().getReaperApi(), nullptr);

    FixedPlayHead host;
    processor.setPlayHead (&host);
    EXPECT_FALSE (processor.getPlayHead()->canControlTransport());
    processor.getPlayHead()->transportPlay (true);
    EXPECT_TRUE (FakeReaper::world().calls.empty());

    processor.prepare (44100.0, 64);
    EXPECT_EQ (processor.getInstanceName(), "KVL Brackwater (1)");
    // With no REAPER, audio running simply follows prepare and release.
    EXPECT_TRUE (processor.isAudioRunning());
    processor.releaseResources();
    EXPECT_FALSE (processor.isAudioRunning());

    // A play head set to null leaves the wrapper without a position.
    processor.setPlayHead (nullptr);
    // getPlayHead is still called without a null check, so the wrapper stays in place even when
    // the host's play head is null.
    EXPECT_FALSE (processor.getPlayHead()->getPosition().hasValue());
}

TEST_F (ProcessorReaperTest, AudioRunningComesFromReaperWhenItCanTell)
{
    FakeReaper::HostContext context (true);
    T processor;
    processor.getHostExtensions().setHostContext (&context);
    processor.prepare (44100.0, 64);

    // With REAPER present, its own answer decides, whatever the prepare state.
    FakeReaper::world().audioRunning = 0;
    EXPECT_FALSE (processor.isAudioRunning());
    FakeReaper::world().audioRunning = 1;
    EXPECT_TRUE (processor.isAudioRunning());

    // A second context is ignored: the first REAPER handle stays.
    auto* first = processor.getHostExtensions().getReaperApi();
    FakeReaper::HostContext second (true);
    processor.getHostExtensions().setHostContext (&second);
    EXPECT_EQ (processor.getHostExtensions().getReaperApi(), first);
    // No reference is taken on the second context, so nothing of it needs releasing later.
    EXPECT_EQ (second.reaperReferences(), 0);
}

TEST_F (ProcessorReaperTest, ReaperWithoutAudioRunningFallsBackToPrepared)
{
    // With Audio_IsRunning missing, the API still loads and audio running falls back to the
    // prepared state.
    FakeReaper::world().missingFunctions = { "Audio_IsRunning" };
    FakeReaper::HostContext context (true);
    T processor;
    processor.getHostExtensions().setHostContext (&context);
    ASSERT_NE (processor.getHostExtensions().getReaperApi(), nullptr);

    processor.prepare (44100.0, 64);
    EXPECT_TRUE (processor.isAudioRunning());
    processor.releaseResources();
    EXPECT_FALSE (processor.isAudioRunning());
}

TEST_F (ProcessorReaperTest, HandleIsReleasedWithTheProcessor)
{
    FakeReaper::HostContext context (true);
    {
        T processor;
        processor.getHostExtensions().setHostContext (&context);
        // The processor holds one reference to REAPER's handle for its whole life and drops it
        // when destroyed.
        EXPECT_EQ (context.reaperReferences(), 1);
    }
    EXPECT_EQ (context.reaperReferences(), 0);
}

TEST (ReaperVendorRequests, SteppedParameterQuery)
{
    T processor;
    // Opcode 8 answers 0xBEEF only for stepped parameters, here the discrete mode and the boolean
    // bypass; a continuous, out-of-range or negative index gets 0, and so does opcode 9.
    EXPECT_EQ (processor.handleVstManufacturerSpecific (8, T::mode, nullptr, 0.0f), 0xBEEF);
    EXPECT_EQ (processor.handleVstManufacturerSpecific (8, T::bypass, nullptr, 0.0f), 0xBEEF);
    EXPECT_EQ (processor.handleVstManufacturerSpecific (8, T::gain, nullptr, 0.0f), 0);
    EXPECT_EQ (processor.handleVstManufacturerSpecific (8, 999, nullptr, 0.0f), 0); // the placeholder is continuous
    EXPECT_EQ (processor.handleVstManufacturerSpecific (8, -1, nullptr, 0.0f), 0);
    EXPECT_EQ (processor.handleVstManufacturerSpecific (9, T::mode, nullptr, 0.0f), 0);
}

TEST (ReaperVendorRequests, TextToValueRequest)
{
    T processor;

    struct Case
    {
        int parameter;
        const char* text;
        const char* answer;
    };

    // Answers are normalised values: gain spans -24..24 dB, so 12 gives (12 + 24) / 48 = 0.75;
    // mode "1/3 oct" is step 2 of 0..2, giving 1.0.
    const Case cases[] = {
        { T::gain, "12", "0.750000" },
        { T::gain, "-24 dB", "0.000000" },
        { T::mode, "1/3 oct", "1.000000" },
        { T::bypass, "On", "1.000000" },
        { T::gain, "loud", "" },   // does not parse: emptied
    };

    for (const auto& c : cases)
    {
        // The text is read from this buffer and the answer is written back into it in six-decimal
        // form.
        char buffer[256] = {};
        std::strcpy (buffer, c.text);
        EXPECT_EQ (processor.handleVstManufacturerSpecific (27, c.parameter, buffer, 0.0f), 0xBEEF) << c.text;
        EXPECT_STREQ (buffer, c.answer) << c.text;
    }

    // A null pointer is answered with 0 and nothing is written.
    EXPECT_EQ (processor.handleVstManufacturerSpecific (27, T::gain, nullptr, 0.0f), 0);

    // Unterminated input is read no further than 256 bytes, and the answer
    // stays inside them.
    std::vector<char> memory (400, '7');
    // The terminator sits past 256 bytes, so the bytes from 256 to 299 must keep their '7's after
    // the answer is written.
    memory[300] = 0;
    EXPECT_EQ (processor.handleVstManufacturerSpecific (27, T::mode, memory.data(), 0.0f), 0xBEEF);
    EXPECT_STREQ (memory.data(), "1.000000");
    for (size_t i = 256; i < 300; ++i)
        ASSERT_EQ (memory[i], '7') << i;
}

namespace
{
class ReaperRequestsUnderADecimalCommaLocale : public DecimalCommaLocale
{
};
}

TEST_F (ReaperRequestsUnderADecimalCommaLocale, TextToValueAnswerKeepsItsDecimalPoint)
{
    char probe[16];
    std::snprintf (probe, sizeof (probe), "%f", 0.75);
    // Without this check a locale that failed to switch would let the cases below pass without
    // testing anything.
    ASSERT_STREQ (probe, "0,750000") << "the locale switch did not take effect";

    T processor;

    struct Case
    {
        int parameter;
        const char* text;
        const char* answer;
    };

    // "-9.6" gives (-9.6 + 24) / 48 = 0.3; "1/12 oct" is step 1 of 2, giving 0.5; mix at 75 % is
    // 0.75 of its range, which the inverted flag turns into 0.25.
    const Case cases[] = {
        { T::gain, "12", "0.750000" },
        { T::gain, "12,0", "0.750000" },   // a typed decimal comma is read as well
        { T::gain, "-9.6", "0.300000" },
        { T::mode, "1/12 oct", "0.500000" },
        { T::mix, "75", "0.250000" },      // inverted scale
    };

    for (const auto& c : cases)
    {
        char buffer[256] = {};
        std::strcpy (buffer, c.text);
        EXPECT_EQ (processor.handleVstManufacturerSpecific (27, c.parameter, buffer, 0.0f), 0xBEEF) << c.text;
        EXPECT_STREQ (buffer, c.answer) << c.text;
    }
}
