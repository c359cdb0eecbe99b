// The X11 declarations of JUCE's window system are needed here to reach its
// display connection and its dynamically loaded Xlib functions.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#include "editor/base/WaitingWindowEvents.h"

#if JUCE_LINUX || JUCE_BSD
 #include <juce_events/native/juce_linux_EventLoopInternal.h>
#endif

namespace WaitingWindowEvents
{
void deliver()
{
#if JUCE_LINUX || JUCE_BSD
    JUCE_ASSERT_MESSAGE_THREAD

    auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();
    auto* display = windowSystem != nullptr ? windowSystem->getDisplay() : nullptr;

    if (display == nullptr)
        return;

    auto* x = juce::X11Symbols::getInstance();
    int waiting = 0;
    int connection = -1;

    {
        // The render threads of the OpenGL displays use the connection too.
        juce::XWindowSystemUtilities::ScopedXLock xLock;
        // Only what was read already: this neither flushes nor reads.
        waiting = x->xEventsQueued (display, QueuedAlready);
        connection = x->xConnectionNumber (display);
    }

    // JUCE's reader of the connection takes every event there is, as when the
    // socket wakes it.
    if (waiting > 0)
        juce::LinuxEventLoopInternal::invokeEventLoopCallbackForFd (connection);
#endif
}
} // namespace WaitingWindowEvents
