/*
 * Builds a zenity or kdialog command line from a Request, starts it through ChildSpawn::Child with
 * its standard output on a pipe, and gathers that output on a 100 ms timer until the child has
 * ended. end() then reads what is left, closes the pipe, makes a file from the first line and
 * calls the answer callback once. The pipe's write end is closed right after the spawn, so once
 * the dialog exits the read end reaches end of file.
 */
#include "services/desktop/ChooserProcess.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace
{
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

// Example: "/home/u/song.zip" with "/home/u" existing gives folder "/home/u" and name "song.zip".
// A default File() always gives the home folder and no name, even when saving.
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

    // Example: "*.zip;*.wav" gives "--file-filter=*.zip *.wav". "*" and "*.*" add no filter;
    // quoted text stays one token even if it holds a separator.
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
    // The trailing separator is trimmed and one put back, so a path ends in exactly one: "/"
    // becomes "" + "/".
    args.push_back (utf8 ("--filename=" + start.folder.getFullPathName().trimCharactersAtEnd ("/") + "/"
                          + start.name));

    if (request.parentWindow != 0)
    {
        // WINDOWID goes only into the dialog's own environment through extraEnvironment, never
        // into the host's.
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
    // kdialog takes the start as one argument: the folder alone, or the folder joined with the
    // suggested name.
    args.push_back (utf8 (start.name.isEmpty() ? start.folder.getFullPathName()
                                               : start.folder.getChildFile (start.name).getFullPathName()));
    // Example: "*.zip;*.wav" gives "(*.zip *.wav)", and blank patterns give "(*)".
    args.push_back (utf8 ("(" + (request.patterns.isEmpty() ? juce::String ("*") : request.patterns).replaceCharacter (';', ' ')
                          + ")"));
}

// The answer's longest reasonable length: a path.
constexpr size_t longestAnswer = 64 * 1024;
} // namespace

//==============================================================================
std::optional<ChooserProcess::CommandLine> ChooserProcess::commandFor (const Request& request)
{
    // Both are looked up on each call, so a program installed or removed meanwhile counts.
    const auto kdialog = ChildSpawn::findProgram ("kdialog");
    const auto zenity = ChildSpawn::findProgram ("zenity");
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

// The same lookup as commandFor, without building a command.
bool ChooserProcess::isAvailable()
{
    return ChildSpawn::findProgram ("zenity").has_value() || ChildSpawn::findProgram ("kdialog").has_value();
}

std::unique_ptr<ChooserProcess> ChooserProcess::start (const Request& request, Answer onAnswer)
{
    JUCE_ASSERT_MESSAGE_THREAD

    auto command = commandFor (request);

    if (! command.has_value())
        return nullptr;

    int outputPipe[2] = { -1, -1 };

    // O_NONBLOCK lets readOutput drain what is there and return instead of stalling the message
    // thread; O_CLOEXEC keeps both ends out of any program started later.
    if (::pipe2 (outputPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return nullptr;

    // The write end is closed here, whether or not the start worked, so the dialog holds the only
    // writer.
    auto child = ChildSpawn::Child::start (*command, outputPipe[1]);
    ::close (outputPipe[1]);

    // On failure the read end is closed too, so nothing is left open.
    if (child == nullptr)
    {
        ::close (outputPipe[0]);
        return nullptr;
    }

    return std::unique_ptr<ChooserProcess> (new ChooserProcess (std::move (child), outputPipe[0], std::move (onAnswer)));
}

ChooserProcess::ChooserProcess (std::unique_ptr<ChildSpawn::Child> c, int outputFd, Answer a)
    : child (std::move (c)), pid (child->getProcessId()), output (outputFd), onAnswer (std::move (a))
{
    // As JUCE looks after its dialog: a glance every tenth of a second.
    startTimer (100);
}

ChooserProcess::~ChooserProcess()
{
    // The timer stops first so no callback runs mid-teardown; the child is killed and reaped
    // before the read end closes, and output is -1 when end() already closed it.
    stopTimer();

    // Killed if it still runs, and reaped.
    child.reset();

    if (output >= 0)
        ::close (output);
}

// Reads until read gives 0 (end of file) or -1 (EAGAIN when empty, or an error); EINTR retries. A
// chunk that would push answer past longestAnswer is dropped and answerTooLong set: with 60 KiB
// held, a 8 KiB chunk is dropped.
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
    // Reading every tick keeps the pipe from filling, so the dialog is never left blocked writing.
    readOutput();

    if (child->hasEnded())
        end();
}

void ChooserProcess::end()
{
    stopTimer();
    // A last read picks up what the dialog wrote just before it ended; output becomes -1 so the
    // destructor does not close it again.
    readOutput();
    ::close (std::exchange (output, -1));

    // trim drops the trailing newline; only the first line counts, and a relative path is taken
    // from the current working folder.
    const auto text = juce::String::fromUTF8 (answer.data(), (int) answer.size()).trim();
    std::optional<juce::File> chosen;

    // A cancelled dialog prints nothing (one line per file when it chose).
    if (text.isNotEmpty() && ! answerTooLong)
        chosen = juce::File::getCurrentWorkingDirectory().getChildFile (text.upToFirstOccurrenceOf ("\n", false, false));

    // The callback may delete this.
    if (const auto callback = std::exchange (onAnswer, nullptr))
        callback (std::move (chosen));
}
