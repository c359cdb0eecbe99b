#include "services/desktop/ChooserProcess.h"
#include "services/desktop/ExternalLauncher.h"
#include "tests/common/FakeOpeners.h"
#include "tests/common/FakeZenity.h"
#include "tests/common/MessagePump.h"
#include "tests/common/TestInChild.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

// The system's file dialog as a child process of the plug-in: what it is
// told (the folder, the file, the patterns, the window it belongs to), that
// the host's own process is left as it was (its working folder, its
// environment, its descriptors, its signals), that a dialog the plug-in ends
// is reaped, never left a zombie of the host, while no other child of the
// host is ever waited for, whatever the host does with SIGCHLD, and that the
// dialog lives as long as its part of the plug-in and no longer than the
// host's process.

namespace
{
// An environment variable set for the test's lifetime, and put back after.
class ScopedVariable
{
public:
    ScopedVariable (const char* n, const std::optional<std::string>& value) : name (n)
    {
        if (const char* old = std::getenv (name))
            previous = old;

        if (value.has_value())
            setenv (name, value->c_str(), 1);
        else
            unsetenv (name);
    }

    ~ScopedVariable()
    {
        if (previous.has_value())
            setenv (name, previous->c_str(), 1);
        else
            unsetenv (name);
    }

private:
    const char* name;
    std::optional<std::string> previous;
};

// A program of that name that does nothing, first on the path.
class FakeProgram
{
public:
    explicit FakeProgram (const juce::String& name)
        : folder (juce::File::createTempFile ("programs")),
          path ("PATH", (folder.getFullPathName() + ":" + juce::String (std::getenv ("PATH"))).toStdString())
    {
        folder.createDirectory();
        program = folder.getChildFile (name);
        program.replaceWithText ("#!/bin/sh\nexit 1\n", false, false, "\n");
        program.setExecutePermission (true);
    }

    ~FakeProgram() { folder.deleteRecursively(); }

    juce::File folder, program;

private:
    ScopedVariable path;
};

std::vector<std::string> linesOf (const juce::File& file, char separator)
{
    juce::MemoryBlock bytes;
    file.loadFileAsData (bytes);
    std::vector<std::string> lines;
    std::string line;

    for (size_t i = 0; i < bytes.getSize(); ++i)
    {
        const auto c = static_cast<const char*> (bytes.getData())[i];

        if (c == separator)
            lines.push_back (std::exchange (line, {}));
        else
            line += c;
    }

    return lines;
}

// A child of this process (as a host's own children are), running until killed.
struct Child
{
    pid_t pid = -1;

    static Child sleeping()
    {
        Child child;
        char sleepProgram[] = "/bin/sleep", seconds[] = "600";
        char* argv[] = { sleepProgram, seconds, nullptr };
        posix_spawn (&child.pid, sleepProgram, nullptr, nullptr, argv, environ);
        return child;
    }

    [[nodiscard]] bool isZombie() const
    {
        const auto stat = juce::File ("/proc/" + juce::String (pid) + "/stat").loadFileAsString();
        return stat.fromLastOccurrenceOf (")", false, false).trim().startsWith ("Z");
    }
};

int pidFdOf (pid_t pid)
{
    return (int) syscall (SYS_pidfd_open, pid, 0u);
}

// Whether the process of a pid descriptor has ended (for a process of any
// parent, which the id alone could not tell once the id is handed on).
bool hasEndedThrough (int pidFd)
{
    pollfd ended { pidFd, POLLIN, 0 };
    return ::poll (&ended, 1, 0) == 1;
}

// The bits of a signal mask line of /proc/<pid>/status ("SigBlk:", "SigIgn:").
juce::String signalLine (int pid, const juce::String& name)
{
    juce::StringArray lines;
    lines.addLines (juce::File ("/proc/" + juce::String (pid) + "/status").loadFileAsString());

    for (const auto& line : lines)
        if (line.startsWith (name))
            return line.fromFirstOccurrenceOf (":", false, false).trim();

    return {};
}

std::string runningTestName()
{
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    return std::string (info->test_suite_name()) + "." + info->name();
}

// A host that blocks SIGUSR1 on its thread and ignores SIGPIPE, for as long
// as this lives.
class HostsOwnSignals
{
public:
    HostsOwnSignals()
    {
        sigset_t blocked;
        sigemptyset (&blocked);
        sigaddset (&blocked, SIGUSR1);
        pthread_sigmask (SIG_BLOCK, &blocked, &previousMask);
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigaction (SIGPIPE, &ignore, &previousPipe);
    }

