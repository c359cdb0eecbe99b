#include "tests/common/ScreenUser.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

ScreenUser::ScreenUser()
{
    display = XOpenDisplay (nullptr);

    if (display == nullptr)
        return;

    int eventBase = 0, errorBase = 0, major = 0, minor = 0;

    if (! XTestQueryExtension (display, &eventBase, &errorBase, &major, &minor))
    {
        XCloseDisplay (display);
        display = nullptr;
    }
}

ScreenUser::~ScreenUser()
{
    if (display == nullptr)
        return;

    if (coverWindow != 0)
        XDestroyWindow (display, coverWindow);

    XCloseDisplay (display);
}

void ScreenUser::sync()
{
    XSync (display, False);
}

void ScreenUser::moveTo (juce::Point<int> p)
{
    if (display == nullptr)
        return;

    XTestFakeMotionEvent (display, DefaultScreen (display), p.x, p.y, CurrentTime);
    sync();
}

void ScreenUser::press (int button)
{
    if (display == nullptr)
        return;

    XTestFakeButtonEvent (display, (unsigned) button, True, CurrentTime);
    sync();
}

void ScreenUser::release (int button)
{
    if (display == nullptr)
        return;

    XTestFakeButtonEvent (display, (unsigned) button, False, CurrentTime);
    sync();
}

void ScreenUser::click (juce::Point<int> p, int button)
{
    moveTo (p);
    press (button);
    release (button);
}

void ScreenUser::drag (juce::Point<int> from, juce::Point<int> to, int steps)
{
    moveTo (from);
    press (1);

    for (int step = 1; step <= steps; ++step)
        moveTo (from + (to - from) * step / steps);

    release (1);
}

void ScreenUser::typeKey (unsigned long keySymbol)
{
    if (display == nullptr)
        return;

    const auto code = XKeysymToKeycode (display, (KeySym) keySymbol);

    if (code == 0)
        return;

    XTestFakeKeyEvent (display, code, True, CurrentTime);
    XTestFakeKeyEvent (display, code, False, CurrentTime);
    sync();
}

std::vector<unsigned long> ScreenUser::childrenOf (unsigned long window)
{
    std::vector<unsigned long> ids;

    if (display == nullptr)
        return ids;

    sync();
    ::Window root = 0, parent = 0;
    ::Window* children = nullptr;
    unsigned count = 0;

    if (XQueryTree (display, (::Window) window, &root, &parent, &children, &count) == 0)
        return ids;

    for (unsigned i = 0; i < count; ++i)
        ids.push_back (children[i]);

    if (children != nullptr)
        XFree (children);

    return ids;
}

void ScreenUser::raise (unsigned long window)
{
    if (display == nullptr)
        return;

    XRaiseWindow (display, (::Window) window);
    sync();
}

bool ScreenUser::isInAFrame (unsigned long window)
{
    if (display == nullptr)
        return false;

    sync();
    ::Window root = 0, parent = 0;
    ::Window* children = nullptr;
    unsigned count = 0;

    if (XQueryTree (display, (::Window) window, &root, &parent, &children, &count) == 0)
        return false;

    if (children != nullptr)
        XFree (children);

    return parent != root && hasProperty (window, XInternAtom (display, "WM_STATE", False));
}

unsigned long ScreenUser::transientFor (unsigned long window)
{
    if (display == nullptr)
        return 0;

    sync();
    ::Window parent = 0;
    return XGetTransientForHint (display, (::Window) window, &parent) != 0 ? parent : 0;
}

juce::Rectangle<int> ScreenUser::areaOf (unsigned long window)
{
    if (display == nullptr)
        return {};

    sync();
    XWindowAttributes attributes {};
    int x = 0, y = 0;
    ::Window child = 0;

    if (XGetWindowAttributes (display, (::Window) window, &attributes) == 0
        || XTranslateCoordinates (display, (::Window) window, DefaultRootWindow (display), 0, 0, &x, &y, &child) == 0)
        return {};

    return { x, y, attributes.width, attributes.height };
}

