#include "tests/common/MessagePump.h"
#include "tests/common/OwnXServer.h"
#include "tests/common/TestDisplay.h"
#include "tests/common/WaitLimits.h"
#include "tests/host/Vst2MiniHost.h"
#include "tests/host/Vst3TestHost.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <ostream>

// Which X server the test programs reach, and what becomes of one whose
// server goes away: each case runs this program again in a child process,
// with the environment a caller or the suite would give it.

namespace
{
constexpr const char* displayReportVariable = "BRACKWATER_TEST_DISPLAY_REPORT";
constexpr const char* readyVariable = "BRACKWATER_TEST_DISPLAY_READY";

std::string runningTestName()
{
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    return std::string (info->test_suite_name()) + "." + info->name();
}

const char* childSetting (const char* variable)
{
    const char* value = std::getenv (variable);
    return value != nullptr && *value != '\0' ? value : nullptr;
}

// Waits for a file the child writes, or for the child's end; true when the
// file is there.
bool waitForFileOfChild (const juce::File& file, TestInChild::Child& child)
{
    const auto end = std::chrono::steady_clock::now() + WaitLimits::hang (std::chrono::seconds (300));

    while (! file.existsAsFile() && ! child.poll().has_value() && std::chrono::steady_clock::now() < end)
        juce::Thread::sleep (20);

    return file.existsAsFile();
}

//==============================================================================
enum class CallerDisplay
{
    none,         // no DISPLAY at all, where JUCE falls back to ":0"
    otherServer,  // DISPLAY names a live server the suite did not start for the program
};

struct DisplayCase
{
    const char* name;
    CallerDisplay caller;
    // Whether BRACKWATER_DISPLAY_FILE names the file of a server of the suite,
    // a file that holds no display, or is not set.
    enum class File { none, suitesServer, empty } file;
};

void PrintTo (const DisplayCase& c, std::ostream* out)
{
    *out << c.name;
}

class TestProgramDisplay : public ::testing::TestWithParam<DisplayCase>
{
};

// A test program reaches the X server the suite started for it, and no other:
// neither the one its caller's DISPLAY names nor ":0"; a display file with no
// server's number in it ends the program before any test runs.
TEST_P (TestProgramDisplay, OnlyTheServerTheSuiteStartedForIt)
{
    if (const char* report = childSetting (displayReportVariable))
    {
        // The child: what its main() made of the environment.
        const char* display = std::getenv ("DISPLAY");
        const auto text = juce::String (TestDisplay::reachesAServer() ? "reached " : "none ") + (display != nullptr ? display : "");
        ASSERT_TRUE (juce::File (report).replaceWithText (text));
        return;
    }

    const auto& c = GetParam();
    const OwnXServer::Server callers;
    const OwnXServer::Server suites;
    ASSERT_TRUE (callers.isRunning() && suites.isRunning()) << "no virtual X server could be started";

    const auto report = juce::File::createTempFile ("display-report");
    const auto emptyFile = juce::File::createTempFile ("no-display");
    ASSERT_TRUE (emptyFile.create());
    TestInChild::Environment environment { { std::string (displayReportVariable) + "=" + report.getFullPathName().toStdString() },
                                           { "BRACKWATER_DISPLAY_FILE=" } };

    if (c.caller == CallerDisplay::otherServer)
        environment.set.push_back ("DISPLAY=" + callers.displayName());
    else
        environment.drop.push_back ("DISPLAY=");

    if (c.file == DisplayCase::File::suitesServer)
        environment.set.push_back ("BRACKWATER_DISPLAY_FILE=" + suites.displayFile());
    else if (c.file == DisplayCase::File::empty)
        environment.set.push_back ("BRACKWATER_DISPLAY_FILE=" + emptyFile.getFullPathName().toStdString());

    const int status = TestInChild::run (runningTestName(), environment, 300, { "--gtest_brief=1" });

    if (c.file == DisplayCase::File::empty)
    {
        EXPECT_EQ (status, 1) << OwnXServer::describe (status);
        EXPECT_FALSE (report.exists()) << "a test ran without the suite's X server";
    }
    else
    {
        EXPECT_EQ (status, 0) << OwnXServer::describe (status);
        const auto expected = c.file == DisplayCase::File::suitesServer ? "reached " + suites.displayName()
                                                                        : std::string ("none ") + TestDisplay::noDisplay;
        EXPECT_EQ (report.loadFileAsString().toStdString(), expected);
    }

    report.deleteFile();
    emptyFile.deleteFile();
}

INSTANTIATE_TEST_SUITE_P (
    Callers, TestProgramDisplay,
    ::testing::Values (DisplayCase { "NoDisplayAtAll", CallerDisplay::none, DisplayCase::File::none },
                       DisplayCase { "TheCallersDisplay", CallerDisplay::otherServer, DisplayCase::File::none },
                       DisplayCase { "TheSuitesServerBesideTheCallersDisplay", CallerDisplay::otherServer,
                                     DisplayCase::File::suitesServer },
                       DisplayCase { "ADisplayFileWithoutADisplay", CallerDisplay::otherServer, DisplayCase::File::empty }),
    [] (const auto& paramInfo) { return std::string (paramInfo.param.name); });

//==============================================================================
// What holds the connection to the X server when it goes away: a window of
// the test program's own JUCE, or a plug-in's editor in a host window (the
// plug-in's JUCE copy with its own connection and message thread).
enum class Holder
{
    ownWindow,
    vst3Editor,
    vst2Editor
};

struct LossCase
{
    const char* name;
    Holder holder;
};

void PrintTo (const LossCase& c, std::ostream* out)
{
    *out << c.name;
}

class XServerLoss : public ::testing::TestWithParam<LossCase>
{
};

constexpr double lossSampleRate = 48000.0;
constexpr int lossBlockSize = 512;

// The child's side: opens what holds the connection, says it is ready, and
// waits for the loss, which must end the process. Left running, it reports
// and ends itself, never reaching a teardown whose X calls would end it
// with the status the parent waits for.
void holdTheConnectionUntilTheServerGoes (Holder holder, const juce::File& ready)
{
    juce::Component hostWindow;
    hostWindow.setOpaque (true);
    hostWindow.setBounds (40, 40, 1400, 950);
    std::unique_ptr<Vst3TestHost> vst3Host;
    std::unique_ptr<juce::AudioPluginInstance> vst3Instance;
    std::unique_ptr<juce::AudioProcessorEditor> vst3Editor;
    std::unique_ptr<Vst2MiniHost> vst2Host;

    if (holder == Holder::vst3Editor)
    {
        vst3Host = std::make_unique<Vst3TestHost> (Vst3TestHost::bundleOfBinary (juce::File (BRACKWATER_VST3_BINARY)));
        ASSERT_FALSE (vst3Host->getDescriptions().isEmpty());
        juce::String error;
        vst3Instance = vst3Host->createInstance (vst3Host->getDescriptions()[0]->name, lossSampleRate, lossBlockSize, error);
        ASSERT_NE (vst3Instance, nullptr) << error;
        vst3Instance->prepareToPlay (lossSampleRate, lossBlockSize);
        vst3Editor.reset (vst3Instance->createEditorIfNeeded());
        ASSERT_NE (vst3Editor, nullptr);
        hostWindow.setSize (vst3Editor->getWidth(), vst3Editor->getHeight());
        hostWindow.addAndMakeVisible (*vst3Editor);
    }

    hostWindow.addToDesktop (0);
    hostWindow.setVisible (true);

    if (holder == Holder::vst2Editor)
    {
        std::string error;
        vst2Host = Vst2MiniHost::load (BRACKWATER_VST2_PATH, error);
        ASSERT_NE (vst2Host, nullptr) << error;
        vst2Host->setSampleRate (lossSampleRate);
        vst2Host->setBlockSize (lossBlockSize);
        vst2Host->resume();
        ASSERT_NE (vst2Host->dispatch (effEditOpen, 0, 0, hostWindow.getWindowHandle()), 0);
    }

    // As a host waits: its message loop, and a VST2 editor's idle step.
    const auto wait = [&]
    {
        MessagePump::run (5);

        if (vst2Host != nullptr)
            vst2Host->dispatch (effEditIdle);
    };

    ASSERT_TRUE (MessagePump::runUntil ([&] { return hostWindow.isShowing(); }, 0, wait));
    ASSERT_TRUE (ready.create());
    // Four times as long as the parent waits once it stopped the server.
    MessagePump::runUntil ([] { return false; }, 120000, wait);
    std::fprintf (stderr, "the X server went away and this process went on\n");
    std::_Exit (1);
}

// A test program whose X server goes away (shut down or crashed under it) ends
// at once with the status that says so, whatever holds the connection and on
// whatever thread the loss is met: it neither hangs (Xlib's own exit() can
// deadlock with a sanitized build's leak check) nor goes on.
TEST_P (XServerLoss, EndsTheTestProgramAtOnceWithAFailure)
{
    if (const char* ready = childSetting (readyVariable))
    {
        holdTheConnectionUntilTheServerGoes (GetParam().holder, juce::File (ready));
        return;
    }

    OwnXServer::Server server;
    ASSERT_TRUE (server.isRunning()) << "no virtual X server could be started";
    const auto ready = juce::File::createTempFile ("xserver-loss-ready");
    auto environment = server.childEnvironment();
    environment.set.push_back (std::string (readyVariable) + "=" + ready.getFullPathName().toStdString());
    auto child = TestInChild::start (runningTestName(), environment, { "--gtest_brief=1" });
    ASSERT_TRUE (child.has_value()) << "no child process could be started";

    const bool wasReady = waitForFileOfChild (ready, *child);
    ready.deleteFile();
    ASSERT_TRUE (wasReady) << "the child never got its window up: "
                           << OwnXServer::describe (child->poll().value_or (-2));
    ASSERT_FALSE (child->poll().has_value()) << "the child ended before its server did";

    server.stop();
    const int status = child->waitForEnd (30);
    EXPECT_EQ (status, TestDisplay::serverGoneStatus) << OwnXServer::describe (status);
}

INSTANTIATE_TEST_SUITE_P (Holders, XServerLoss,
                          ::testing::Values (LossCase { "TheTestProgramsOwnWindow", Holder::ownWindow },
                                             LossCase { "AHostedVst3Editor", Holder::vst3Editor },
                                             LossCase { "AHostedVst2Editor", Holder::vst2Editor }),
                          [] (const auto& paramInfo) { return std::string (paramInfo.param.name); });
} // namespace
