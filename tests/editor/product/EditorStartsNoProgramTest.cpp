#include "core/settings/GlobalSettings.h"
#include "plugin/KvlHalyardAudioProcessor.h"
#include "tests/common/MessagePump.h"
#include "tests/common/OwnXServer.h"
#include "tests/common/TestDataFolder.h"
#include "tests/common/XServerAtoms.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>
#include <pthread.h>

#include <atomic>
#include <memory>
#include <vector>

// Xlib last: its macros (None, Bool) would break the headers above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

// The editor's first open in a host starts no program: the framework asks
// the desktop's theme and each display's scale where no XSETTINGS manager
// answers, and JUCE 7.0.5 forked the host for gsettings (and dconf) to ask,
// with the host's descriptors and fork handlers, leaving a zombie of the
// host whenever the program took longer than 200 ms.

namespace
{
// The desktop as a window manager leaves it without a settings daemon: the
// work area named on the root window (so the framework finds each display
// through RandR and asks its scale) and no XSETTINGS manager (so nothing
// answers the theme or the scale before a program would be asked). A client
// of the test's own, gone when this is.
class DesktopWithoutSettingsManager
{
public:
    DesktopWithoutSettingsManager() : display (XOpenDisplay (nullptr))
    {
        if (display == nullptr)
            return;

        const long workArea[] = { 0, 0, DisplayWidth (display, 0), DisplayHeight (display, 0) };
        XChangeProperty (display, DefaultRootWindow (display), XInternAtom (display, "_NET_WORKAREA", False),
                         XA_CARDINAL, 32, PropModeReplace, reinterpret_cast<const unsigned char*> (workArea), 4);
        XSync (display, False);
    }

    ~DesktopWithoutSettingsManager()
    {
        if (display != nullptr)
            XCloseDisplay (display);
    }

    DesktopWithoutSettingsManager (const DesktopWithoutSettingsManager&) = delete;
    DesktopWithoutSettingsManager& operator= (const DesktopWithoutSettingsManager&) = delete;

    [[nodiscard]] bool isConnected() const { return display != nullptr; }

    [[nodiscard]] bool hasSettingsManager() const
    {
        return XGetSelectionOwner (display, XInternAtom (display, "_XSETTINGS_S0", False)) != 0;
    }

private:
    Display* display = nullptr;
};

// Every process this one starts, as the C library and the kernel see them:
// the forks that ran the process's fork handlers (the C library's fork,
// which a host's libraries hook), the children there now (running, or
// zombies nobody waited for), and the minor page faults of the children
// waited for since, which the kernel adds up for their parent (any program
// that ran has some).
class ProcessStarts
{
public:
    ProcessStarts()
    {
        static const bool registered = pthread_atfork ([] { forks.fetch_add (1); }, nullptr, nullptr) == 0;
        isRecording = registered;
        forksBefore = forks.load();
        faultsBefore = waitedForChildrensFaults();
    }

    [[nodiscard]] bool isReady() const { return isRecording && faultsBefore >= 0; }

    [[nodiscard]] int forksSince() const { return forks.load() - forksBefore; }

    [[nodiscard]] long long faultsOfChildrenWaitedForSince() const
    {
        return waitedForChildrensFaults() - faultsBefore;
    }

    // The ids of this process's children now, of every thread's.
    [[nodiscard]] static std::vector<int> childrenNow()
    {
        std::vector<int> children;

        for (const auto& task : juce::File ("/proc/self/task").findChildFiles (juce::File::findDirectories, false))
            for (const auto& id : juce::StringArray::fromTokens (task.getChildFile ("children").loadFileAsString(), true))
                if (id.isNotEmpty())
                    children.push_back (id.getIntValue());

        return children;
    }

private:
    // cminflt of /proc/self/stat, the 11th field; -1 when it cannot be read.
    static long long waitedForChildrensFaults()
    {
        const auto stat = juce::File ("/proc/self/stat").loadFileAsString();
        const auto fields = juce::StringArray::fromTokens (stat.fromLastOccurrenceOf (")", false, false), true);
        // The fields after the name start with the 3rd (the state).
        constexpr int index = 11 - 3 + 1;
        return fields.size() > index ? fields[index].getLargeIntValue() : -1;
    }

    static inline std::atomic<int> forks { 0 };
    bool isRecording = false;
    int forksBefore = 0;
    long long faultsBefore = 0;
};
} // namespace

TEST (EditorFirstOpen, StartsNoProgram)
{
    if (OwnXServer::ranThisTestThere())
        return;

    // What JUCE 7.0.5 ran, by that path: without it the test could not
    // tell. The suite's set-up installs it (libglib2.0-bin).
    ASSERT_TRUE (juce::File ("/usr/bin/gsettings").existsAsFile()) << "no /usr/bin/gsettings: install libglib2.0-bin";

    TestDataFolder::makeFresh();
    GlobalSettings::release();
    DesktopWithoutSettingsManager desktop;
    ASSERT_TRUE (desktop.isConnected());
    ASSERT_FALSE (desktop.hasSettingsManager()) << "an XSETTINGS manager on the test's own server";

    ProcessStarts starts;
    ASSERT_TRUE (starts.isReady());
    ASSERT_EQ (ProcessStarts::childrenNow(), std::vector<int>()) << "children before the editor opened";

    // As a host opens it: the processor's own editor on the desktop.
    auto processor = std::make_unique<KvlHalyardAudioProcessor>();
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor->createEditor());
    ASSERT_NE (editor, nullptr);
    editor->setTopLeftPosition (60, 60);
    editor->addToDesktop (0);
    editor->setVisible (true);
    ASSERT_TRUE (MessagePump::runUntil ([&] { return editor->isShowing(); }));
    syncJucesXConnection();
    MessagePump::flush();

    // The framework found the display through RandR, where it asks each
    // display's scale (only there does it know the display's refresh rate).
    const auto* primary = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
    ASSERT_NE (primary, nullptr);
    EXPECT_TRUE (primary->verticalFrequencyHz.has_value()) << "the display was not found through RandR";
    EXPECT_FALSE (juce::Desktop::getInstance().isDarkModeActive());

    EXPECT_EQ (starts.forksSince(), 0) << "forks that ran the host's fork handlers";
    EXPECT_EQ (ProcessStarts::childrenNow(), std::vector<int>()) << "children running, or zombies of the host";
    EXPECT_EQ (starts.faultsOfChildrenWaitedForSince(), 0) << "children that ran and were waited for";

    editor.reset();
    processor.reset();
    GlobalSettings::release();
    MessagePump::run (20);
}
