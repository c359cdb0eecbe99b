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

// Whether the manager has taken a window of its own mapped: its event loop
// runs. Openbox redirects the root's children at the start of its start-up
// and only then reads its settings and theme; the request to map a window
// made meanwhile may be lost, and the window never shown. The probe asks
// again while it is not taken (a request is lost only in that stretch).
bool framesAProbeWindow (const std::chrono::steady_clock::time_point end)
{
    Display* display = XOpenDisplay (nullptr);

    if (display == nullptr)
        return false;

    const auto root = DefaultRootWindow (display);
    const auto probe = XCreateSimpleWindow (display, root, 0, 0, 10, 10, 0, 0, 0);
    XMapWindow (display, probe);
    XSync (display, False);
    bool framed = false;

    while (! framed && std::chrono::steady_clock::now() < end)
    {
        ::Window rootAgain = 0, parent = 0;
        ::Window* children = nullptr;
        unsigned count = 0;

        if (XQueryTree (display, probe, &rootAgain, &parent, &children, &count) != 0)
        {
            framed = parent != root;

            if (children != nullptr)
                XFree (children);
        }

        if (! framed)
        {
            XWindowAttributes attributes {};

            if (XGetWindowAttributes (display, probe, &attributes) != 0 && attributes.map_state == IsUnmapped)
                XMapWindow (display, probe);

            XSync (display, False);
            juce::Thread::sleep (10);
        }
    }

    XDestroyWindow (display, probe);
    XCloseDisplay (display);
    return framed;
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
            running = framesAProbeWindow (end);

            if (! running)
                why = *program + " took the screen but framed no window";

            return;
        }

        juce::Thread::sleep (10);
    }

    why = *program + " did not take the screen";
}

bool WindowManager::roundTrip() const
{
    return running && framesAProbeWindow (std::chrono::steady_clock::now() + WaitLimits::hang());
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
