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
            running = true;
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