std::vector<ScreenUser::Window> ScreenUser::mappedWindows()
{
    std::vector<Window> windows;

    if (display == nullptr)
        return windows;

    const auto root = DefaultRootWindow (display);
    ::Window rootAgain = 0, parent = 0;
    ::Window* children = nullptr;
    unsigned count = 0;

    if (XQueryTree (display, root, &rootAgain, &parent, &children, &count) == 0)
        return windows;

    // Only a window manager redirects the mapping of the root's children.
    XWindowAttributes rootAttributes {};
    const bool managed = XGetWindowAttributes (display, root, &rootAttributes) != 0
                         && (rootAttributes.all_event_masks & SubstructureRedirectMask) != 0;
    const auto wmState = XInternAtom (display, "WM_STATE", False);

    for (unsigned i = 0; i < count; ++i)
    {
        XWindowAttributes attributes {};

        // A window another client destroyed meanwhile has no attributes.
        if (children[i] == coverWindow || XGetWindowAttributes (display, children[i], &attributes) == 0
            || attributes.map_state != IsViewable)
            continue;

        Window w;
        w.id = children[i];
        w.area = { attributes.x, attributes.y, attributes.width, attributes.height };

        if (managed && ! hasProperty (children[i], wmState))
        {
            if (const auto client = clientIn (children[i], wmState); client != 0)
            {
                int x = 0, y = 0;
                ::Window child = 0;
                XWindowAttributes clientAttributes {};

                if (XGetWindowAttributes (display, client, &clientAttributes) != 0
                    && XTranslateCoordinates (display, client, root, 0, 0, &x, &y, &child) != 0)
                {
                    w.id = client;
                    w.area = { x, y, clientAttributes.width, clientAttributes.height };
                }
            }
        }

        XTextProperty name {};

        // JUCE writes its titles as UTF8_STRING, which XFetchName passes over.
        if (XGetWMName (display, (::Window) w.id, &name) != 0 && name.value != nullptr)
        {
            w.name = juce::String::fromUTF8 ((const char*) name.value, (int) name.nitems);
            XFree (name.value);
        }

        windows.push_back (w);
    }

    if (children != nullptr)
        XFree (children);

    return windows;
}

bool ScreenUser::hasProperty (unsigned long window, unsigned long property)
{
    ::Atom type = None;
    int format = 0;
    unsigned long items = 0, left = 0;
    unsigned char* data = nullptr;
    const bool has = XGetWindowProperty (display, (::Window) window, (::Atom) property, 0, 1, False, AnyPropertyType,
                                         &type, &format, &items, &left, &data) == Success
                     && type != None;

    if (data != nullptr)
        XFree (data);

    return has;
}

unsigned long ScreenUser::clientIn (unsigned long frame, unsigned long wmState)
{
    ::Window root = 0, parent = 0;
    ::Window* children = nullptr;
    unsigned count = 0;
    unsigned long client = 0;

    if (XQueryTree (display, (::Window) frame, &root, &parent, &children, &count) == 0)
        return 0;

    for (unsigned i = 0; i < count && client == 0; ++i)
        if (hasProperty (children[i], wmState))
            client = children[i];

    if (children != nullptr)
        XFree (children);

    return client;
}

void ScreenUser::cover (juce::Rectangle<int> area, juce::Colour colour)
{
    if (display == nullptr || area.isEmpty())
        return;

    if (coverWindow == 0)
    {
        XSetWindowAttributes attributes {};
        // Placed where it is asked, in front, with no window manager's say.
        attributes.override_redirect = True;
        coverWindow = XCreateWindow (display, DefaultRootWindow (display), area.getX(), area.getY(),
                                     (unsigned) area.getWidth(), (unsigned) area.getHeight(), 0, CopyFromParent,
                                     InputOutput, nullptr /* the parent's visual */, CWOverrideRedirect, &attributes);
    }

    XSetWindowBackground (display, coverWindow, (unsigned long) (colour.getARGB() & 0xffffffu));
    XMoveResizeWindow (display, coverWindow, area.getX(), area.getY(), (unsigned) area.getWidth(),
                       (unsigned) area.getHeight());
    XMapRaised (display, coverWindow);
    XClearWindow (display, coverWindow);
    sync();
}

void ScreenUser::uncover()
{
    if (display == nullptr || coverWindow == 0)
        return;

    XUnmapWindow (display, coverWindow);
    sync();
}
