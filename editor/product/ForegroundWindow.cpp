// The X11 declarations of JUCE's window system are needed here to reach its
// display connection and its dynamically loaded Xlib functions.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#include "editor/product/ForegroundWindow.h"

#include <unistd.h>

ForegroundOwner classifyForegroundWindow (unsigned long activeWindow, long windowProcessId, long ownProcessId) noexcept
{
    if (activeWindow == 0)
        return ForegroundOwner::none;

    // A window without a process id cannot be ours: JUCE labels every window
    // it makes.
    return windowProcessId == ownProcessId ? ForegroundOwner::thisProcess : ForegroundOwner::otherProcess;
}

namespace
{
#if JUCE_LINUX || JUCE_BSD
// One 32-bit-format property of a window, read through JUCE's connection; 0
// when the window has no such property.
unsigned long readCardinalProperty (::Display* display, ::Window window, const char* name, ::Atom type)
{
    auto* x = juce::X11Symbols::getInstance();
    const auto atom = x->xInternAtom (display, name, True);

    if (atom == None)
        return 0;

    ::Atom actualType = None;
    int actualFormat = 0;
    unsigned long items = 0, bytesLeft = 0;
    unsigned char* data = nullptr;

    const auto status = x->xGetWindowProperty (display, window, atom, 0, 1, False, type, &actualType, &actualFormat,
                                               &items, &bytesLeft, &data);
    unsigned long value = 0;

    if (status == Success && data != nullptr && actualFormat == 32 && items > 0)
        value = *reinterpret_cast<const unsigned long*> (data);

    if (data != nullptr)
        x->xFree (data);

    return value;
}

class X11ForegroundProbe final : public ForegroundWindowProbe
{
public:
    ForegroundOwner getForegroundOwner() override
    {
        auto* windowSystem = juce::XWindowSystem::getInstance();
        auto* display = windowSystem != nullptr ? windowSystem->getDisplay() : nullptr;

        if (display == nullptr)
            return ForegroundOwner::none;

        juce::XWindowSystemUtilities::ScopedXLock xLock;
        auto* x = juce::X11Symbols::getInstance();
        const auto root = x->xDefaultRootWindow (display);
        const auto active = readCardinalProperty (display, root, "_NET_ACTIVE_WINDOW", XA_WINDOW);

        if (active == 0)
            return ForegroundOwner::none;

        const auto pid = readCardinalProperty (display, (::Window) active, "_NET_WM_PID", XA_CARDINAL);
        return classifyForegroundWindow (active, (long) pid, (long) getpid());
    }
};
#else
class X11ForegroundProbe final : public ForegroundWindowProbe
{
public:
    ForegroundOwner getForegroundOwner() override { return ForegroundOwner::none; }
};
#endif
} // namespace

std::unique_ptr<ForegroundWindowProbe> makeDesktopForegroundProbe()
{
    return std::make_unique<X11ForegroundProbe>();
}
