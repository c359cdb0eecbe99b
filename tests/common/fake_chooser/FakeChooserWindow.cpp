// The window of a fake system file dialog (tests/common/FakeZenity): what the
// real one shows of itself to the X server. A top-level window of the title
// given (--title=...), with its process id on it (_NET_WM_PID, as GTK puts
// it there), transient for the window given (--attach=...) except for a file
// selection (--file-selection), where Debian 12's zenity 3.44 reads --attach
// and sets nothing, as the dialog ignores it; in one colour
// the server paints itself; it waits, as a user who has not chosen yet, until
// it is killed or ten minutes have passed. Killed, it takes longer to end
// than zenity does (some 50 ms against 10 to 20; a bare X client takes 2):
// the kernel first tears down the many small memory areas it holds. So a
// dialog that is still ending when the plug-in's last instance goes is part
// of every test that ends one.

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

namespace
{
// Separate areas: neighbours of different protections are never merged.
void holdManySmallMemoryAreas()
{
    const auto page = (size_t) sysconf (_SC_PAGESIZE);

    for (int i = 0; i < 40000; ++i)
    {
        const int protection = i % 2 == 0 ? PROT_READ | PROT_WRITE : PROT_READ;
        auto* area = static_cast<char*> (mmap (nullptr, page, protection, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));

        if (area == MAP_FAILED)
            return;

        if (i % 2 == 0)
            area[0] = 1;
    }
}
} // namespace

int main (int argc, char** argv)
{
    std::string title = "Fake chooser";
    unsigned long parent = 0;
    bool fileSelection = false;

    for (int i = 1; i < argc; ++i)
    {
        const std::string argument (argv[i]);

        if (argument.rfind ("--title=", 0) == 0)
            title = argument.substr (8);
        else if (argument.rfind ("--attach=", 0) == 0)
            parent = std::strtoul (argument.c_str() + 9, nullptr, 0);
        else if (argument == "--file-selection")
            fileSelection = true;
    }

    if (fileSelection)
        parent = 0;

    holdManySmallMemoryAreas();
    Display* display = XOpenDisplay (nullptr);

    if (display == nullptr)
        return 2;

    const auto screen = DefaultScreen (display);
    const Window window = XCreateSimpleWindow (display, RootWindow (display, screen), 700, 300, 360, 240, 0, 0,
                                               0x3366cc);
    XStoreName (display, window, title.c_str());

    const long pid = (long) getpid();
    XChangeProperty (display, window, XInternAtom (display, "_NET_WM_PID", False), XA_CARDINAL, 32, PropModeReplace,
                     reinterpret_cast<const unsigned char*> (&pid), 1);

    if (parent != 0)
        XSetTransientForHint (display, window, parent);

    XMapWindow (display, window);
    XFlush (display);

    const auto end = std::time (nullptr) + 600;

    while (std::time (nullptr) < end)
    {
        while (XPending (display) > 0)
        {
            XEvent event;
            XNextEvent (display, &event);
        }

        usleep (20000);
    }

    XCloseDisplay (display);
    return 1;
}
