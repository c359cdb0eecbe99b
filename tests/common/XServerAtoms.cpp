// The X11 declarations of JUCE's window system, to reach its connection;
// before the X11 headers, whose macros (None, Bool) clash with JUCE's names.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#include "tests/common/XServerAtoms.h"

#include <X11/Xlib.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

// Interns through an Xlib connection of its own rather than JUCE's, which may not exist yet when
// this runs. Without DISPLAY, or when the open fails, it returns before any atom is named and
// leaves the server as it was.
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

    // False as only_if_exists: each name the server lacks is created. The atoms returned are not
    // needed; only their existence on the server matters.
    for (const char* name : names)
        XInternAtom (display, name, False);

    // Each XInternAtom already waits for its own reply. The sync also leaves nothing on this
    // connection still queued when the function returns.
    XSync (display, False);
    // The connection stays open on purpose: an X server resets, and forgets
    // these atoms, when its last client disconnects. Held where the leak
    // checker sees it, which otherwise reports it at the process's end.
    static Display* const keptOpen = display;
    (void) keptOpen;
}

namespace
{
// Xlib ignores a handler's return value. Returning lets the failed call go on instead of ending
// the process.
int ignoreXError (Display*, XErrorEvent*)
{
    return 0;
}
} // namespace

// Process-wide for every Xlib connection. The handler in place before is not kept, so nothing here
// puts it back.
void tolerateXProtocolErrors()
{
    XSetErrorHandler (ignoreXError);
}

// XSetErrorHandler with null installs Xlib's default handler and returns the one that was in
// place. That handler is kept to be restored.
XErrorsEndTheProcess::XErrorsEndTheProcess()
    : previous (reinterpret_cast<Handler> (XSetErrorHandler (nullptr)))
{
}

// Puts back exactly the handler found at construction, whatever was installed since. Nested
// instances therefore must end in reverse order of their start.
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
    // Guards both lists. The handler runs on whichever thread's request failed, while errors and
    // leaveOut are called from the test's thread.
    std::mutex lock;
    std::vector<std::string> errors;
    // Connections named through leaveOut. They are only compared by address, never used as
    // connections.
    std::vector<const void*> leftOut;

    // A function-local static, built on first use and shared by the handler and every
    // XErrorsNoted.
    static NotedErrors& get()
    {
        static NotedErrors noted;
        return noted;
    }
};

// Formats the error before taking the lock. A long text is cut to the buffer, so it gives a
// shorter line, never an overflow. A line reads as the error text, then the major and minor
// request codes, then the resource id in hex.
int noteXError (Display* display, XErrorEvent* error)
{
    char text[128] = {};
    // One less than the buffer's size, so the zeroed last byte always ends the string.
    XGetErrorText (display, error->error_code, text, sizeof (text) - 1);
    char described[256] = {};
    std::snprintf (described, sizeof (described), "%s for request %d.%d about 0x%lx", text, (int) error->request_code,
                   (int) error->minor_code, error->resourceid);

    auto& noted = NotedErrors::get();
    const std::lock_guard<std::mutex> guard (noted.lock);

    // An error on a left-out connection is still swallowed by returning 0; it just isn't recorded.
    if (std::find (noted.leftOut.begin(), noted.leftOut.end(), display) == noted.leftOut.end())
        noted.errors.emplace_back (described);

    return 0;
}
} // namespace

// Clears the errors and left-out connections of any earlier instance before its own handler goes
// in, so nothing carries over between tests.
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

// Adding the same connection twice does no harm: the handler only asks whether it is present.
void XErrorsNoted::leaveOut (const void* connection)
{
    auto& noted = NotedErrors::get();
    const std::lock_guard<std::mutex> guard (noted.lock);
    noted.leftOut.push_back (connection);
}

// Returns a copy taken under the lock, so the caller reads it while new errors may still arrive.
std::vector<std::string> XErrorsNoted::errors() const
{
    auto& noted = NotedErrors::get();
    const std::lock_guard<std::mutex> guard (noted.lock);
    return noted.errors;
}

// Uses getInstanceWithoutCreating, so a test that never opened a JUCE window doesn't start JUCE's
// window system just to sync it.
void syncJucesXConnection()
{
    auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();

    if (windowSystem == nullptr || windowSystem->getDisplay() == nullptr)
        return;

    // JUCE's other threads use the same connection, so the sync holds JUCE's X lock as JUCE's own
    // calls do.
    const juce::XWindowSystemUtilities::ScopedXLock lock;
    juce::X11Symbols::getInstance()->xSync (windowSystem->getDisplay(), False);
}

// The connection stays null without a display. xcb_connect returns an error-marked connection
// object rather than null, so a failed one is checked, released and reset to null.
XAtomLookup::XAtomLookup()
{
    const char* displayName = std::getenv ("DISPLAY");

    if (displayName == nullptr || *displayName == '\0')
        return;

    connection = xcb_connect (displayName, nullptr);

    if (xcb_connection_has_error (connection) != 0)
    {
        xcb_disconnect (connection);
        connection = nullptr;
    }
}

XAtomLookup::~XAtomLookup()
{
    if (connection != nullptr)
        xcb_disconnect (connection);
}

// only_if_exists is 1, so the lookup never creates an atom. The server answers 0 (None) for an
// unknown name, and a failed reply also gives 0, so 0 covers both.
unsigned long XAtomLookup::find (const char* name)
{
    if (connection == nullptr)
        return 0;

    const auto cookie = xcb_intern_atom (connection, 1, (std::uint16_t) std::strlen (name), name);
    auto* reply = xcb_intern_atom_reply (connection, cookie, nullptr);

    if (reply == nullptr)
        return 0;

    const auto atom = reply->atom;
    std::free (reply);
    return atom;
}

// Looks the property's name up first: an atom no client named can't be on any window, so no
// request about the window is sent.
std::vector<unsigned long> XAtomLookup::atomsIn (unsigned long window, const char* property)
{
    const auto name = find (property);

    if (name == 0)
        return {};

    // A list far longer than any window's protocols, so that a bound read
    // holds all of it.
    constexpr std::uint32_t longestList = 256;
    // Delete flag 0 leaves the property in place. The read starts at offset 0 and asks for at most
    // 256 32-bit units.
    const auto cookie = xcb_get_property (connection, 0, (xcb_window_t) window, (xcb_atom_t) name, XCB_ATOM_ATOM, 0,
                                          longestList);
    xcb_generic_error_t* error = nullptr;
    auto* reply = xcb_get_property_reply (connection, cookie, &error);
    // Any error, such as a window already gone, comes back here and is dropped. Freeing a null
    // pointer does nothing.
    std::free (error);

    if (reply == nullptr)
        return {};

    std::vector<unsigned long> atoms;

    // A property of another type or format, or one that is missing (type None), gives an empty
    // list.
    if (reply->type == XCB_ATOM_ATOM && reply->format == 32)
    {
        const auto* values = static_cast<const xcb_atom_t*> (xcb_get_property_value (reply));
        // The value length is in bytes here. For example, three atoms give 12 bytes, and 12 / 4
        // gives 3 entries.
        const auto count = (std::size_t) xcb_get_property_value_length (reply) / sizeof (xcb_atom_t);
        atoms.assign (values, values + count);
    }

    std::free (reply);
    return atoms;
}