    ~HostsOwnSignals()
    {
        pthread_sigmask (SIG_SETMASK, &previousMask, nullptr);
        sigaction (SIGPIPE, &previousPipe, nullptr);
    }

    [[nodiscard]] bool areAsTheHostSetThem() const
    {
        sigset_t mask;
        struct sigaction pipe {};
        pthread_sigmask (SIG_SETMASK, nullptr, &mask);
        sigaction (SIGPIPE, nullptr, &pipe);
        return sigismember (&mask, SIGUSR1) == 1 && pipe.sa_handler == SIG_IGN;
    }

private:
    sigset_t previousMask {};
    struct sigaction previousPipe {};
};

// What the host does with SIGCHLD, for as long as this lives.
class HostsSigchld
{
public:
    enum class Disposition
    {
        // The default: the host waits for its own children.
        itsDefault,
        // Ignored: the kernel reaps every child at its end.
        ignored,
        // A handler that waits for any child (a host's loop for its own).
        waitsForAny
    };

    explicit HostsSigchld (Disposition d)
    {
        struct sigaction action {};
        sigemptyset (&action.sa_mask);
        action.sa_flags = SA_RESTART;

        if (d == Disposition::itsDefault)
            action.sa_handler = SIG_DFL;
        else if (d == Disposition::ignored)
            action.sa_handler = SIG_IGN;
        else
            action.sa_handler = [] (int)
            {
                const int saved = errno;

                while (::waitpid (-1, nullptr, WNOHANG) > 0)
                {
                }

                errno = saved;
            };

        sigaction (SIGCHLD, &action, &previous);
    }

    ~HostsSigchld() { sigaction (SIGCHLD, &previous, nullptr); }

private:
    struct sigaction previous {};
};
} // namespace

// What the dialog program is told: as JUCE tells zenity and kdialog, with
// the host's window given to the dialog itself (its --attach, and WINDOWID
// in its own environment) and the folder as a path rather than by changing
// the host's working folder.
TEST (ChooserProcessCommand, TellsTheDialogTheFolderTheFileThePatternsAndTheWindow)
{
    const auto folder = juce::File::createTempFile ("start");
    ASSERT_TRUE (folder.createDirectory());
    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getFullPathName().toStdString();
    const auto in = folder.getFullPathName().toStdString();

    struct Case
    {
        const char* what;
        const char* program; // "zenity" or "kdialog" (in a KDE session)
        ChooserProcess::Request request;
        std::vector<std::string> arguments; // after the program
        std::vector<std::string> environment;
    };

    const auto request = [&] (bool save, bool confirm, juce::File location, std::uint32_t parent)
    {
        ChooserProcess::Request r;
        r.save = save;
        r.confirmOverwrite = confirm;
        r.title = save ? "File to be exported" : "Select local data package to be imported";
        r.initialLocation = location;
        r.patterns = "*.zip";
        r.parentWindow = parent;
        return r;
    };

    const Case cases[] = {
        { "opening in a folder, for a window", "zenity", request (false, false, folder, 4660),
          { "--file-selection", "--title=Select local data package to be imported", "--file-filter=*.zip",
            "--filename=" + in + "/", "--attach=4660" },
          { "WINDOWID=4660" } },
        { "saving a file in a folder, asking before replacing", "zenity",
          request (true, true, folder.getChildFile ("export.zip"), 0),
          { "--file-selection", "--confirm-overwrite", "--title=File to be exported", "--save", "--file-filter=*.zip",
            "--filename=" + in + "/export.zip" },
          {} },
        { "saving into a folder that is gone: the home folder", "zenity",
          request (true, false, folder.getChildFile ("gone").getChildFile ("export.zip"), 0),
          { "--file-selection", "--title=File to be exported", "--save", "--file-filter=*.zip",
            "--filename=" + home + "/export.zip" },
          {} },
        { "kdialog in a KDE session", "kdialog", request (true, true, folder.getChildFile ("export.zip"), 4660),
          { "--title=File to be exported", "--attach", "4660", "--getsavefilename", in + "/export.zip", "(*.zip)" },
          {} },
    };

    for (const auto& c : cases)
    {
        const FakeProgram zenity ("zenity");
        const bool kde = std::string (c.program) == "kdialog";
        const std::optional<FakeProgram> kdialog = kde ? std::optional<FakeProgram> (std::in_place, "kdialog") : std::nullopt;
        const ScopedVariable session ("KDE_FULL_SESSION", kde ? std::optional<std::string> ("true") : std::nullopt);

        const auto command = ChooserProcess::commandFor (c.request);
        ASSERT_TRUE (command.has_value()) << c.what;
        const auto program = (kde ? kdialog->program : zenity.program).getFullPathName().toStdString();
        std::vector<std::string> expected { program };
        expected.insert (expected.end(), c.arguments.begin(), c.arguments.end());

        EXPECT_EQ (command->arguments, expected) << c.what;
        EXPECT_EQ (command->extraEnvironment, c.environment) << c.what;
    }

    folder.deleteRecursively();
}

