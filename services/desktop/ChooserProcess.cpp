#include "services/desktop/ChooserProcess.h"

#include "services/desktop/ChildReaper.h"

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
// The kernel's pid descriptors, called directly: the C library's header for
// them declares them without C linkage (glibc 2.36).
int openPidFd (pid_t pid)
{
    return (int) ::syscall (SYS_pidfd_open, pid, 0u);
}

void killThrough (int pidFd)
{
    ::syscall (SYS_pidfd_send_signal, pidFd, SIGKILL, nullptr, 0u);
}

// An executable of that name on the path, as a shell finds it.
std::optional<juce::File> onThePath (const juce::String& name)
{
    const auto path = juce::SystemStats::getEnvironmentVariable ("PATH", {});

    for (const auto& folder : juce::StringArray::fromTokens (path, ":", {}))
    {
        if (folder.isEmpty())
            continue;

        const juce::File candidate (juce::File::isAbsolutePath (folder)
                                        ? juce::File (folder).getChildFile (name)
                                        : juce::File::getCurrentWorkingDirectory().getChildFile (folder).getChildFile (name));

        if (candidate.existsAsFile() && ::access (candidate.getFullPathName().toRawUTF8(), X_OK) == 0)
            return candidate;
    }

    return std::nullopt;
}

bool isKdeSession()
{
    return juce::SystemStats::getEnvironmentVariable ("KDE_FULL_SESSION", {}).equalsIgnoreCase ("true");
}

// Where the dialog starts, as JUCE starts it: the location when it exists,
// else its folder, else the home folder (with the suggested name when saving).
struct Start
{
    juce::File folder;
    juce::String name;
};

Start startFor (const ChooserProcess::Request& request)
{
    const auto& location = request.initialLocation;

    if (location.isDirectory())
        return { location, {} };

    if (location != juce::File() && location.getParentDirectory().isDirectory())
        return { location.getParentDirectory(), location.getFileName() };

    return { juce::File::getSpecialLocation (juce::File::userHomeDirectory),
             request.save && location != juce::File() ? location.getFileName() : juce::String() };
}

std::string utf8 (const juce::String& text)
{
    return text.toStdString();
}

void addZenityArguments (const ChooserProcess::Request& request, ChooserProcess::CommandLine& command)
{
    auto& args = command.arguments;
    args.push_back ("--file-selection");

    if (request.save && request.confirmOverwrite)
        args.push_back ("--confirm-overwrite");

    if (request.title.isNotEmpty())
        args.push_back (utf8 ("--title=" + request.title));

    if (request.save)
        args.push_back ("--save");

    if (request.patterns.isNotEmpty() && request.patterns != "*" && request.patterns != "*.*")
    {
        juce::StringArray tokens;
        tokens.addTokens (request.patterns, ";,|", "\"");
        tokens.trim();
        tokens.removeEmptyStrings();
        args.push_back (utf8 ("--file-filter=" + tokens.joinIntoString (" ")));
    }

    // A folder ends in a separator: the dialog opens it rather than taking
    // its name as the file's.
    const auto start = startFor (request);
    args.push_back (utf8 ("--filename=" + start.folder.getFullPathName().trimCharactersAtEnd ("/") + "/"
                          + start.name));

    if (request.parentWindow != 0)
    {
        args.push_back ("--attach=" + std::to_string (request.parentWindow));
        command.extraEnvironment.push_back ("WINDOWID=" + std::to_string (request.parentWindow));
    }
}

void addKDialogArguments (const ChooserProcess::Request& request, ChooserProcess::CommandLine& command)
{
    auto& args = command.arguments;

    if (request.title.isNotEmpty())
        args.push_back (utf8 ("--title=" + request.title));

    if (request.parentWindow != 0)
    {
        args.push_back ("--attach");
        args.push_back (std::to_string (request.parentWindow));
    }

    args.push_back (request.save ? "--getsavefilename" : "--getopenfilename");
    const auto start = startFor (request);
    args.push_back (utf8 (start.name.isEmpty() ? start.folder.getFullPathName()
                                               : start.folder.getChildFile (start.name).getFullPathName()));
    args.push_back (utf8 ("(" + (request.patterns.isEmpty() ? juce::String ("*") : request.patterns).replaceCharacter (';', ' ')
                          + ")"));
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

// The answer's longest reasonable length: a path.
constexpr size_t longestAnswer = 64 * 1024;
} // namespace

