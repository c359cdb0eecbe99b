#include "services/desktop/ChildSpawn.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <system_error>

extern char** environ;

namespace ChildSpawn
{
// Everything the child needs, made before the fork: the child is a copy of
// a process whose other threads may hold any lock, so it may only call what
// is safe in a signal handler (no allocation) until it runs the program.
struct Prepared
{
    Prepared (const Command& command, int output);

    std::vector<std::string> arguments, environment;
    std::vector<char*> argv, envp;
    int outputFd = -1;
    // The highest descriptor to close where the kernel cannot close a range.
    int highestFd = 1023;

    JUCE_DECLARE_NON_COPYABLE (Prepared)
};
} // namespace ChildSpawn

namespace
{
using ChildSpawn::Prepared;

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

// Waits for exactly the child of that id to end and reaps it. The id is the
// child's own until it is reaped, so no other child is ever waited for.
void reapById (pid_t pid)
{
    while (::waitpid (pid, nullptr, 0) < 0 && errno == EINTR)
    {
    }
}

// Waits for exactly that child to end and reaps it; returns at once when it
// is no child to wait for any more (a host's handler for SIGCHLD reaped it,
// or SIGCHLD is ignored, which reaps every child at its end). Through its
// pid descriptor, or by its id where waiting on a descriptor is refused
// (Linux before 5.4 does not know P_PIDFD, a sandbox's seccomp policy may
// refuse it): the child is unreaped then, so the id is still its own.
void reap (pid_t pid, int pidFd)
{
    siginfo_t info {};

    for (;;)
    {
        if (::waitid (P_PIDFD, (id_t) pidFd, &info, WEXITED) == 0 || errno == ECHILD)
            return;

        if (errno != EINTR)
            break;
    }

    reapById (pid);
}

// Kills a child whose end its watcher has not told yet: through its pid
// descriptor, or by its id where a sandbox refuses signals through one. The
// id is the child's until the watcher reaps it, which the watcher tells
// right after; the kernel hands ids out in turn up to the highest before it
// starts again, so a freed one comes back only after a full round: that
// moment is no risk.
void killChild (pid_t pid, int pidFd)
{
    if (::syscall (SYS_pidfd_send_signal, pidFd, SIGKILL, nullptr, 0u) != 0 && errno != ESRCH)
        ::kill (pid, SIGKILL);
}

//==============================================================================
// What runs in the child. Each step is safe in a copy of a multi-threaded
// process; a step that fails tells the parent its error through the report
// pipe, which the program's start closes.
[[noreturn]] void giveUp (int reportFd)
{
    const int error = errno;
    (void) ! ::write (reportFd, &error, sizeof (error));
    ::_exit (127);
}

// Every descriptor from 3 up closed, but the one given.
void closeAllBut (int kept, int highestFd)
{
    const bool below = kept == 3 || ::close_range (3, (unsigned) kept - 1, 0) == 0;

    if (below && ::close_range ((unsigned) kept + 1, ~0u, 0) == 0)
        return;

    for (int fd = 3; fd <= highestFd; ++fd)
        if (fd != kept)
            ::close (fd);
}

[[noreturn]] void runProgram (const Prepared& prepared, int reportFd)
{
    // Every descriptor the child keeps is first put above the standard ones,
    // which are then filled in: the caller's output may be one of them (a
    // host that closed its own input and output).
    const int report = ::fcntl (reportFd, F_DUPFD_CLOEXEC, 3);

    if (report < 0)
        giveUp (reportFd);

    const int opened = ::open ("/dev/null", O_RDWR | O_CLOEXEC);
    const int null = opened < 0 ? -1 : ::fcntl (opened, F_DUPFD_CLOEXEC, 3);
    const int output = prepared.outputFd < 0 ? null : ::fcntl (prepared.outputFd, F_DUPFD_CLOEXEC, 3);

    if (null < 0 || output < 0 || ::dup2 (null, STDIN_FILENO) < 0 || ::dup2 (output, STDOUT_FILENO) < 0
        || ::dup2 (null, STDERR_FILENO) < 0)
        giveUp (report);

    closeAllBut (report, prepared.highestFd);

    // Every signal at its default, then none blocked: the fork came with all
    // of them blocked, so that no handler of the host's ran in the child.
    struct sigaction defaults {};
    defaults.sa_handler = SIG_DFL;
    sigemptyset (&defaults.sa_mask);

    for (int s = 1; s < NSIG; ++s)
        if (s != SIGKILL && s != SIGSTOP)
            (void) ::sigaction (s, &defaults, nullptr);

    sigset_t none;
    sigemptyset (&none);
    ::sigprocmask (SIG_SETMASK, &none, nullptr);

    ::execve (prepared.argv[0], prepared.argv.data(), prepared.envp.data());
    giveUp (report);
}

//==============================================================================
// Forks with every signal blocked (no handler of the host's may run in the
// child before it has set them to their defaults); the thread's own mask is
// put back in the parent. _Fork runs none of the handlers the host's
// libraries registered for a fork, and is safe in a multi-threaded process.
pid_t forkWithSignalsBlocked()
{
    sigset_t all, previous;
    sigfillset (&all);
    ::pthread_sigmask (SIG_SETMASK, &all, &previous);
    const pid_t pid = ::_Fork();

    if (pid != 0)
        ::pthread_sigmask (SIG_SETMASK, &previous, nullptr);

    return pid;
}

// Whether the program runs: the report's end closed with no error in it.
bool programRuns (int reportFd)
{
    int error = 0;
    ssize_t got;

    do
        got = ::read (reportFd, &error, sizeof (error));
    while (got < 0 && errno == EINTR);

    ::close (reportFd);
    return got == 0;
}

enum class Way
{
    // The program itself the child of the calling thread, killed by the
    // kernel when that thread ends.
    tiedToThisThread,
    // A go-between child that starts the program in a session of its own
    // and ends at once.
    onItsOwn
};

struct Forked
{
    pid_t pid = -1;
    int pidFd = -1;
    bool programRuns = false;
};

std::optional<Forked> forkFor (const Prepared& prepared, Way way)
{
    int report[2] = { -1, -1 };

    if (::pipe2 (report, O_CLOEXEC) != 0)
        return std::nullopt;

    const pid_t parent = ::getpid();
    const pid_t pid = forkWithSignalsBlocked();

    if (pid == 0)
    {
        if (way == Way::tiedToThisThread)
        {
            if (::prctl (PR_SET_PDEATHSIG, SIGKILL) != 0)
                giveUp (report[1]);

            // The host died before the line above: nobody waits for this.
            if (::getppid() != parent)
                ::_exit (127);
        }
        else
        {
            const pid_t program = ::_Fork();

            if (program < 0)
                giveUp (report[1]);

            if (program > 0)
                ::_exit (0);

            if (::setsid() < 0)
                giveUp (report[1]);
        }

        runProgram (prepared, report[1]);
    }

    ::close (report[1]);

    if (pid < 0)
    {
        ::close (report[0]);
        return std::nullopt;
    }

    Forked forked { pid, openPidFd (pid), false };
    const int pidFdError = errno;
    forked.programRuns = programRuns (report[0]);

    // Gone already: a host's handler for SIGCHLD waited for any child, or
    // the host ignores SIGCHLD. The id may be another process's by now.
    if (forked.pidFd < 0 && pidFdError == ESRCH)
        return forked;

    if (forked.pidFd < 0)
    {
        // A kernel without pid descriptors: the child cannot be followed
        // without the risk of waiting for another later. It has not run long:
        // it is ended and reaped at once, and the caller does without it. A
        // go-between has ended by itself.
        if (way == Way::tiedToThisThread)
            ::kill (pid, SIGKILL);

        reapById (pid);
        return std::nullopt;
    }

    return forked;
}
} // namespace

