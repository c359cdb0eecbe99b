// The VST2 deliverable answers and sends the numbers hosts use for the calls
// that Debian's free VST2 headers leave unknown (Vst2HostNumbers): the host's
// bypass switch, the latency notice and the display update (with and without
// the editor), the pin properties and the other answers a host reads. Our mini host sends the hosts' numbers; a plug-in
// built with the headers' own numbers (100000 + their line) fails each of
// these.

#include "editor/base/ToolbarLayout.h"
#include "editor/product/ProductLayout.h"
#include "tests/common/OwnXServer.h"
#include "tests/common/ScreenUser.h"
#include "tests/common/WaitLimits.h"
#include "tests/host/ExpectedPlugin.h"
#include "tests/host/MidSideSines.h"
#include "tests/host/Vst2EditorWindow.h"
#include "tests/host/Vst2HostCallLog.h"
#include "tests/host/Vst2MiniHost.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

namespace
{
namespace Expected = ExpectedPlugin;
namespace Numbers = Vst2HostNumbers;

std::unique_ptr<Vst2MiniHost> loadVst2Hearing (Vst2MiniHost::HostCallHandler handler = {})
{
    std::string error;
    auto host = Vst2MiniHost::load (BRACKWATER_VST2_PATH, error, std::move (handler));
    EXPECT_NE (host, nullptr) << error;
    return host;
}

constexpr double bypassTestRate = 44100.0;
constexpr double bypassSideFrequency = 30.0; // well below the crossover (120 Hz by default)

// left = mid + side: a 1 kHz mid and a side at bypassSideFrequency.
juce::AudioBuffer<float> lowSideTestSignal (int numSamples)
{
    return midSideSines (numSamples, bypassTestRate, 0.3, 1000.0, 0.5, bypassSideFrequency);
}

// How much the side's component below the crossover loses through the
// plug-in, in dB, once the start-up fade is over: processing from rest as a
// host does after it resumed the plug-in.
double sideCutDb (Vst2MiniHost& host)
{
    host.suspend();
    host.resume();
    const auto input = lowSideTestSignal (Expected::defaultSignalLength (bypassTestRate));
    const auto output = host.process (input);
    const int latency = host.getInitialDelay();
    const int start = Expected::startUpLength (bypassTestRate);
    const int count = input.getNumSamples() - start;
    const double in = Expected::sideAmplitude (input, start - latency, count, bypassSideFrequency, bypassTestRate);
    const double out = Expected::sideAmplitude (output, start, count, bypassSideFrequency, bypassTestRate);
    return 20.0 * std::log10 (in / std::max (out, 1.0e-12));
}
} // namespace

// The host's bypass switch (effSetBypass) is the Bypass parameter: the host's
// text of it and the audio follow the switch both ways, as they do for the
// parameter itself.
TEST (Vst2InterfaceNumbers, TheHostsBypassSwitchBypassesAndTheBypassTextSaysSo)
{
    auto host = loadVst2Hearing();
    ASSERT_NE (host, nullptr);
    ASSERT_EQ (host->getParameterName (Expected::bypass), "Bypass");
    EXPECT_EQ (host->canDo ("bypass"), 1) << "the plug-in claims the host's bypass";
    host->setSampleRate (bypassTestRate);
    host->resume();

    const double processedCut = sideCutDb (*host);
    EXPECT_EQ (host->getParameterDisplay (Expected::bypass), "Off");
    EXPECT_GT (processedCut, 20.0) << "the side below the crossover is cut while not bypassed";

    struct Step
    {
        int switchTo;
        const char* text;
        float value;
        bool bypassed;
    };

    for (const auto& step : { Step { 1, "On", 1.0f, true }, Step { 0, "Off", 0.0f, false }, Step { 1, "On", 1.0f, true },
                              Step { 0, "Off", 0.0f, false } })
    {
        SCOPED_TRACE ("effSetBypass (" + std::to_string (step.switchTo) + ")");
        EXPECT_NE (host->dispatch (Numbers::effSetBypass, 0, step.switchTo), 0) << "the plug-in took the switch";
        EXPECT_EQ (host->getParameterDisplay (Expected::bypass), step.text);
        EXPECT_EQ (host->getParameter (Expected::bypass), step.value);

        const double cut = sideCutDb (*host);

        if (step.bypassed)
            EXPECT_NEAR (cut, 0.0, 0.05) << "the side goes through untouched when bypassed";
        else
            EXPECT_NEAR (cut, processedCut, 0.1) << "the side is cut as before once the bypass is off";
    }

    ::testing::Test::RecordProperty ("side cut at 30 Hz in dB", juce::String (processedCut, 1).toStdString());
}

