// Before the X11 headers, whose macros (None, Bool) clash with its names.
#include <gtest/gtest.h>

// The X11 declarations of JUCE's window system, to reach its display connection.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#include "editor/base/WaitingWindowEvents.h"

#include <juce_events/native/juce_linux_EventLoopInternal.h>

#include <X11/Xatom.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

// Each frame hands JUCE the window events its connection has read already,
// and costs nothing when none wait: above all it never waits for the display
// lock then, which a render thread may hold for a whole frame.

namespace
{
// Tells a hang from slow work: the frame's hand-off either returns at once
// or waits for the lock as long as it is held.
constexpr auto lockHeldAtMost = std::chrono::seconds (30);

::Display* juceDisplay()
{
    auto* windowSystem = juce::XWindowSystem::getInstance();
    return windowSystem != nullptr ? windowSystem->getDisplay() : nullptr;
}

int eventsQueued (::Display* display)
{
    const juce::XWindowSystemUtilities::ScopedXLock lock;
    return juce::X11Symbols::getInstance()->xEventsQueued (display, QueuedAlready);
}

// JUCE's reader takes every event there is, as when the socket wakes it.
void readEverything (::Display* display)
{
    juce::LinuxEventLoopInternal::invokeEventLoopCallbackForFd (juce::X11Symbols::getInstance()->xConnectionNumber (display));
}
} // namespace

TEST (WaitingWindowEvents, NothingWaitingNeverWaitsForTheDisplayLock)
{
    auto* display = juceDisplay();
    ASSERT_NE (display, nullptr);
    readEverything (display);
    ASSERT_EQ (eventsQueued (display), 0);

    // Another thread holds the lock, as a render thread does inside a long
    // buffer swap, until the hand-off has returned (or it gives up).
    std::promise<void> locked;
    std::atomic<bool> handedOff { false };
    bool heldUntilHandedOff = false;
    std::thread holder ([&] {
        juce::X11Symbols::getInstance()->xLockDisplay (display);
        locked.set_value();
        const auto end = std::chrono::steady_clock::now() + lockHeldAtMost;

        while (! handedOff.load() && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for (std::chrono::milliseconds (1));

        heldUntilHandedOff = handedOff.load();
        juce::X11Symbols::getInstance()->xUnlockDisplay (display);
    });

    locked.get_future().wait();
    WaitingWindowEvents::deliver();
    handedOff = true;
    holder.join();

    EXPECT_TRUE (heldUntilHandedOff) << "with no event waiting, the hand-off waited for the display lock";
}

TEST (WaitingWindowEvents, EventsReadAlreadyAreHandedToJuce)
{
    auto* display = juceDisplay();
    ASSERT_NE (display, nullptr);
    readEverything (display);

    // An event already in the connection's queue, as a round trip leaves
    // one, with nothing in the socket to wake the reader. One of no window of
    // JUCE's, which its reader passes over.
    XEvent event {};
    event.xproperty.type = PropertyNotify;
    event.xproperty.display = display;
    event.xproperty.window = DefaultRootWindow (display);
    event.xproperty.atom = XA_WM_NAME;
    event.xproperty.state = PropertyNewValue;

    {
        const juce::XWindowSystemUtilities::ScopedXLock lock;
        XPutBackEvent (display, &event);
    }

    ASSERT_EQ (eventsQueued (display), 1);
    WaitingWindowEvents::deliver();
    EXPECT_EQ (eventsQueued (display), 0) << "the event was left in the queue";
}
