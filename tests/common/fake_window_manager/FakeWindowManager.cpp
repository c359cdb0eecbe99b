// A small reparenting window manager for the tests (tests/common/WindowManager.h),
// as the window managers of desktops act on what matters to a plug-in's
// windows: each top-level window that is mapped goes into a frame of the
// manager's own (a title strip above it), and only some time after that does
// it get WM_STATE, which names it the client; a client that is unmapped is
// taken out of its frame again (back to the root, WM_STATE deleted) and the
// frame destroyed, so a client shown again gets a new frame. The frames are
// stacked as the clients ask (a raise, _NET_ACTIVE_WINDOW), and the client
// asked for gets the keyboard focus. It runs until its connection ends or it
// is killed; it exits with 3 when another manager already has the screen.

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <poll.h>

#include <chrono>
#include <map>

namespace
{
using Clock = std::chrono::steady_clock;

constexpr int titleHeight = 20;
// How long after its reparenting a client gets WM_STATE: long enough that
// whoever follows the window hears of the reparenting first.
constexpr std::chrono::milliseconds stateDelay { 300 };

bool anotherManager = false;

// Requests about a window its client destroyed meanwhile fail; they are no
// concern of the manager.
int onError (Display*, XErrorEvent* error)
{
    if (error->error_code == BadAccess)
        anotherManager = true;

    return 0;
}

struct Client
{
    Window frame = 0;
    bool hasState = false;
    Clock::time_point stateDue;
};

class Manager
{
public:
    explicit Manager (Display* d) : display (d), root (DefaultRootWindow (d))
    {
        wmState = XInternAtom (display, "WM_STATE", False);
        activeWindow = XInternAtom (display, "_NET_ACTIVE_WINDOW", False);
    }

    void run()
    {
        const int fd = ConnectionNumber (display);

        for (;;)
        {
            while (XPending (display) > 0)
            {
                XEvent event;
                XNextEvent (display, &event);
                handle (event);
            }

            setDueStates();
            XFlush (display);

            pollfd socket { fd, POLLIN, 0 };

            if (poll (&socket, 1, 20) < 0 || (socket.revents & (POLLERR | POLLHUP)) != 0)
                return;

            // A connection the server closed: XPending ends the process.
        }
    }

private:
    void handle (XEvent& event)
    {
        switch (event.type)
        {
            case MapRequest:       map (event.xmaprequest.window); break;
            case UnmapNotify:      unmapped (event.xunmap); break;
            case DestroyNotify:    destroyed (event.xdestroywindow.window); break;
            case ConfigureRequest: configure (event.xconfigurerequest); break;
            case CirculateRequest:
                XCirculateSubwindows (display, event.xcirculaterequest.parent,
                                      event.xcirculaterequest.place == PlaceOnTop ? RaiseLowest : LowerHighest);
                break;
            case ClientMessage:
                if (event.xclient.message_type == activeWindow)
                    activate (event.xclient.window);
                break;
            default:
                break;
        }
    }

    void map (Window window)
    {
        if (const auto found = clients.find (window); found != clients.end())
        {
            XMapWindow (display, window);
            XMapRaised (display, found->second.frame);
            return;
        }

        XWindowAttributes attributes {};

        if (XGetWindowAttributes (display, window, &attributes) == 0)
            return;

        Client client;
        client.frame = XCreateSimpleWindow (display, root, attributes.x, attributes.y - titleHeight,
                                            (unsigned) attributes.width, (unsigned) (attributes.height + titleHeight), 0,
                                            0, 0x707070);
        XSelectInput (display, client.frame, SubstructureRedirectMask | SubstructureNotifyMask);
        XAddToSaveSet (display, window);
        XReparentWindow (display, window, client.frame, 0, titleHeight);
        XMapWindow (display, window);
        XMapRaised (display, client.frame);
        XSetInputFocus (display, window, RevertToPointerRoot, CurrentTime);
        client.stateDue = Clock::now() + stateDelay;
        clients[window] = client;
    }

    void setDueStates()
    {
        const auto now = Clock::now();

        for (auto& [window, client] : clients)
        {
            if (client.hasState || now < client.stateDue)
                continue;

            const long state[] = { NormalState, None };
            XChangeProperty (display, window, wmState, wmState, 32, PropModeReplace,
                             reinterpret_cast<const unsigned char*> (state), 2);
            client.hasState = true;
        }
    }