// A switch to linear phase changes the latency: the host hears of it through
// audioMasterIOChanged, by then the plug-in reports the new latency
// (initialDelay), and the plug-in calls nothing its host does not know. The
// same on the way back, whether the host keeps the audio running or suspends
// and resumes the plug-in around the change.
class Vst2LatencyNotice : public ::testing::TestWithParam<double>
{
};

TEST_P (Vst2LatencyNotice, ASwitchOfThePhaseReachesTheHostAsIOChanged)
{
    const double rate = GetParam();
    Vst2HostCallLog log;
    auto host = loadVst2Hearing (log.handler());
    ASSERT_NE (host, nullptr);
    log.watch (*host);
    ASSERT_EQ (host->getParameterName (Expected::phase), "Phase");

    host->setSampleRate (rate);
    host->setBlockSize (512);
    host->resume();
    ASSERT_EQ (host->getInitialDelay(), 0);

    juce::AudioBuffer<float> block (2, 512);
    block.clear();

    // Plays blocks as a host does until the plug-in tells of a new latency;
    // the notices it sent, or none when it never did.
    const auto notices = [&] (bool keepPlaying) {
        std::vector<Vst2HostCallLog::Call> seen;
        const auto giveUp = std::chrono::steady_clock::now() + WaitLimits::hang();

        while (std::chrono::steady_clock::now() < giveUp)
        {
            if (keepPlaying)
                (void) host->process (block);

            bool unknown = false;

            for (const auto& call : log.take())
            {
                if (call.opcode < 0 || call.opcode > Numbers::lastHostOpcode)
                {
                    ADD_FAILURE() << "the plug-in made a call the host does not know: opcode " << call.opcode;
                    unknown = true;
                }

                if (call.opcode == Numbers::audioMasterIOChanged)
                    seen.push_back (call);
            }

            if (! seen.empty() || unknown)
                return seen;

            std::this_thread::sleep_for (std::chrono::milliseconds (5));
        }

        return seen;
    };

    const int linear = Expected::linearPhaseLatency (rate);
    const struct
    {
        const char* what;
        float phase;
        bool suspendAround;
        int latency;
    } steps[] = {
        { "to linear phase while playing", 1.0f, false, linear },
        { "back to minimum phase while playing", 0.0f, false, 0 },
        { "to linear phase while suspended", 1.0f, true, linear },
        { "back to minimum phase while suspended", 0.0f, true, 0 },
    };

    for (const auto& step : steps)
    {
        SCOPED_TRACE (std::string (step.what) + " at " + std::to_string ((int) rate) + " Hz");
        (void) host->process (block);
        (void) log.take();

        if (step.suspendAround)
            host->suspend();

        host->setParameter (Expected::phase, step.phase);

        if (step.suspendAround)
            host->resume();

        const auto told = notices (true);
        ASSERT_FALSE (told.empty()) << "no audioMasterIOChanged (" << Numbers::audioMasterIOChanged << ")";

        for (const auto& notice : told)
            EXPECT_EQ (notice.initialDelay, step.latency) << "the latency the plug-in reported with the notice";

        EXPECT_EQ (host->getInitialDelay(), step.latency);
    }
}

INSTANTIATE_TEST_SUITE_P (Rates, Vst2LatencyNotice, ::testing::Values (44100.0, 48000.0),
                          [] (const ::testing::TestParamInfo<double>& paramInfo) {
                              return std::to_string ((int) paramInfo.param) + "Hz";
                          });

