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
#if JUCE_LINUX || JUCE_BSD
namespace
{
// How many events Xlib has read from the connection and queued, without
// taking the display lock (what Xlib's QLength gives).
//
// The lock is not taken because it may be held for long: a render thread of
// an OpenGL display holds it inside glXSwapBuffers, which, with Mesa's
// software rasteriser on one thread, rasterises the whole frame within the
// call. Waiting for it every frame made the message thread wait for the
// renderer.
//
// What makes the unlocked read sound: the count is one aligned int of the
// Display, changed only by a thread that holds the lock (while it reads the
// socket or takes an event out), so the read gives a value the count had,
// whole, if perhaps an old one. Nothing else is read without the lock. An old
// value costs little either way:
// - 0 while another thread is queuing events: only JUCE's reader, on this
//   thread, takes events out, so they stay counted and the next frame sees
//   them;
// - above 0 when the events were taken meanwhile: JUCE's reader takes the
//   lock itself and finds nothing to do.
int eventsQueuedWithoutLock (::Display* display) noexcept
{
    return __atomic_load_n (&reinterpret_cast<_XPrivDisplay> (display)->qlen, __ATOMIC_RELAXED);
}
} // namespace
#endif

void deliver()
{
#if JUCE_LINUX || JUCE_BSD
    JUCE_ASSERT_MESSAGE_THREAD

    auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();
    auto* display = windowSystem != nullptr ? windowSystem->getDisplay() : nullptr;

    // Most frames nothing waits, and the frame ends here without the lock.
    if (display == nullptr || eventsQueuedWithoutLock (display) == 0)
        return;

    // JUCE's reader of the connection takes every event there is, under the
    // display lock, as when the socket wakes it. The connection's descriptor
    // is fixed while the connection is open.
    juce::LinuxEventLoopInternal::invokeEventLoopCallbackForFd (juce::X11Symbols::getInstance()->xConnectionNumber (display));
#endif
}
} // namespace WaitingWindowEvents
