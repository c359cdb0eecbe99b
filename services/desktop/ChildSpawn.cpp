#include "services/desktop/ChildSpawn.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

extern char** environ;

namespace
{
bool isExecutableFile (const juce::File& file)
{
    return file.existsAsFile() && ::access (file.getFullPathName().toRawUTF8(), X_OK) == 0;
}

// The environment of this process with the entries given put in place of
// those of the same names.
std::vector<std::string> environmentWith (const std::vector<std::string>& extra)
{
    std::vector<std::string> entries;

    for (auto** entry = environ; entry != nullptr && *entry != nullptr; ++entry)
    {
        const std::string text (*entry);
        const auto name = text.substr (0, text.find ('=') + 1);
        bool replaced = false;

        for (const auto& e : extra)
            replaced = replaced || e.compare (0, name.size(), name) == 0;

        if (! replaced)
            entries.push_back (text);
    }

    entries.insert (entries.end(), extra.begin(), extra.end());
    return entries;
}

std::vector<char*> pointersTo (std::vector<std::string>& texts)
{
    std::vector<char*> pointers;

    for (auto& text : texts)
        pointers.push_back (text.data());

    pointers.push_back (nullptr);
    return pointers;
}

// The kernel's pid descriptors, called directly: the C library's header for
// them declares them without C linkage (glibc 2.36).
int openPidFd (pid_t pid)
{
    return (int) ::syscall (SYS_pidfd_open, pid, 0u);
}

// What the child starts with: its descriptors and signals.
class SpawnSetup
{
public:
    SpawnSetup (int outputFd, ChildSpawn::Session session)
    {
        posix_spawn_file_actions_init (&actions);
        posix_spawnattr_init (&attributes);

        posix_spawn_file_actions_addopen (&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);

        if (outputFd >= 0)
            posix_spawn_file_actions_adddup2 (&actions, outputFd, STDOUT_FILENO);
        else
            posix_spawn_file_actions_addopen (&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);

        posix_spawn_file_actions_addopen (&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addclosefrom_np (&actions, STDERR_FILENO + 1);

        // A host may block or ignore signals; the child starts as a program
        // started from a shell.
        sigset_t none, defaults;
        sigemptyset (&none);
        sigemptyset (&defaults);

        for (const int s : { SIGPIPE, SIGCHLD, SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM })
            sigaddset (&defaults, s);

        posix_spawnattr_setsigmask (&attributes, &none);
        posix_spawnattr_setsigdefault (&attributes, &defaults);
        posix_spawnattr_setflags (&attributes, (short) (POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF
                                                        | (session == ChildSpawn::Session::own ? POSIX_SPAWN_SETSID : 0)));
    }

    ~SpawnSetup()
    {
        posix_spawn_file_actions_destroy (&actions);
        posix_spawnattr_destroy (&attributes);
    }

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;

private:
    JUCE_DECLARE_NON_COPYABLE (SpawnSetup)
};
} // namespace

std::optional<juce::File> ChildSpawn::findProgram (const juce::String& nameOrPath)
{
    if (nameOrPath.isEmpty())
        return std::nullopt;

    const auto here = juce::File::getCurrentWorkingDirectory();

    if (nameOrPath.containsChar ('/'))
    {
        const auto file = here.getChildFile (nameOrPath);
        return isExecutableFile (file) ? std::optional<juce::File> (file) : std::nullopt;
    }

    const auto path = juce::SystemStats::getEnvironmentVariable ("PATH", {});

    for (const auto& folder : juce::StringArray::fromTokens (path, ":", {}))
    {
        if (folder.isEmpty())
            continue;

        const auto candidate = here.getChildFile (folder).getChildFile (nameOrPath);

        if (isExecutableFile (candidate))
            return candidate;
    }

    return std::nullopt;
}

std::optional<ChildSpawn::Child> ChildSpawn::start (const Command& command, int outputFd, Session session)
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (command.arguments.empty())
        return std::nullopt;

    SpawnSetup setup (outputFd, session);
    auto arguments = command.arguments;
    auto environment = environmentWith (command.extraEnvironment);
    auto argv = pointersTo (arguments);
    auto envp = pointersTo (environment);
    pid_t pid = -1;

    if (::posix_spawn (&pid, argv[0], &setup.actions, &setup.attributes, argv.data(), envp.data()) != 0)
        return std::nullopt;

    const int pidFd = openPidFd (pid);

    if (pidFd >= 0)
        return Child { pid, pidFd };

    // Gone already: a host's handler for SIGCHLD waited for any child, or
    // the host ignores SIGCHLD, which reaps every child at its end. The id
    // may be another process's by now: nothing is sent to it.
    if (errno == ESRCH)
        return Child { pid, -1 };

    // A kernel without pid descriptors: the child cannot be followed without
    // the risk of waiting for another. It has not run long: it is ended and
    // reaped at once, and the caller does without it.
    ::kill (pid, SIGKILL);

    while (::waitpid (pid, nullptr, 0) < 0 && errno == EINTR)
    {
    }

    return std::nullopt;
}