//==============================================================================
ChildSpawn::Prepared::Prepared (const Command& command, int output)
    : arguments (command.arguments),
      environment (environmentWith (command.extraEnvironment)),
      argv (pointersTo (arguments)),
      envp (pointersTo (environment)),
      outputFd (output),
      highestFd ((int) std::clamp (::sysconf (_SC_OPEN_MAX), 1024L, 65536L))
{
}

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

bool ChildSpawn::startOnItsOwn (const Command& command)
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (command.arguments.empty())
        return false;

    const Prepared prepared (command, -1);
    const auto goBetween = forkFor (prepared, Way::onItsOwn);

    if (! goBetween.has_value())
        return false;

    // It ends as soon as it has started the program.
    if (goBetween->pidFd >= 0)
    {
        reap (goBetween->pid, goBetween->pidFd);
        ::close (goBetween->pidFd);
    }

    return goBetween->programRuns;
}

//==============================================================================
std::unique_ptr<ChildSpawn::Child> ChildSpawn::Child::start (const Command& command, int outputFd)
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (command.arguments.empty())
        return nullptr;

    const Prepared prepared (command, outputFd);
    std::unique_ptr<Child> child (new Child());
    auto running = child->started.get_future();

    {
        // The watcher takes none of the host's signals (its handlers run on
        // the host's own threads): it starts with them all blocked.
        sigset_t all, previous;
        sigfillset (&all);
        ::pthread_sigmask (SIG_SETMASK, &all, &previous);

        try
        {
            child->watcher = std::thread ([c = child.get(), &prepared] { c->watch (prepared); });
        }
        catch (const std::system_error&)
        {
            // No thread to be had: nothing started.
        }

        ::pthread_sigmask (SIG_SETMASK, &previous, nullptr);
    }

    if (! child->watcher.joinable())
        return nullptr;

    // The fork and the program's start: moments. The watcher is done with
    // what was prepared once it has told.
    if (! running.get())
    {
        child->watcher.join();
        return nullptr;
    }

    return child;
}

void ChildSpawn::Child::watch (const Prepared& prepared)
{
    const auto forked = forkFor (prepared, Way::tiedToThisThread);

    if (forked.has_value() && ! forked->programRuns && forked->pidFd >= 0)
    {
        reap (forked->pid, forked->pidFd);
        ::close (forked->pidFd);
    }

    if (! forked.has_value() || ! forked->programRuns)
    {
        started.set_value (false);
        return;
    }

    pid = forked->pid;
    pidFd = forked->pidFd;
    started.set_value (true);

    if (pidFd >= 0)
        reap (pid, pidFd);

    ended.store (true, std::memory_order_release);
}

ChildSpawn::Child::~Child()
{
    if (pidFd >= 0 && ! hasEnded())
        killChild (pid, pidFd);

    if (watcher.joinable())
        watcher.join();

    if (pidFd >= 0)
        ::close (pidFd);
}
