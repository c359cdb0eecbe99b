// The X11 declarations of JUCE's window system are needed here to reach its
// display connection and its dynamically loaded Xlib functions.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#include "widgets/base/WindowOnScreen.h"

namespace WindowOnScreen
{
bool isViewable (const juce::Component& component)
{
    JUCE_ASSERT_MESSAGE_THREAD

#if JUCE_LINUX || JUCE_BSD
    auto* peer = component.getPeer();
    auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();
    auto* display = windowSystem != nullptr ? windowSystem->getDisplay() : nullptr;

    if (peer == nullptr || display == nullptr)
        return peer != nullptr;

    // JUCE's own window, which exists as long as its peer: the question
    // cannot fail on a window that is gone.
    const auto window = (::Window) (juce::pointer_sized_uint) peer->getNativeHandle();
    juce::XWindowSystemUtilities::ScopedXLock xLock;
    XWindowAttributes attributes {};

    if (juce::X11Symbols::getInstance()->xGetWindowAttributes (display, window, &attributes) == 0)
        return true;

    return attributes.map_state == IsViewable;
#else
    return component.isShowing();
#endif
}
} // namespace WindowOnScreen