// The dialog runs with nothing of the host's but its environment (with the
// window it belongs to): no descriptor of the host's, its input empty, no
// signal blocked or ignored that the host blocks or ignores; and the host's
// own working folder, environment and signals stay as they were.
TEST (ChooserProcess, LeavesTheHostsProcessAsItWas)
{
    const HostsOwnSignals hostsSignals;

    FakeZenity zenity;
    ASSERT_TRUE (zenity.isReady());
    const ScopedVariable noAnswer ("FAKE_ZENITY_ANSWER", std::nullopt);
    const ScopedVariable noWindow ("WINDOWID", std::nullopt);

    const auto folder = juce::File::createTempFile ("start");
    ASSERT_TRUE (folder.createDirectory());
    const auto workingFolder = juce::File::getCurrentWorkingDirectory();

    // A descriptor of the host's that any child would inherit, of a file no
    // other process opens.
    const auto hostsOwnFile = folder.getChildFile ("hosts-own");
    ASSERT_TRUE (hostsOwnFile.create());
    const int hostsOwn = ::open (hostsOwnFile.getFullPathName().toRawUTF8(), O_RDONLY);
    ASSERT_GE (hostsOwn, 0);

    ChooserProcess::Request request;
    request.initialLocation = folder;
    request.parentWindow = 4660;
    auto process = ChooserProcess::start (request, [] (std::optional<juce::File>) {});
    ASSERT_NE (process, nullptr);
    ASSERT_TRUE (MessagePump::runUntil ([&] { return zenity.hasStarted(); }));
    const auto pid = zenity.takeProcessId();
    ASSERT_EQ (pid, process->getProcessId());

    EXPECT_EQ (juce::File::getCurrentWorkingDirectory(), workingFolder);
    EXPECT_EQ (std::getenv ("WINDOWID"), nullptr);

    // The fake's script has run into its waiting program, which waits: its
    // name shows while the exec is still under way (its environment is then
    // empty, the shell's descriptors still open), and as it starts it opens
    // files of its own for a moment.
    const auto proc = juce::File ("/proc/" + juce::String (*pid));
    ASSERT_TRUE (MessagePump::runUntil ([&]
    {
        const auto stat = proc.getChildFile ("stat").loadFileAsString();
        return stat.contains ("(sleep)") && stat.fromLastOccurrenceOf (")", false, false).trim().startsWith ("S");
    }));
    const auto environment = linesOf (proc.getChildFile ("environ"), '\0');
    EXPECT_NE (std::find (environment.begin(), environment.end(), "WINDOWID=4660"), environment.end());

    juce::StringArray descriptors;

    for (const auto& entry : proc.getChildFile ("fd").findChildFiles (juce::File::findFilesAndDirectories, false))
        descriptors.add (entry.getFileName());

    descriptors.sortNatural();
    EXPECT_EQ (descriptors.joinIntoString (" "), "0 1 2");

    const auto hostsFile = juce::File ("/proc/self/fd/" + juce::String (hostsOwn)).getLinkedTarget();
    ASSERT_TRUE (hostsFile.getFileName().startsWith ("hosts-own")) << hostsFile.getFullPathName();

    for (const auto& entry : proc.getChildFile ("fd").findChildFiles (juce::File::findFilesAndDirectories, false))
        EXPECT_NE (entry.getLinkedTarget(), hostsFile) << "descriptor " << entry.getFileName();

    EXPECT_EQ (proc.getChildFile ("fd/0").getLinkedTarget().getFullPathName(), "/dev/null");

    EXPECT_EQ (signalLine (*pid, "SigBlk:"), "0000000000000000");
    EXPECT_EQ (signalLine (*pid, "SigIgn:"), "0000000000000000");

    EXPECT_TRUE (hostsSignals.areAsTheHostSetThem()) << "the host's own signals were changed";

    ::close (hostsOwn);
    process.reset();
    EXPECT_TRUE (MessagePump::runUntil ([&] { return FakeZenity::hasBeenReaped (*pid); }));
    folder.deleteRecursively();
}

