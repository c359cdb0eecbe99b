#pragma once

#include <memory>

// Who owns the window that has the desktop's focus right now.
enum class ForegroundOwner
{
    none,         // no window has it (or the desktop cannot tell)
    thisProcess,
    otherProcess
};

// Asks the desktop which process's window is in the foreground; the
// full-screen editor steps aside while another program has it. Message thread.
class ForegroundWindowProbe
{
public:
    virtual ~ForegroundWindowProbe() = default;
    [[nodiscard]] virtual ForegroundOwner getForegroundOwner() = 0;
};

// The desktop's own probe: under X11 the window named by the root window's
// _NET_ACTIVE_WINDOW and that window's _NET_WM_PID, compared with this
// process's id. Without a window manager that keeps _NET_ACTIVE_WINDOW (a bare
// X server), or without an X display, there is no foreground window.
[[nodiscard]] std::unique_ptr<ForegroundWindowProbe> makeDesktopForegroundProbe();

// The rule behind the X11 probe, on the properties it read: the active
// window (0 when the root window has none) and that window's process id (0
// when the window carries none).
[[nodiscard]] ForegroundOwner classifyForegroundWindow (unsigned long activeWindow, long windowProcessId,
                                                        long ownProcessId) noexcept;
