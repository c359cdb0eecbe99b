#include "editor/product/ForegroundWindow.h"
#include "tests/common/OwnXServer.h"
#include "tests/common/XServerAtoms.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>
#include <unistd.h>

// Xlib last: its macros (None, Bool) would break the headers above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

// Which process owns the foreground window, as the desktop tells it.

TEST (ForegroundWindow, ClassifiesTheActiveWindowByItsProcess)
{
    struct Case
    {
        unsigned long active;
        long windowPid, ownPid;
        ForegroundOwner owner;
    };

    for (const auto& c : { Case { 0, 0, 42, ForegroundOwner::none }, Case { 0, 42, 42, ForegroundOwner::none },
                           Case { 0x400001, 42, 42, ForegroundOwner::thisProcess },
                           Case { 0x400001, 43, 42, ForegroundOwner::otherProcess },
                           Case { 0x400001, 0, 42, ForegroundOwner::otherProcess } })
        EXPECT_EQ (classifyForegroundWindow (c.active, c.windowPid, c.ownPid), c.owner) << c.active << " " << c.windowPid;
}

namespace
{
// A client of the test's own that plays the window manager's part: it names
// an active window on the root window, as a window manager keeps it.
class PretendWindowManager
{
public:
    PretendWindowManager() : display (XOpenDisplay (nullptr)) {}

    ~PretendWindowManager()
    {
        if (display == nullptr)
            return;

        clearActiveWindow();
        for (auto w : windows)
            XDestroyWindow (display, w);
        XCloseDisplay (display);
    }

    bool isConnected() const { return display != nullptr; }

    // A window that was there and is gone.
    Window goneWindow()
    {
        const auto w = XCreateSimpleWindow (display, DefaultRootWindow (display), 0, 0, 10, 10, 0, 0, 0);
        XDestroyWindow (display, w);
        XSync (display, False);
        return w;
    }

    [[nodiscard]] const void* connection() const noexcept { return display; }

    // A window labelled with a process id (none when pid is 0).
    Window makeWindow (long pid)
    {
        const auto w = XCreateSimpleWindow (display, DefaultRootWindow (display), 0, 0, 10, 10, 0, 0, 0);
        windows.push_back (w);

        if (pid != 0)
        {
            const unsigned long value = (unsigned long) pid;
            XChangeProperty (display, w, XInternAtom (display, "_NET_WM_PID", False), XA_CARDINAL, 32,
                             PropModeReplace, reinterpret_cast<const unsigned char*> (&value), 1);
        }

        XSync (display, False);
        return w;
    }

    void setActiveWindow (Window w)
    {
        const unsigned long value = w;
        XChangeProperty (display, DefaultRootWindow (display), XInternAtom (display, "_NET_ACTIVE_WINDOW", False),
                         XA_WINDOW, 32, PropModeReplace, reinterpret_cast<const unsigned char*> (&value), 1);
        XSync (display, False);
    }

    void clearActiveWindow()
    {
        XDeleteProperty (display, DefaultRootWindow (display), XInternAtom (display, "_NET_ACTIVE_WINDOW", False));
        XSync (display, False);
    }

private:
    Display* display;
    std::vector<Window> windows;
};
} // namespace

TEST (ForegroundWindow, DesktopProbeReadsTheWindowManagersActiveWindow)
{
    PretendWindowManager manager;
    ASSERT_TRUE (manager.isConnected());
    auto probe = makeDesktopForegroundProbe();

    // A bare X server keeps no active window.
    manager.clearActiveWindow();
    EXPECT_EQ (probe->getForegroundOwner(), ForegroundOwner::none);

    struct Case
    {
        long pid;
        ForegroundOwner owner;
    };

    for (const auto& c : { Case { (long) getpid(), ForegroundOwner::thisProcess },
                           Case { (long) getpid() + 1, ForegroundOwner::otherProcess },
                           Case { 0, ForegroundOwner::otherProcess } })
    {
        manager.setActiveWindow (manager.makeWindow (c.pid));
        EXPECT_EQ (probe->getForegroundOwner(), c.owner) << c.pid;
    }

    // One of JUCE's own windows is ours.
    juce::Component window;
    window.setBounds (0, 0, 50, 50);
    window.addToDesktop (0);
    manager.setActiveWindow ((Window) (juce::pointer_sized_uint) window.getWindowHandle());
    EXPECT_EQ (probe->getForegroundOwner(), ForegroundOwner::thisProcess);
    window.removeFromDesktop();

    manager.clearActiveWindow();
    EXPECT_EQ (probe->getForegroundOwner(), ForegroundOwner::none);
}

// The active window is another program's as often as not, and may be gone
// when it is asked about: that draws no X error into the process's handler
// (in a host, the host's, which may end the host), and the window is no
// window of this process. On an X server of its own: the root's active
// window is one for every program on a server.
TEST (ForegroundWindow, AnActiveWindowThatIsGoneDrawsNoXError)
{
    if (OwnXServer::ranThisTestThere())
        return;

    PretendWindowManager manager;
    ASSERT_TRUE (manager.isConnected());
    auto probe = makeDesktopForegroundProbe();
    XErrorsNoted errors;
    errors.leaveOut (manager.connection());

    manager.setActiveWindow (manager.goneWindow());
    EXPECT_EQ (probe->getForegroundOwner(), ForegroundOwner::otherProcess);
    EXPECT_EQ (errors.errors(), std::vector<std::string>());

    manager.clearActiveWindow();
}
