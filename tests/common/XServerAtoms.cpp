#include "tests/common/XServerAtoms.h"

#include <X11/Xlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <mutex>

void primeXServerAtoms()
{
    const char* displayName = std::getenv ("DISPLAY");
    if (displayName == nullptr || *displayName == '\0')
        return;

    Display* display = XOpenDisplay (displayName);
    if (display == nullptr)
        return;

    static const char* const names[] = {
        "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "_NET_WM_PING", "WM_CHANGE_STATE",
        "WM_STATE", "_NET_WM_WINDOW_TYPE", "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN",
        "_NET_WM_STATE_FULLSCREEN", "_NET_FRAME_EXTENTS", "_NET_WORKAREA", "_MOTIF_WM_HINTS",
        "_WIN_HINTS", "KWM_WIN_DECORATION", "_KDE_NET_WM_WINDOW_TYPE_OVERRIDE",
        "_NET_WM_ALLOWED_ACTIONS", "_NET_WM_ACTION_MOVE", "_NET_WM_ACTION_RESIZE",
        "_NET_WM_ACTION_FULLSCREEN", "_NET_WM_ACTION_MINIMIZE", "_NET_WM_ACTION_CLOSE",
        "_NET_WM_WINDOW_TYPE_COMBO", "_NET_WM_WINDOW_TYPE_NORMAL", "_NET_WM_WINDOW_TYPE_DIALOG",
        "_NET_WM_WINDOW_TYPE_TOOLTIP", "_NET_WM_WINDOW_TYPE_POPUP_MENU", "_NET_WM_STATE_SKIP_TASKBAR",
        "_NET_WM_STATE_ABOVE", "_NET_WM_ICON", "_NET_WM_PID", "_NET_WM_NAME", "_NET_ACTIVE_WINDOW",
    };

    for (const char* name : names)
        XInternAtom (display, name, False);

    XSync (display, False);
    // The connection stays open on purpose: an X server resets, and forgets
    // these atoms, when its last client disconnects. Held where the leak
    // checker sees it, which otherwise reports it at the process's end.
    static Display* const keptOpen = display;
    (void) keptOpen;
}

namespace
{
int ignoreXError (Display*, XErrorEvent*)
{
    return 0;
}
} // namespace

void tolerateXProtocolErrors()
{
    XSetErrorHandler (ignoreXError);
}

XErrorsEndTheProcess::XErrorsEndTheProcess()
    : previous (reinterpret_cast<Handler> (XSetErrorHandler (nullptr)))
{
}

XErrorsEndTheProcess::~XErrorsEndTheProcess()
{
    XSetErrorHandler (reinterpret_cast<XErrorHandler> (previous));
}

namespace
{
// The errors XErrorsNoted notes. Xlib calls its handler on the thread whose
// request failed, with that connection's lock held.
struct NotedErrors
{
    std::mutex lock;
    std::vector<std::string> errors;
    std::vector<const void*> leftOut;

    static NotedErrors& get()
    {
        static NotedErrors noted;
        return noted;
    }
};

int noteXError (Display* display, XErrorEvent* error)
{
    char text[128] = {};
    XGetErrorText (display, error->error_code, text, sizeof (text) - 1);
    char described[256] = {};
    std::snprintf (described, sizeof (described), "%s for request %d.%d about 0x%lx", text, (int) error->request_code,
                   (int) error->minor_code, error->resourceid);

    auto& noted = NotedErrors::get();
    const std::lock_guard<std::mutex> guard (noted.lock);

    if (std::find (noted.leftOut.begin(), noted.leftOut.end(), display) == noted.leftOut.end())
        noted.errors.emplace_back (described);

    return 0;
}
} // namespace

XErrorsNoted::XErrorsNoted()
{
    auto& noted = NotedErrors::get();
    {
        const std::lock_guard<std::mutex> guard (noted.lock);
        noted.errors.clear();
        noted.leftOut.clear();
    }
    previous = reinterpret_cast<Handler> (XSetErrorHandler (noteXError));
}

XErrorsNoted::~XErrorsNoted()
{
    XSetErrorHandler (reinterpret_cast<XErrorHandler> (previous));
}

void XErrorsNoted::leaveOut (const void* connection)
{
    auto& noted = NotedErrors::get();
    const std::lock_guard<std::mutex> guard (noted.lock);
    noted.leftOut.push_back (connection);
}

std::vector<std::string> XErrorsNoted::errors() const
{
    auto& noted = NotedErrors::get();
    const std::lock_guard<std::mutex> guard (noted.lock);
    return noted.errors;
}