// What else a host reads: the tail, whether the editor wants the keys, the
// MIDI channels, and the pins: every input and output active and laid out as
// stereo speakers, the left of each pair marking it.
TEST (Vst2InterfaceNumbers, AnswersWhatAHostAsks)
{
    auto host = loadVst2Hearing();
    ASSERT_NE (host, nullptr);

    // While suspended, as hosts offer layouts: a 5.1 one (the hosts' number
    // for it) is refused, the plug-in being stereo.
    EXPECT_FALSE (host->setSpeakerArrangement (Numbers::kSpeakerArr51, 6, Numbers::kSpeakerArr51, 6));
    EXPECT_TRUE (host->setSpeakerArrangement (kSpeakerArrStereo, 2, kSpeakerArrStereo, 2));

    host->setSampleRate (48000.0);
    host->setParameter (Expected::phase, 1.0f);
    host->resume();

    EXPECT_EQ (host->dispatch (Numbers::effGetTailSize), Expected::linearPhaseLatency (48000.0));
    EXPECT_EQ (host->dispatch (Numbers::effKeysRequired), 1) << "the editor takes the keyboard";
    EXPECT_EQ (host->dispatch (Numbers::effGetNumMidiInputChannels), 0);
    EXPECT_EQ (host->dispatch (Numbers::effGetNumMidiOutputChannels), 0);

    const int active = Numbers::kVstPinIsActive | Numbers::kVstPinUseSpeaker;

    for (const int opcode : { (int) effGetInputProperties, (int) effGetOutputProperties })
    {
        for (int pin = 0; pin < 2; ++pin)
        {
            SCOPED_TRACE ((opcode == effGetInputProperties ? "input " : "output ") + std::to_string (pin));
            Numbers::PinProperties properties {};
            properties.flags = -1;
            ASSERT_EQ (host->dispatch (opcode, pin, 0, &properties), 1);
            EXPECT_EQ (properties.flags, pin == 0 ? active | Numbers::kVstPinIsStereo : active);
            EXPECT_EQ (properties.arrangementType, kSpeakerArrStereo);
        }

        Numbers::PinProperties beyond {};
        EXPECT_EQ (host->dispatch (opcode, 2, 0, &beyond), 0) << "a third pin";
    }

}

// With the editor open, the host's thread is the plug-in's message thread:
// a program picked in the editor reaches the host as
// audioMasterUpdateDisplay, a click on "Lin" as audioMasterIOChanged with
// the new latency reported, and the plug-in calls nothing its host does not
// know. On a virtual X server of its own, with real input.
TEST (Vst2InterfaceNumbers, WhatTheUserDoesInTheEditorReachesTheHost)
{
    if (OwnXServer::ranThisTestThere())
        return;

    ScreenUser user;
    ASSERT_TRUE (user.isReady()) << "no XTest on the X server";
    Vst2HostCallLog log;
    Vst2EditorWindow hosted;
    std::string error;
    ASSERT_TRUE (hosted.open (error, log.handler())) << error;
    log.watch (hosted.getHost());
    ASSERT_TRUE (hosted.waitUntilDrawn()) << "the editor never drew itself";
    hosted.run (500);
    (void) log.take();

    // The calls of that opcode the plug-in made by the time it made one.
    const auto waitFor = [&] (int opcode) {
        std::vector<Vst2HostCallLog::Call> seen;
        hosted.runUntil ([&] {
            for (const auto& call : log.take())
            {
                EXPECT_GE (call.opcode, 0) << "a call the host does not know";
                EXPECT_LE (call.opcode, Numbers::lastHostOpcode) << "a call the host does not know";

                if (call.opcode == opcode)
                    seen.push_back (call);
            }

            return ! seen.empty();
        });
        return seen;
    };

    const auto editor = hosted.editorArea();
    const auto toolbar = ToolbarLayout::compute (editor.getWidth(), 1.0f);
    user.click (editor.getPosition() + toolbar.nextPreset.getCentre());
    EXPECT_FALSE (waitFor (Numbers::audioMasterUpdateDisplay).empty())
        << "no audioMasterUpdateDisplay (" << Numbers::audioMasterUpdateDisplay << ") for the program picked";
    EXPECT_EQ (hosted.getHost().getProgram(), 1);
    EXPECT_EQ (hosted.getHost().getInitialDelay(), 0) << "\"" << Expected::programName (1) << "\" is minimum phase";

    const auto product = ProductLayout::compute (
        { editor.getWidth(), editor.getHeight(), 1.0f, ProductLayout::toolbarHeightFor (1.0f), toolbar.help.getX() });
    user.click (editor.getPosition() + product.display.getPosition() + product.linPhaseButton.getCentre());
    const auto told = waitFor (Numbers::audioMasterIOChanged);
    ASSERT_FALSE (told.empty()) << "no audioMasterIOChanged (" << Numbers::audioMasterIOChanged << ") for \"Lin\"";

    for (const auto& notice : told)
        EXPECT_EQ (notice.initialDelay, Expected::linearPhaseLatency (48000.0));
}
