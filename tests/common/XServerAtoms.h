#pragma once

#include <string>
#include <vector>

struct xcb_connection_t;

// A bare virtual X server has no window manager, so the window-manager atoms
// that JUCE looks up with "only if exists" are missing. Interning them up
// front makes the server look like a desktop session, where a window manager
// named them long before any plug-in ran (a test of the bare server's case
// keeps its own server without: OwnXServer::Atoms::noneNamed). Does nothing
// when no display is set.
void primeXServerAtoms();

// JUCE installs an X error handler only in stand-alone applications, so in a
// test program (as in a plug-in whose host installs none) Xlib's default
// handler ends the process on any protocol error. Test programs share one
// virtual X server, and a window of another program can vanish between two
// calls that JUCE makes about it (focus tracking asks for the parents of the
// focused window), which then fails with BadWindow. This handler ignores such
// errors, as JUCE's own does.
void tolerateXProtocolErrors();

// While it lives, Xlib's default handling of protocol errors again, which
// ends the process on the first one: a host that installs no handler of its
// own, as many do, and that a plug-in asking about a window that is gone
// takes down. Restores the handler it found.
class XErrorsEndTheProcess
{
public:
    XErrorsEndTheProcess();
    ~XErrorsEndTheProcess();

    XErrorsEndTheProcess (const XErrorsEndTheProcess&) = delete;
    XErrorsEndTheProcess& operator= (const XErrorsEndTheProcess&) = delete;

private:
    // Xlib's handler type, without Xlib's header here.
    using Handler = int (*) (void*, void*);
    Handler previous = nullptr;
};

// While it lives, each X protocol error any Xlib connection of the process
// draws (JUCE's, a loaded plug-in's, the test's own) is noted instead of
// ignored: a host whose handler ends the process on an X error would have
// ended there. Errors of connections the test names as its own are left
// out. Restores the handler it found. One at a time; message thread.
class XErrorsNoted
{
public:
    XErrorsNoted();
    ~XErrorsNoted();

    XErrorsNoted (const XErrorsNoted&) = delete;
    XErrorsNoted& operator= (const XErrorsNoted&) = delete;

    // A connection (an Xlib Display) whose errors are the test's own.
    void leaveOut (const void* connection);

    // Each error noted, in words: the error, the request and the resource.
    [[nodiscard]] std::vector<std::string> errors() const;

private:
    using Handler = int (*) (void*, void*);
    Handler previous = nullptr;
};

// Waits until the X server has answered every request JUCE's own connection
// (this program's, not a loaded plug-in's) sent so far, so that each error
// they drew has reached the process's handler (XErrorsNoted). Does nothing
// while JUCE has no connection. Message thread.
void syncJucesXConnection();

// The X server's atoms, and the atom lists on its windows, asked through an
// XCB connection of its own to the display DISPLAY names: it only looks
// atoms up, never names one, and its errors come back with its replies,
// never into Xlib's process-wide handler. For a test that proves a server
// bare before the code under test reaches it, and checks what that code
// left on its windows. One thread.
class XAtomLookup
{
public:
    XAtomLookup();
    ~XAtomLookup();

    XAtomLookup (const XAtomLookup&) = delete;
    XAtomLookup& operator= (const XAtomLookup&) = delete;

    // False without a display.
    [[nodiscard]] bool isConnected() const noexcept { return connection != nullptr; }

    // The atom of that name; 0 while no client has named it.
    [[nodiscard]] unsigned long find (const char* name);

    // The atoms a window's property holds (of type ATOM); none when the
    // window, the property or its name is not there.
    [[nodiscard]] std::vector<unsigned long> atomsIn (unsigned long window, const char* property);

private:
    xcb_connection_t* connection = nullptr;
};