    void unmapped (const XUnmapEvent& event)
    {
        const auto found = clients.find (event.window);

        // Reported through the frame, or sent to the root by the client.
        if (found == clients.end() || (event.event != found->second.frame && event.event != root))
            return;

        // The manager takes and gives back only unmapped clients: every
        // unmap is the client's own.
        // Out of its frame, at its place on the screen, and the frame gone.
        int x = 0, y = 0;
        Window child = 0;
        XTranslateCoordinates (display, event.window, root, 0, 0, &x, &y, &child);
        XDeleteProperty (display, event.window, wmState);
        XReparentWindow (display, event.window, root, x, y);
        XRemoveFromSaveSet (display, event.window);
        XDestroyWindow (display, found->second.frame);
        clients.erase (found);
    }

    void destroyed (Window window)
    {
        if (const auto found = clients.find (window); found != clients.end())
        {
            XDestroyWindow (display, found->second.frame);
            clients.erase (found);
        }
    }

    void configure (const XConfigureRequestEvent& request)
    {
        const auto found = clients.find (request.window);

        if (found == clients.end())
        {
            XWindowChanges changes {};
            changes.x = request.x;
            changes.y = request.y;
            changes.width = request.width;
            changes.height = request.height;
            changes.border_width = request.border_width;
            changes.sibling = request.above;
            changes.stack_mode = request.detail;
            XConfigureWindow (display, request.window, (unsigned) request.value_mask, &changes);
            return;
        }

        // The client stays where it asks to be; the frame goes around it.
        const auto frame = found->second.frame;
        XWindowAttributes clientNow {}, frameNow {};

        if (XGetWindowAttributes (display, request.window, &clientNow) == 0
            || XGetWindowAttributes (display, frame, &frameNow) == 0)
            return;

        int x = frameNow.x, y = frameNow.y + titleHeight;
        int width = clientNow.width, height = clientNow.height;

        if ((request.value_mask & CWX) != 0)
            x = request.x;
        if ((request.value_mask & CWY) != 0)
            y = request.y;
        if ((request.value_mask & CWWidth) != 0)
            width = request.width;
        if ((request.value_mask & CWHeight) != 0)
            height = request.height;

        XMoveResizeWindow (display, frame, x, y - titleHeight, (unsigned) width, (unsigned) (height + titleHeight));
        XResizeWindow (display, request.window, (unsigned) width, (unsigned) height);

        if ((request.value_mask & CWStackMode) != 0)
        {
            XWindowChanges changes {};
            changes.stack_mode = request.detail;
            unsigned mask = CWStackMode;

            if ((request.value_mask & CWSibling) != 0)
            {
                if (const auto sibling = clients.find (request.above); sibling != clients.end())
                {
                    changes.sibling = sibling->second.frame;
                    mask |= CWSibling;
                }
            }

            XConfigureWindow (display, frame, mask, &changes);
        }

        // What the client is told of its place on the screen (ICCCM 4.1.5).
        XConfigureEvent told {};
        told.type = ConfigureNotify;
        told.display = display;
        told.event = request.window;
        told.window = request.window;
        told.x = x;
        told.y = y;
        told.width = width;
        told.height = height;
        told.above = None;
        XSendEvent (display, request.window, False, StructureNotifyMask, reinterpret_cast<XEvent*> (&told));
    }

    void activate (Window window)
    {
        const auto found = clients.find (window);

        if (found == clients.end())
            return;

        XRaiseWindow (display, found->second.frame);
        XSetInputFocus (display, window, RevertToPointerRoot, CurrentTime);
    }

    Display* display;
    Window root;
    Atom wmState = None, activeWindow = None;
    std::map<Window, Client> clients;
};
} // namespace

int main()
{
    Display* display = XOpenDisplay (nullptr);

    if (display == nullptr)
        return 2;

    XSetErrorHandler (onError);
    XSelectInput (display, DefaultRootWindow (display), SubstructureRedirectMask | SubstructureNotifyMask);
    XSync (display, False);

    if (anotherManager)
        return 3;

    Manager (display).run();
    return 0;
}
