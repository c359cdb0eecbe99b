// A host may end its process while an editor of the plug-in is open and the
// instance still lives: it returns from main or calls exit, and neither
// closes the editor nor deletes the instance first. The plug-in's library is
// never unmapped (a host's dlclose leaves it loaded), so its static
// destruction runs inside that exit while the editor's threads are still at
// work: the OpenGL display's render thread building its shader programs right
// after the editor opened, or drawing its frames while audio plays. The
// process must end with the host's own status, 0, in every run.
//
// Each case is a child process that hosts the built plug-in on an X server of
// its own and ends so; three of them run side by side.

#include "tests/common/MessagePump.h"
#include "tests/common/OwnXServer.h"
#include "tests/host/HostedDeliverable.h"
#include "tests/host/MidSideSines.h"
#include "tests/host/Vst2EditorWindow.h"
#include "tests/host/Vst3TestHost.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace
{
enum class HostEnd
{
    returnFromMain,
    callExit
};

enum class EditorMoment
{
    // The host ends as soon as the plug-in's OpenGL render thread runs: it
    // makes the display's context and builds its shader programs meanwhile.
    justOpened,
    // The display presented frames while the host played audio, and goes on
    // drawing the analyser's fall when the host ends.
    drawing
};

struct ExitCase
{
    const char* name;
    HostedDeliverable::Format format;
    HostEnd end;
    EditorMoment moment;
};

[[maybe_unused]] void PrintTo (const ExitCase& c, std::ostream* out)
{
    *out << c.name;
}

constexpr double exitSampleRate = 48000.0;
constexpr int exitBlockSize = 512;
// Frames the display presents before a drawing editor's host ends.
constexpr long long framesBeforeTheEnd = 4;

// The plug-in's render thread (JUCE's "OpenGL Renderer"; the host draws no
// OpenGL of its own): its id, once it runs.
std::optional<int> renderThread()
{
    for (const auto& task : juce::File ("/proc/self/task").findChildFiles (juce::File::findDirectories, false))
        if (task.getChildFile ("comm").loadFileAsString().trim() == "OpenGL Renderer")
            return task.getFileName().getIntValue();

    return std::nullopt;
}

// The writes a thread has made: the render thread writes only to present a
// frame on its X connection.
long long writesOf (int thread)
{
    std::ifstream io ("/proc/self/task/" + std::to_string (thread) + "/io");
    std::string key;
    long long value = 0;

    while (io >> key >> value)
        if (key == "syscw:")
            return value;

    return 0;
}

// Everything the host has of the plug-in when it ends. Never destroyed: the
// host ends with it all alive, reachable from here for the leak check.
struct Vst3Kept
{
    std::unique_ptr<Vst3TestHost> host;
    std::unique_ptr<juce::AudioPluginInstance> instance;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
    juce::Component window;
};

Vst3Kept* vst3Kept = nullptr;
Vst2EditorWindow* vst2Kept = nullptr;
// The host's windows: its framework's shutdown, when it leaves main, forgets
// them (it keeps them only in its desktop's list), though it ends with them on
// the screen.
std::vector<juce::ComponentPeer*>* keptWindows = nullptr;

// One block of audio through the plug-in, on the host's thread between its
// waits: no audio thread of the host's runs when it ends.
void playABlock (HostedDeliverable::Format format)
{
    static const auto block = midSideSines (exitBlockSize, exitSampleRate, 0.5, 220.0, 0.25, 60.0);

    if (format == HostedDeliverable::Format::vst3)
    {
        auto buffer = block;
        juce::MidiBuffer midi;
        vst3Kept->instance->processBlock (buffer, midi);
    }
    else
    {
        (void) vst2Kept->getHost().process (block);
    }
}

// The host's waiting while the editor is open: its message loop, and the
// VST2 editor's idle call.
void hostWaits (HostedDeliverable::Format format)
{
    if (format == HostedDeliverable::Format::vst3)
        MessagePump::run (10);
    else
        vst2Kept->run (10);
}

void openTheEditor (HostedDeliverable::Format format)
{
    if (format == HostedDeliverable::Format::vst3)
    {
        vst3Kept = new Vst3Kept();
        vst3Kept->host = std::make_unique<Vst3TestHost> (Vst3TestHost::bundleOfBinary (juce::File (BRACKWATER_VST3_BINARY)));
        ASSERT_FALSE (vst3Kept->host->getDescriptions().isEmpty());
        juce::String error;
        vst3Kept->instance = vst3Kept->host->createInstance (vst3Kept->host->getDescriptions()[0]->name, exitSampleRate,
                                                             exitBlockSize, error);
        ASSERT_NE (vst3Kept->instance, nullptr) << error;
        vst3Kept->instance->prepareToPlay (exitSampleRate, exitBlockSize);
        vst3Kept->editor.reset (vst3Kept->instance->createEditorIfNeeded());
        ASSERT_NE (vst3Kept->editor, nullptr);
        auto& window = vst3Kept->window;
        window.setOpaque (true);
        window.setBounds (60, 60, vst3Kept->editor->getWidth(), vst3Kept->editor->getHeight());
        window.addAndMakeVisible (*vst3Kept->editor);
        window.addToDesktop (0);
        window.setVisible (true);
    }
    else
    {
        vst2Kept = new Vst2EditorWindow();
        std::string error;
        ASSERT_TRUE (vst2Kept->open (error)) << error;
    }
}

// The host's side of a case, up to its end.
void hostUntilItEnds (const ExitCase& c)
{
    openTheEditor (c.format);

    if (::testing::Test::HasFatalFailure())
        return;

    std::optional<int> renderer;
    ASSERT_TRUE (MessagePump::runUntil ([&] { return (renderer = renderThread()).has_value(); }, 0,
                                        [&] { hostWaits (c.format); }))
        << "the editor's display never started drawing";

    if (c.moment == EditorMoment::drawing)
    {
        const auto before = writesOf (*renderer);
        ASSERT_TRUE (MessagePump::runUntil ([&] { return writesOf (*renderer) >= before + framesBeforeTheEnd; }, 0,
                                            [&] {
                                                playABlock (c.format);
                                                hostWaits (c.format);
                                            }))
            << "the editor's display presented no frames";
        playABlock (c.format);
    }

    keptWindows = new std::vector<juce::ComponentPeer*>();

    for (int i = 0; i < juce::ComponentPeer::getNumPeers(); ++i)
        keptWindows->push_back (juce::ComponentPeer::getPeer (i));

    if (c.end == HostEnd::callExit)
        std::exit (0);

    // Else the test returns, the test program's main after it, with the host's
    // framework shut down as a JUCE host leaves main.
}

class ExitWithEditorOpen : public ::testing::TestWithParam<ExitCase>
{
};

TEST_P (ExitWithEditorOpen, EndsWithTheHostsStatus)
{
    if (OwnXServer::isThisProcessOnIt())
    {
        hostUntilItEnds (GetParam());
        return;
    }

    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    const auto name = std::string (info->test_suite_name()) + "." + info->name();

    // The three runs at once, each with its own server: a sanitized build's
    // child takes long to start and to draw.
    std::vector<std::unique_ptr<OwnXServer::Server>> servers;
    std::vector<std::optional<TestInChild::Child>> children;

    for (int run = 0; run < 3; ++run)
    {
        servers.push_back (std::make_unique<OwnXServer::Server>());
        ASSERT_TRUE (servers.back()->isRunning()) << "no virtual X server could be started";
        children.push_back (TestInChild::start (name, servers.back()->childEnvironment(), { "--gtest_brief=1" }));
        ASSERT_TRUE (children.back().has_value()) << "no child process could be started";
    }

    for (size_t run = 0; run < children.size(); ++run)
    {
        const int status = children[run]->waitForEnd (600);
        EXPECT_EQ (status, 0) << "run " << run + 1 << " of 3: " << OwnXServer::describe (status);
    }
}

const ExitCase exitCases[] = {
    { "Vst3ReturnsFromMainRightAfterTheEditorOpened", HostedDeliverable::Format::vst3, HostEnd::returnFromMain, EditorMoment::justOpened },
    { "Vst3CallsExitRightAfterTheEditorOpened", HostedDeliverable::Format::vst3, HostEnd::callExit, EditorMoment::justOpened },
    { "Vst3ReturnsFromMainWhileTheEditorDraws", HostedDeliverable::Format::vst3, HostEnd::returnFromMain, EditorMoment::drawing },
    { "Vst3CallsExitWhileTheEditorDraws", HostedDeliverable::Format::vst3, HostEnd::callExit, EditorMoment::drawing },
    { "Vst2ReturnsFromMainRightAfterTheEditorOpened", HostedDeliverable::Format::vst2, HostEnd::returnFromMain, EditorMoment::justOpened },
    { "Vst2CallsExitRightAfterTheEditorOpened", HostedDeliverable::Format::vst2, HostEnd::callExit, EditorMoment::justOpened },
    { "Vst2ReturnsFromMainWhileTheEditorDraws", HostedDeliverable::Format::vst2, HostEnd::returnFromMain, EditorMoment::drawing },
    { "Vst2CallsExitWhileTheEditorDraws", HostedDeliverable::Format::vst2, HostEnd::callExit, EditorMoment::drawing },
};
} // namespace

INSTANTIATE_TEST_SUITE_P (HostEnds, ExitWithEditorOpen, ::testing::ValuesIn (exitCases),
                          [] (const ::testing::TestParamInfo<ExitCase>& paramInfo) { return std::string (paramInfo.param.name); });