namespace
{
// Starts a dialog that answers, or one the plug-in ends first, and ends its
// process: the dialog is reaped by then, and it answered the chosen file
// once, or nothing.
void expectAnsweredOnceAndReaped (FakeZenity& zenity, const juce::File& chosen, bool answers)
{
    SCOPED_TRACE (answers ? "answers" : "ended first");
    const ScopedVariable answer ("FAKE_ZENITY_ANSWER",
                                 answers ? std::optional<std::string> (chosen.getFullPathName().toStdString())
                                         : std::nullopt);
    std::vector<std::optional<juce::File>> answered;
    auto process = ChooserProcess::start ({}, [&] (std::optional<juce::File> f) { answered.push_back (f); });
    ASSERT_NE (process, nullptr);
    ASSERT_TRUE (MessagePump::runUntil ([&] { return zenity.hasStarted(); }));
    const auto pid = zenity.takeProcessId();
    ASSERT_TRUE (pid.has_value());

    if (answers)
    {
        ASSERT_TRUE (MessagePump::runUntil ([&] { return ! answered.empty(); }));
    }

    process.reset();
    EXPECT_TRUE (FakeZenity::hasBeenReaped (*pid));
    EXPECT_EQ (answered, answers ? std::vector<std::optional<juce::File>> { chosen }
                                 : std::vector<std::optional<juce::File>>());
}
} // namespace

// The answer is the file the dialog printed, once; a dialog that ended by
// itself, or that the plug-in ended first, is reaped by the time its process
// is gone, and one ended first answers nothing.
TEST (ChooserProcess, AnswersOnceAndLeavesNoZombie)
{
    FakeZenity zenity;
    ASSERT_TRUE (zenity.isReady());
    const auto chosen = zenity.fileNamed ("chosen.zip");

    for (const bool answers : { true, false })
        expectAnsweredOnceAndReaped (zenity, chosen, answers);
}

// Whatever the host does with SIGCHLD (waits for its own children, ignores
// the signal, or has a handler that waits for any child), a dialog that
// answers answers once, one the plug-in ends is ended and reaped without a
// hang, a page or folder handed to the desktop's opener leaves no child
// behind, and a child of the host's own that ended is left to the host.
TEST (ChildSpawn, ReapsItsOwnChildrenOnlyWhateverTheHostDoesWithSigchld)
{
    using Disposition = HostsSigchld::Disposition;
    FakeZenity zenity;
    ASSERT_TRUE (zenity.isReady());
    const auto chosen = zenity.fileNamed ("chosen.zip");

    for (const auto disposition : { Disposition::itsDefault, Disposition::ignored, Disposition::waitsForAny })
    {
        const auto what = disposition == Disposition::itsDefault ? "the default"
                          : disposition == Disposition::ignored  ? "ignored"
                                                                 : "a handler that waits for any child";
        SCOPED_TRACE (what);

        // A child of the host's own ended by itself and stays a zombie until
        // the host waits for it (a host that waits for any child in its
        // handler would take it at the next SIGCHLD).
        const bool hostWaitsForItsOwn = disposition != Disposition::waitsForAny;
        auto hosts = Child::sleeping();
        ASSERT_GT (hosts.pid, 0);
        ::kill (hosts.pid, SIGKILL);
        ASSERT_TRUE (MessagePump::runUntil ([&] { return hosts.isZombie(); }));
        const HostsSigchld host (disposition);

        for (const bool answers : { true, false })
            expectAnsweredOnceAndReaped (zenity, chosen, answers);

        {
            FakeOpeners openers;
            ASSERT_TRUE (openers.isReady());
            openers.add ("xdg-open");
            EXPECT_TRUE (SystemLauncher().openUrl (juce::URL ("https://example.com/")));
        }

        // The host's child is still there for the host to wait for, and
        // nothing of ours is left to wait for.
        if (hostWaitsForItsOwn)
        {
            EXPECT_TRUE (hosts.isZombie());
            EXPECT_EQ (::waitpid (hosts.pid, nullptr, 0), hosts.pid);
        }

        EXPECT_EQ (::waitpid (-1, nullptr, WNOHANG), -1) << "a child of ours was left behind";
    }
}