//==============================================================================
std::optional<ChooserProcess::CommandLine> ChooserProcess::commandFor (const Request& request)
{
    const auto kdialog = onThePath ("kdialog");
    const auto zenity = onThePath ("zenity");
    CommandLine command;

    // JUCE's choice: kdialog in a KDE session or where zenity is missing.
    if (kdialog.has_value() && (isKdeSession() || ! zenity.has_value()))
    {
        command.arguments.push_back (utf8 (kdialog->getFullPathName()));
        addKDialogArguments (request, command);
        return command;
    }

    if (! zenity.has_value())
        return std::nullopt;

    command.arguments.push_back (utf8 (zenity->getFullPathName()));
    addZenityArguments (request, command);
    return command;
}

bool ChooserProcess::isAvailable()
{
    return onThePath ("zenity").has_value() || onThePath ("kdialog").has_value();
}

std::unique_ptr<ChooserProcess> ChooserProcess::start (const Request& request, Answer onAnswer)
{
    JUCE_ASSERT_MESSAGE_THREAD

    auto command = commandFor (request);

    if (! command.has_value())
        return nullptr;

    int outputPipe[2] = { -1, -1 };

    if (::pipe2 (outputPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return nullptr;

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    posix_spawn_file_actions_init (&actions);
    posix_spawnattr_init (&attributes);

    posix_spawn_file_actions_addopen (&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2 (&actions, outputPipe[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen (&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addclosefrom_np (&actions, STDERR_FILENO + 1);

    // A host may block or ignore signals; the dialog starts as a program
    // started from a shell.
    sigset_t none, defaults;
    sigemptyset (&none);
    sigemptyset (&defaults);

    for (const int s : { SIGPIPE, SIGCHLD, SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM })
        sigaddset (&defaults, s);

    posix_spawnattr_setsigmask (&attributes, &none);
    posix_spawnattr_setsigdefault (&attributes, &defaults);
    posix_spawnattr_setflags (&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    auto environment = environmentWith (command->extraEnvironment);
    auto argv = pointersTo (command->arguments);
    auto envp = pointersTo (environment);
    pid_t pid = -1;
    const int failed = ::posix_spawn (&pid, argv[0], &actions, &attributes, argv.data(), envp.data());

    posix_spawn_file_actions_destroy (&actions);
    posix_spawnattr_destroy (&attributes);
    ::close (outputPipe[1]);

    if (failed != 0)
    {
        ::close (outputPipe[0]);
        return nullptr;
    }

    const int pidFd = openPidFd (pid);

    if (pidFd < 0)
    {
        // A kernel without pid descriptors: the child cannot be followed
        // without the risk of waiting for another. It has not run long: it
        // is ended and reaped at once, and the caller chooses otherwise.
        ::kill (pid, SIGKILL);

        while (::waitpid (pid, nullptr, 0) < 0 && errno == EINTR)
        {
        }

        ::close (outputPipe[0]);
        return nullptr;
    }

    return std::unique_ptr<ChooserProcess> (new ChooserProcess (pid, pidFd, outputPipe[0], std::move (onAnswer)));
}

ChooserProcess::ChooserProcess (int processId, int fd, int outputFd, Answer a)
    : pid (processId), pidFd (fd), output (outputFd), onAnswer (std::move (a))
{
    // As JUCE looks after its dialog: a glance every tenth of a second.
    startTimer (100);
}

ChooserProcess::~ChooserProcess()
{
    stopTimer();

    if (pidFd >= 0)
    {
        killThrough (pidFd);
        ChildReaper::reapWhenEnded (std::exchange (pidFd, -1));
    }

    if (output >= 0)
        ::close (output);
}

void ChooserProcess::readOutput()
{
    if (output < 0)
        return;

    char buffer[4096];

    for (;;)
    {
        const auto got = ::read (output, buffer, sizeof (buffer));

        if (got > 0)
        {
            if (answer.size() + (size_t) got <= longestAnswer)
                answer.append (buffer, (size_t) got);
            else
                answerTooLong = true;

            continue;
        }

        if (got < 0 && errno == EINTR)
            continue;

        return;
    }
}

void ChooserProcess::timerCallback()
{
    readOutput();

    if (! ChildReaper::reapIfEnded (pidFd))
        return;

    end();
}

void ChooserProcess::end()
{
    stopTimer();
    readOutput();
    ::close (std::exchange (pidFd, -1));
    ::close (std::exchange (output, -1));

    const auto text = juce::String::fromUTF8 (answer.data(), (int) answer.size()).trim();
    std::optional<juce::File> chosen;

    // A cancelled dialog prints nothing (one line per file when it chose).
    if (text.isNotEmpty() && ! answerTooLong)
        chosen = juce::File::getCurrentWorkingDirectory().getChildFile (text.upToFirstOccurrenceOf ("\n", false, false));

    // The callback may delete this.
    if (const auto callback = std::exchange (onAnswer, nullptr))
        callback (std::move (chosen));
}
