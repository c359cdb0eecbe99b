#include "tests/common/WindowManager.h"
#include "tests/common/WaitLimits.h"

#include <X11/Xlib.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <spawn.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace
{
std::optional<std::string> onThePath (const std::string& name)
{
    const char* path = std::getenv ("PATH");

    if (path == nullptr)
        return std::nullopt;

    for (const auto& folder : juce::StringArray::fromTokens (path, ":", ""))
    {
        if (folder.isEmpty())
            continue;

        const auto file = juce::File (folder).getChildFile (juce::String (name));

        if (file.existsAsFile() && access (file.getFullPathName().toRawUTF8(), X_OK) == 0)
            return file.getFullPathName().toStdString();
    }

    return std::nullopt;
}
} // namespace

const char* WindowManager::nameOf (Kind kind)
{
    return kind == Kind::openbox ? "openbox" : "the tests' fake reparenting manager";
}

std::optional<std::string> WindowManager::programOf (Kind kind)
{
    if (kind == Kind::openbox)
        return onThePath ("openbox");

    return std::string (BRACKWATER_FAKE_WINDOW_MANAGER);
}

namespace
{
// The child of the root that holds the window: a window manager's frame,
// or the window itself; none when it is gone.
Window topLevelOf (Display* display, Window window)
{
    const auto root = DefaultRootWindow (display);

    for (;;)
    {
        Window rootReturned = 0, parent = 0, *children = nullptr;
        unsigned int count = 0;

        if (XQueryTree (display, window, &rootReturned, &parent, &children, &count) == 0)
            return 0;

        if (children != nullptr)
            XFree (children);

        if (parent == root)
            return window;

        window = parent;
    }
}

bool isChildOfTheRoot (Display* display, Window window)
{
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    bool found = false;

    if (XQueryTree (display, DefaultRootWindow (display), &root, &parent, &children, &count) == 0)
        return false;

    for (unsigned int i = 0; i < count; ++i)
        found = found || children[i] == window;

    if (children != nullptr)
        XFree (children);

    return found;
}

// Whether the manager that redirects the root's children takes a window
// into a frame of its own, before the end given. One that has only just
// redirected them may still be starting: openbox never frames a window
// whose mapping was asked for in the last moments of its start, so the
// window asks again until it is framed (a window the manager has taken
// asks for nothing more). The window goes, with its frame, before this
// returns.
bool takesAWindow (std::chrono::steady_clock::time_point end)
{
    Display* display = XOpenDisplay (nullptr);

    if (display == nullptr)
        return false;

    const auto window = XCreateSimpleWindow (display, DefaultRootWindow (display), 0, 0, 16, 16, 0, 0, 0);
    Window frame = window;

    while (frame == window && std::chrono::steady_clock::now() < end)
    {
        XMapWindow (display, window);
        XSync (display, False);

        for (int look = 0; look < 10 && frame == window; ++look)
        {
            juce::Thread::sleep (10);
            frame = topLevelOf (display, window);
        }
    }

    const bool framed = frame != window && frame != 0;
    XDestroyWindow (display, window);
    XSync (display, False);

    // The manager destroys its frame once it sees the window go.
    while (framed && isChildOfTheRoot (display, frame) && std::chrono::steady_clock::now() < end)
        juce::Thread::sleep (10);

    const bool taken = framed && ! isChildOfTheRoot (display, frame);
    XCloseDisplay (display);
    return taken;
}
} // namespace

bool WindowManager::managesTheScreen()
{
    Display* display = XOpenDisplay (nullptr);

    if (display == nullptr)
        return false;

    XWindowAttributes attributes {};
    // Every client's selection on the root: one of them redirects its
    // children's mapping, which only a window manager does.
    const bool managed = XGetWindowAttributes (display, DefaultRootWindow (display), &attributes) != 0
                         && (attributes.all_event_masks & SubstructureRedirectMask) != 0;
    XCloseDisplay (display);
    return managed;
}

WindowManager::WindowManager (Kind kind)
{
    const auto program = programOf (kind);

    if (! program.has_value())
    {
        why = std::string (nameOf (kind)) + " is not installed (not on the path)";
        return;
    }

    if (managesTheScreen())
    {
        why = "another window manager manages the screen";
        return;
    }

    home = juce::File::createTempFile ("window-manager");
    home.createDirectory();

    std::vector<std::string> entries { "XDG_CONFIG_HOME=" + home.getFullPathName().toStdString(),
                                       "XDG_CACHE_HOME=" + home.getFullPathName().toStdString(),
                                       "XDG_DATA_HOME=" + home.getFullPathName().toStdString() };

    for (char** e = environ; *e != nullptr; ++e)
    {
        const std::string entry (*e);

        if (entry.rfind ("XDG_CONFIG_HOME=", 0) != 0 && entry.rfind ("XDG_CACHE_HOME=", 0) != 0
            && entry.rfind ("XDG_DATA_HOME=", 0) != 0 && entry.rfind ("SESSION_MANAGER=", 0) != 0)
            entries.push_back (entry);
    }

    std::vector<char*> envp;

    for (auto& e : entries)
        envp.push_back (e.data());

    envp.push_back (nullptr);

    std::vector<std::string> arguments { *program };

    if (kind == Kind::openbox)
        arguments.emplace_back ("--sm-disable");

    std::vector<char*> argv;

    for (auto& a : arguments)
        argv.push_back (a.data());

    argv.push_back (nullptr);

    pid_t pid = 0;

    if (posix_spawn (&pid, program->c_str(), nullptr, nullptr, argv.data(), envp.data()) != 0)
    {
        why = "could not start " + *program;
        return;
    }

    child.emplace (pid);
    const auto end = std::chrono::steady_clock::now() + WaitLimits::hang();

    while (std::chrono::steady_clock::now() < end)
    {
        if (const auto status = child->poll())
        {
            why = *program + " ended at its start with status " + std::to_string (*status);
            return;
        }

        if (managesTheScreen())
        {
            running = takesAWindow (end);

            if (! running)
                why = *program + " took no window into a frame";

            return;
        }

        juce::Thread::sleep (10);
    }

    why = *program + " did not take the screen";
}

WindowManager::~WindowManager()
{
    if (child.has_value() && ! child->poll().has_value())
    {
        // Ended by the signal, or killed after the limit: gone and waited
        // for either way.
        kill (child->id(), SIGTERM);
        (void) child->waitForEnd (60);
    }

    child.reset();

    if (home != juce::File())
        home.deleteRecursively();
}
