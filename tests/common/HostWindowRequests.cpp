// JUCE's display connection and its dynamically loaded Xlib functions.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#include "tests/common/HostWindowRequests.h"

void sendHostWindowRequests()
{
    auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();
    auto* display = windowSystem != nullptr ? windowSystem->getDisplay() : nullptr;

    if (display == nullptr)
        return;

    juce::XWindowSystemUtilities::ScopedXLock lock;
    juce::X11Symbols::getInstance()->xFlush (display);
}

void markAsModalDialogOf (juce::Component& dialog, juce::Component& owner)
{
    auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();
    auto* display = windowSystem != nullptr ? windowSystem->getDisplay() : nullptr;
    const auto window = (::Window) (juce::pointer_sized_uint) dialog.getWindowHandle();
    ::Window ownerWindow = (::Window) (juce::pointer_sized_uint) owner.getWindowHandle();

    if (display == nullptr || window == 0 || ownerWindow == 0)
        return;

    juce::XWindowSystemUtilities::ScopedXLock lock;
    auto* x = juce::X11Symbols::getInstance();
    x->xChangeProperty (display, window, XA_WM_TRANSIENT_FOR, XA_WINDOW, 32, PropModeReplace,
                        reinterpret_cast<unsigned char*> (&ownerWindow), 1);
    Atom modal = x->xInternAtom (display, "_NET_WM_STATE_MODAL", False);
    x->xChangeProperty (display, window, x->xInternAtom (display, "_NET_WM_STATE", False), XA_ATOM, 32,
                        PropModeReplace, reinterpret_cast<unsigned char*> (&modal), 1);
    x->xFlush (display);
}