// JUCE's VST2 wrapper on Linux ends its message thread at each host call
// into the editor and starts another: a dialog started on a message thread
// that ends runs on, and answers after that thread is gone.
TEST (ChooserProcess, RunsOnAfterTheThreadThatStartedItEnds)
{
    FakeZenity zenity;
    ASSERT_TRUE (zenity.isReady());
    ASSERT_TRUE (zenity.holdAnswers());
    const auto chosen = zenity.fileNamed ("chosen.zip");
    const ScopedVariable answer ("FAKE_ZENITY_ANSWER", chosen.getFullPathName().toStdString());

    std::vector<std::optional<juce::File>> answered;
    std::unique_ptr<ChooserProcess> process;
    pid_t startersId = 0;
    auto* messages = juce::MessageManager::getInstance();

    std::thread starter ([&]
    {
        startersId = ::gettid();
        messages->setCurrentThreadAsMessageThread();
        process = ChooserProcess::start ({}, [&] (std::optional<juce::File> f) { answered.push_back (f); });
    });
    starter.join();
    messages->setCurrentThreadAsMessageThread();
    ASSERT_NE (process, nullptr);

    // The thread is gone when the kernel has let go of it, which comes after
    // what its end sends to the children it started.
    const auto task = juce::File ("/proc/self/task/" + juce::String (startersId));
    ASSERT_TRUE (MessagePump::runUntil ([&] { return ! task.exists(); }));
    ASSERT_TRUE (MessagePump::runUntil ([&] { return zenity.hasStarted(); }));

    ASSERT_TRUE (MessagePump::runUntil ([&] { return zenity.letGo(); })) << "the dialog ended with the thread";
    ASSERT_TRUE (MessagePump::runUntil ([&] { return ! answered.empty(); }));
    EXPECT_EQ (answered, std::vector<std::optional<juce::File>> { chosen });
}

// The host's process dies (killed) with the dialog open: the dialog ends
// with it, rather than stay on the screen with nobody to answer.
TEST (ChooserProcess, EndsWhenTheHostsProcessDies)
{
    constexpr const char* hostRole = "BRACKWATER_DIALOG_HOST";

    if (std::getenv (hostRole) != nullptr)
    {
        // The host: the dialog opened, then the host waits until killed.
        auto process = ChooserProcess::start ({}, [] (std::optional<juce::File>) {});
        ASSERT_NE (process, nullptr);

        for (;;)
            ::pause();
    }

    FakeZenity zenity;
    ASSERT_TRUE (zenity.isReady());
    const ScopedVariable noAnswer ("FAKE_ZENITY_ANSWER", std::nullopt);

    auto host = TestInChild::start (runningTestName(), { { std::string (hostRole) + "=1" }, {} }, { "--gtest_brief=1" });
    ASSERT_TRUE (host.has_value());
    ASSERT_TRUE (MessagePump::runUntil ([&] { return zenity.hasStarted() || host->poll().has_value(); }));
    const auto pid = zenity.takeProcessId();
    ASSERT_TRUE (pid.has_value()) << "the host ended before its dialog started";

    // Known by a descriptor: the id alone may be another's once it ended.
    const int dialog = pidFdOf (*pid);
    ASSERT_GE (dialog, 0);
    EXPECT_FALSE (hasEndedThrough (dialog));

    ::kill (host->id(), SIGKILL);
    EXPECT_EQ (host->waitForEnd (30), 128 + SIGKILL);
    EXPECT_TRUE (MessagePump::runUntil ([&] { return hasEndedThrough (dialog); }))
        << "the dialog stayed after its host died";

    syscall (SYS_pidfd_send_signal, dialog, SIGKILL, nullptr, 0u);
    ::close (dialog);
}

