#include "editor/product/ForegroundWindow.h"

#include "services/desktop/XConnection.h"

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
class X11ForegroundProbe final : public ForegroundWindowProbe
{
public:
    // Through the process's own X connection: the active window is another
    // program's as often as not, and may be gone by the time it is asked
    // about; the error answers the question there, where through JUCE's
    // Xlib connection it would reach the host's error handler, which may
    // end the host.
    ForegroundOwner getForegroundOwner() override
    {
        auto* x = XConnection::get();

        if (x == nullptr)
            return ForegroundOwner::none;

        const auto active = x->propertyOfEach ({ x->root() }, "_NET_ACTIVE_WINDOW").front();

        if (! active.has_value() || *active == 0)
            return ForegroundOwner::none;

        const auto pid = x->propertyOfEach ({ *active }, "_NET_WM_PID").front();
        return classifyForegroundWindow (*active, (long) pid.value_or (0), (long) getpid());
    }
};
} // namespace

std::unique_ptr<ForegroundWindowProbe> makeDesktopForegroundProbe()
{
    return std::make_unique<X11ForegroundProbe>();
}