namespace
{
// Where the kernel or a sandbox refuses to wait on a pid descriptor: Linux
// before 5.4 does not know P_PIDFD (EINVAL), a sandbox's seccomp policy
// refuses it (ENOSYS or EPERM, as its rules say), and a policy may refuse to
// signal through one as well. A seccomp filter of this process's, for the
// rest of its life (a filter cannot be taken back): in a child test process
// only.
struct RefusedPidDescriptorCalls
{
    int waitidError = 0;
    // 0: signals through a pid descriptor are let through.
    int sendSignalError = 0;

    [[nodiscard]] bool install() const
    {
#if defined(__x86_64__)
        constexpr std::uint32_t arch = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
        constexpr std::uint32_t arch = AUDIT_ARCH_AARCH64;
#else
        constexpr std::uint32_t arch = 0; // no filter written for it
#endif
        if (arch == 0)
            return false;

        // The low half of the first argument, the id's type (little-endian).
        constexpr std::uint32_t firstArgument = offsetof (seccomp_data, args);
        std::vector<sock_filter> program {
            BPF_STMT (BPF_LD | BPF_W | BPF_ABS, offsetof (seccomp_data, arch)),
            BPF_JUMP (BPF_JMP | BPF_JEQ | BPF_K, arch, 1, 0),
            BPF_STMT (BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
            BPF_STMT (BPF_LD | BPF_W | BPF_ABS, offsetof (seccomp_data, nr)),
            BPF_JUMP (BPF_JMP | BPF_JEQ | BPF_K, SYS_waitid, 0, 3),
            BPF_STMT (BPF_LD | BPF_W | BPF_ABS, firstArgument),
            BPF_JUMP (BPF_JMP | BPF_JEQ | BPF_K, P_PIDFD, 0, 1),
            BPF_STMT (BPF_RET | BPF_K, SECCOMP_RET_ERRNO | ((std::uint32_t) waitidError & SECCOMP_RET_DATA)),
        };

        if (sendSignalError != 0)
        {
            program.push_back (BPF_STMT (BPF_LD | BPF_W | BPF_ABS, offsetof (seccomp_data, nr)));
            program.push_back (BPF_JUMP (BPF_JMP | BPF_JEQ | BPF_K, SYS_pidfd_send_signal, 0, 1));
            program.push_back (
                BPF_STMT (BPF_RET | BPF_K, SECCOMP_RET_ERRNO | ((std::uint32_t) sendSignalError & SECCOMP_RET_DATA)));
        }

        program.push_back (BPF_STMT (BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
        sock_fprog filter { (unsigned short) program.size(), program.data() };

        return ::prctl (PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0
               && ::syscall (SYS_seccomp, SECCOMP_SET_MODE_FILTER, SECCOMP_FILTER_FLAG_TSYNC, &filter) == 0;
    }

    // What the kernel now answers this process's own calls.
    [[nodiscard]] bool areRefused() const
    {
        const int self = pidFdOf (::getpid());
        siginfo_t info {};
        errno = 0;
        const bool waitRefused = ::waitid (P_PIDFD, (id_t) self, &info, WEXITED | WNOHANG) == -1 && errno == waitidError;
        errno = 0;
        const bool signalAsSet = sendSignalError == 0
                                     ? ::syscall (SYS_pidfd_send_signal, self, 0, nullptr, 0u) == 0
                                     : ::syscall (SYS_pidfd_send_signal, self, 0, nullptr, 0u) == -1 && errno == sendSignalError;
        ::close (self);
        return waitRefused && signalAsSet;
    }

    [[nodiscard]] std::string text() const { return std::to_string (waitidError) + ":" + std::to_string (sendSignalError); }

    [[nodiscard]] static RefusedPidDescriptorCalls fromText (const char* text)
    {
        RefusedPidDescriptorCalls calls;
        const juce::String t (text);
        calls.waitidError = t.upToFirstOccurrenceOf (":", false, false).getIntValue();
        calls.sendSignalError = t.fromFirstOccurrenceOf (":", false, false).getIntValue();
        return calls;
    }
};
} // namespace

// Where waiting on a pid descriptor is refused, the dialog's child is waited
// for by its id, which stays the plug-in's while it is unreaped (never a wait
// for any child): the dialog opens and answers, one the plug-in ends is
// killed (by its id where signals through a descriptor are refused too) and
// reaped without a hang, and the go-between that starts the desktop's opener
// leaves no child behind. Each case in a child process of its own, which the
// seccomp filter never leaves.
TEST (ChooserProcess, OpensAndIsReapedWhereWaitingOnAPidDescriptorIsRefused)
{
    constexpr const char* refusedRole = "BRACKWATER_REFUSED_PID_DESCRIPTOR_CALLS";

    if (const char* role = std::getenv (refusedRole))
    {
        const auto refused = RefusedPidDescriptorCalls::fromText (role);
        ASSERT_TRUE (refused.install()) << "no seccomp filter";
        ASSERT_TRUE (refused.areRefused());

        FakeZenity zenity;
        ASSERT_TRUE (zenity.isReady());
        const auto chosen = zenity.fileNamed ("chosen.zip");

        {
            SCOPED_TRACE ("answers");
            ASSERT_TRUE (zenity.holdAnswers());
            const ScopedVariable answer ("FAKE_ZENITY_ANSWER", chosen.getFullPathName().toStdString());
            std::vector<std::optional<juce::File>> answered;
            auto process = ChooserProcess::start ({}, [&] (std::optional<juce::File> f) { answered.push_back (f); });
            ASSERT_NE (process, nullptr);
            ASSERT_TRUE (MessagePump::runUntil ([&] { return zenity.letGo() || ! answered.empty(); }));
            ASSERT_EQ (answered, std::vector<std::optional<juce::File>>()) << "the dialog ended before it could answer";
            ASSERT_TRUE (MessagePump::runUntil ([&] { return ! answered.empty(); }));
            EXPECT_EQ (answered, std::vector<std::optional<juce::File>> { chosen });
            const auto pid = zenity.takeProcessId();
            ASSERT_TRUE (pid.has_value());
            EXPECT_TRUE (FakeZenity::hasBeenReaped (*pid));
        }

        {
            SCOPED_TRACE ("ended first");
            const ScopedVariable noAnswer ("FAKE_ZENITY_ANSWER", std::nullopt);
            std::vector<std::optional<juce::File>> answered;
            auto process = ChooserProcess::start ({}, [&] (std::optional<juce::File> f) { answered.push_back (f); });
            ASSERT_NE (process, nullptr);
            ASSERT_TRUE (MessagePump::runUntil ([&] { return zenity.hasStarted() || ! answered.empty(); }));
            ASSERT_EQ (answered, std::vector<std::optional<juce::File>>()) << "the dialog ended by itself";
            const auto pid = zenity.takeProcessId();
            ASSERT_TRUE (pid.has_value());
            EXPECT_FALSE (FakeZenity::hasEnded (*pid));
            process.reset();
            EXPECT_TRUE (FakeZenity::hasBeenReaped (*pid));
        }

        {
            FakeOpeners openers;
            ASSERT_TRUE (openers.isReady());
            openers.add ("xdg-open");
            EXPECT_TRUE (SystemLauncher().openUrl (juce::URL ("https://example.com/")));
        }

        EXPECT_EQ (::waitpid (-1, nullptr, WNOHANG), -1) << "a child of ours was left behind";
        return;
    }

    const RefusedPidDescriptorCalls cases[] = {
        { ENOSYS, 0 },    // a sandbox's rule, as for a call it does not know
        { EPERM, 0 },     // a sandbox's rule
        { EINVAL, 0 },    // Linux before 5.4: no P_PIDFD
        { EPERM, EPERM }, // a sandbox that refuses signals through a descriptor too
    };

    for (const auto& c : cases)
    {
        const auto status = TestInChild::run (runningTestName(), { { std::string (refusedRole) + "=" + c.text() }, {} },
                                              30, { "--gtest_brief=1" });
        EXPECT_EQ (status, 0) << "waitid refused with " << c.waitidError << ", pidfd_send_signal with "
                              << c.sendSignalError << ": "
                              << (status == -2 ? "it hung and was killed" : "exit status " + std::to_string (status));
    }
}
