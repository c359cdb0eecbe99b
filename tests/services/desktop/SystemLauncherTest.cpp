#include "core/settings/PathBytes.h"
#include "services/desktop/ExternalLauncher.h"
#include "tests/common/FakeOpeners.h"
#include "tests/common/FakeZenity.h"
#include "tests/common/MessagePump.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// The desktop's launcher as the host's process sees it: every page, address,
// document and folder reaches the desktop's opener as one argument, byte for
// byte, with no shell between them; the opener is started by a child of our
// own that is reaped at once, and is no child of the host's itself, so
// nothing of it is left for the host to reap, whenever it ends; it gets
// nothing of the host's but its environment; the programs tried where the
// opener is missing are JUCE's, in JUCE's order; and an address of a scheme
// that could start a program starts nothing.

namespace
{
using LauncherRuns = std::vector<FakeOpeners::Run>;

// Waits until the fakes have told this many runs in all.
std::optional<LauncherRuns> launcherRunsOnceThereAre (const FakeOpeners& openers, size_t count)
{
    LauncherRuns runs;

    if (! MessagePump::runUntil ([&] { return (runs = openers.runs()).size() >= count; }))
        return std::nullopt;

    return runs;
}

// The run of these that is not among the known ones.
std::optional<FakeOpeners::Run> newLauncherRun (const LauncherRuns& runs, std::vector<int>& known)
{
    for (const auto& run : runs)
    {
        if (std::find (known.begin(), known.end(), run.pid) == known.end())
        {
            known.push_back (run.pid);
            return run;
        }
    }

    return std::nullopt;
}

std::string launcherHex (const std::string& bytes)
{
    std::string text;

    for (const auto c : bytes)
        text += juce::String::toHexString ((int) (unsigned char) c).paddedLeft ('0', 2).toStdString() + " ";

    return text;
}
// The processes whose parent is this one, zombies included.
std::vector<int> launcherChildren()
{
    std::vector<int> children;

    for (const auto& entry : juce::File ("/proc").findChildFiles (juce::File::findDirectories, false))
    {
        const int pid = entry.getFileName().getIntValue();

        if (pid <= 0 || entry.getFileName() != juce::String (pid))
            continue;

        const auto stat = entry.getChildFile ("stat").loadFileAsString();
        const auto fields = juce::StringArray::fromTokens (stat.fromLastOccurrenceOf (")", false, false).trim(), " ", {});

        if (fields.size() > 1 && fields[1].getIntValue() == (int) ::getpid())
            children.push_back (pid);
    }

    std::sort (children.begin(), children.end());
    return children;
}
} // namespace

// Each kind of target reaches the opener whole: a file's or folder's path,
// a web or mail address, whatever characters a shell would act on, and the
// path's bytes as they are (a name in Latin-1). Each opener that ended at
// once is reaped.
TEST (SystemLauncher, HandsTheOpenerEachTargetAsOneArgument)
{
    FakeOpeners openers;
    ASSERT_TRUE (openers.isReady());
    openers.add ("xdg-open");

    const auto folder = juce::File::createTempFile ("targets");
    ASSERT_TRUE (folder.createDirectory());

    // Names a shell would split, expand, run or cut short.
    const std::vector<std::string> names {
        "a name with  spaces",
        "quotes \" and ' and \\\" here",
        "$(touch launched-by-a-shell)",
        "`touch launched-by-a-shell`",
        "${HOME} $HOME; touch x && y || z | w > v < u &",
        "ends in a space ",
        "a line\nand another",
        "caf\xE9 in Latin-1",
    };

    enum class Action
    {
        openUrl,
        openDocument,
        revealFile
    };

    struct Case
    {
        std::string what;
        Action action;
        juce::URL url;
        juce::File file;
        std::string expected;
    };

    std::vector<Case> cases;

    for (const auto& name : names)
    {
        // Made on the bytes: JUCE finds a folder's parent by its characters.
        const auto inner = PathBytes::childOf (folder, name);
        ASSERT_EQ (::mkdir (PathBytes::of (inner).c_str(), 0700), 0) << launcherHex (name);
        const auto file = PathBytes::childOf (inner, name + ".txt");
        const int made = ::open (PathBytes::of (file).c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0600);
        ASSERT_GE (made, 0) << launcherHex (name);
        ::close (made);

        cases.push_back ({ "the folder " + name, Action::openDocument, {}, inner, PathBytes::of (inner) });
        cases.push_back ({ "the file " + name, Action::openDocument, {}, file, PathBytes::of (file) });
        cases.push_back ({ "the file shown in its folder " + name, Action::revealFile, {}, file, PathBytes::of (inner) });
        cases.push_back ({ "the folder shown " + name, Action::revealFile, {}, inner, PathBytes::of (inner) });
    }

    for (const auto* address : { "https://example.com/a path?b=1&c=2;d='e'&f=$(id)`id`\"g\"",
                                 "http://example.com/;touch x",
                                 "https://example.com/#section" })
    {
        const juce::URL url (address);
        cases.push_back ({ address, Action::openUrl, url, {}, url.toString (true).toStdString() });
    }

    // As the share dialog builds its mail: parameters the URL escapes.
    const auto mail = juce::URL ("mailto:")
                          .withParameter ("subject", "A \"preset\" & 'more'; $(id)")
                          .withParameter ("body", "line one\n`id`\n\"code\"\n");
    cases.push_back ({ "a mail with a subject and a body", Action::openUrl, mail, {}, mail.toString (true).toStdString() });

    SystemLauncher launcher;
    std::vector<int> known;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        bool opened = false;

        switch (c.action)
        {
            case Action::openUrl: opened = launcher.openUrl (c.url); break;
            case Action::openDocument: opened = launcher.openDocument (c.file); break;
            case Action::revealFile: opened = launcher.revealFile (c.file); break;
        }

        EXPECT_TRUE (opened);
        const auto runs = launcherRunsOnceThereAre (openers, known.size() + 1);
        ASSERT_TRUE (runs.has_value());
        const auto run = newLauncherRun (*runs, known);
        ASSERT_TRUE (run.has_value());
        EXPECT_EQ (runs->size(), known.size()) << "more than one program started";

        EXPECT_EQ (run->program, "xdg-open");
        ASSERT_EQ (run->arguments.size(), 1u);
        EXPECT_EQ (run->arguments.front(), c.expected)
            << launcherHex (run->arguments.front()) << "\nexpected\n" << launcherHex (c.expected);
        // Nothing of it stays behind: no child of ours, zombie or not (a
        // shell between would be one), from the moment it was handed over.
        EXPECT_TRUE (FakeZenity::hasBeenReaped (run->pid));
        EXPECT_TRUE (launcherChildren().empty());
    }

    EXPECT_FALSE (folder.getChildFile ("launched-by-a-shell").exists());
    EXPECT_FALSE (juce::File::getCurrentWorkingDirectory().getChildFile ("launched-by-a-shell").exists());

    // What is not there is not opened.
    EXPECT_FALSE (launcher.openDocument (folder.getChildFile ("gone")));
    EXPECT_FALSE (launcher.revealFile (folder.getChildFile ("gone")));

    folder.deleteRecursively();
}

// An opener that runs on (the desktop's program it became, a browser) has
// nothing of the host's but the host's environment and working folder: no
// descriptor of the host's, its input empty; the host's own working folder
// and environment stay as they were; it is in a session of its own, as
// JUCE starts it, so a host's terminal ending takes no browser with it. It
// is no child of the host's from the start: however much later it ends, and
// whether or not the plug-in is still loaded then, the host has nothing of
// it to reap.
TEST (SystemLauncher, LeavesTheHostsProcessAsItWasAndReapsAnOpenerThatRunsOn)
{
    FakeOpeners openers;
    ASSERT_TRUE (openers.isReady());
    openers.add ("xdg-open", FakeOpeners::Ends::whenLetGo);

    const auto folder = juce::File::createTempFile ("opened");
    ASSERT_TRUE (folder.createDirectory());
    const auto workingFolder = juce::File::getCurrentWorkingDirectory();
    ASSERT_EQ (setenv ("BRACKWATER_LAUNCHER_MARK", "kept", 1), 0);

    // A descriptor of the host's that any child would inherit, of a file no
    // other process opens.
    const auto hostsOwnFile = folder.getChildFile ("hosts-own");
    ASSERT_TRUE (hostsOwnFile.create());
    const int hostsOwn = ::open (hostsOwnFile.getFullPathName().toRawUTF8(), O_RDONLY);
    ASSERT_GE (hostsOwn, 0);
    const auto hostsFile = juce::File ("/proc/self/fd/" + juce::String (hostsOwn)).getLinkedTarget();
    ASSERT_TRUE (hostsFile.getFileName().startsWith ("hosts-own")) << hostsFile.getFullPathName();

    SystemLauncher launcher;
    EXPECT_TRUE (launcher.openDocument (folder));
    const auto runs = launcherRunsOnceThereAre (openers, 1);
    ASSERT_TRUE (runs.has_value());
    const auto pid = runs->front().pid;

    EXPECT_EQ (juce::File::getCurrentWorkingDirectory(), workingFolder);
    EXPECT_STREQ (std::getenv ("BRACKWATER_LAUNCHER_MARK"), "kept");

    // The fake's script has run into its waiting program, which waits: its
    // name shows while the exec is still under way (the shell's descriptors
    // still open), and as it starts it opens files of its own for a moment.
    const auto proc = juce::File ("/proc/" + juce::String (pid));
    ASSERT_TRUE (MessagePump::runUntil ([&]
    {
        const auto stat = proc.getChildFile ("stat").loadFileAsString();
        return stat.contains ("(cat)") && stat.fromLastOccurrenceOf (")", false, false).trim().startsWith ("S");
    }));

    juce::StringArray descriptors;

    for (const auto& entry : proc.getChildFile ("fd").findChildFiles (juce::File::findFilesAndDirectories, false))
    {
        descriptors.add (entry.getFileName());
        EXPECT_NE (entry.getLinkedTarget(), hostsFile) << "descriptor " << entry.getFileName();
    }

    descriptors.sortNatural();
    EXPECT_EQ (descriptors.joinIntoString (" "), "0 1 2");
    EXPECT_EQ (proc.getChildFile ("fd/0").getLinkedTarget().getFullPathName(), "/dev/null");
    EXPECT_EQ (proc.getChildFile ("cwd").getLinkedTarget(), workingFolder);

    juce::MemoryBlock environment;
    proc.getChildFile ("environ").loadFileAsData (environment);
    const std::string entries (static_cast<const char*> (environment.getData()), environment.getSize());
    EXPECT_NE (entries.find (std::string ("BRACKWATER_LAUNCHER_MARK=kept") + '\0'), std::string::npos);
    EXPECT_EQ (::getsid (pid), pid);

    // Running on, and no child of ours: the go-between that started it is
    // reaped already.
    EXPECT_FALSE (FakeZenity::hasEnded (pid));
    EXPECT_TRUE (FakeZenity::hasBeenReaped (pid));
    EXPECT_TRUE (launcherChildren().empty());

    ASSERT_TRUE (MessagePump::runUntil ([&] { return openers.letGo ("xdg-open"); }));
    EXPECT_TRUE (MessagePump::runUntil ([&] { return FakeZenity::hasEnded (pid); }));
    EXPECT_TRUE (launcherChildren().empty());

    ::close (hostsOwn);
    unsetenv ("BRACKWATER_LAUNCHER_MARK");
    folder.deleteRecursively();
}

// Where the desktop's opener is missing, the programs JUCE tries in turn
// are tried in the same order, each started directly with the target as its
// one argument: the system's choice of browser, then the browsers by name.
// The first one there takes it, and only that one starts.
TEST (SystemLauncher, TriesJucesProgramsInTurnWhereTheOpenerIsMissing)
{
    const std::vector<juce::String> jucesOrder { "xdg-open", "/etc/alternatives/x-www-browser", "firefox", "mozilla",
                                                 "google-chrome", "chromium-browser", "opera", "konqueror" };
    ASSERT_EQ (SystemLauncher::desktopOpeners(), jucesOrder);

    struct Case
    {
        std::vector<juce::String> present; // "x-www-browser": the system's choice
        juce::String expected;             // "": none starts
    };

    const Case cases[] = {
        { { "xdg-open", "x-www-browser", "firefox" }, "xdg-open" },
        { { "x-www-browser", "firefox", "konqueror" }, "x-www-browser" },
        { { "firefox", "konqueror" }, "firefox" },
        { { "mozilla", "google-chrome" }, "mozilla" },
        { { "google-chrome", "chromium-browser" }, "google-chrome" },
        { { "opera", "chromium-browser" }, "chromium-browser" },
        { { "opera", "konqueror" }, "opera" },
        { { "konqueror" }, "konqueror" },
        { {}, "" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.present.empty() ? juce::String ("nothing there") : c.present.front() + " and on");
        FakeOpeners openers;
        ASSERT_TRUE (openers.isReady());

        // The system's choice lives at a path of the test's own here, so
        // the machine's own browser is never started.
        auto order = SystemLauncher::desktopOpeners();
        order[1] = openers.add ("x-www-browser").getFullPathName();

        for (const auto& name : c.present)
            if (name != "x-www-browser")
                openers.add (name);

        if (std::find (c.present.begin(), c.present.end(), "x-www-browser") == c.present.end())
        {
            ASSERT_TRUE (juce::File (order[1]).deleteFile());
        }

        SystemLauncher launcher (order);
        const juce::URL page ("https://example.com/help?a=1&b=2");

        if (c.expected.isEmpty())
        {
            EXPECT_FALSE (launcher.openUrl (page));
            EXPECT_TRUE (openers.runs().empty());
            continue;
        }

        EXPECT_TRUE (launcher.openUrl (page));
        const auto runs = launcherRunsOnceThereAre (openers, 1);
        ASSERT_TRUE (runs.has_value());
        ASSERT_EQ (runs->size(), 1u);
        EXPECT_EQ (runs->front().program, c.expected.toStdString());
        EXPECT_EQ (runs->front().arguments, std::vector<std::string> { page.toString (true).toStdString() });
        EXPECT_TRUE (FakeZenity::hasBeenReaped (runs->front().pid));
        EXPECT_TRUE (launcherChildren().empty());
    }
}

// Only web and mail addresses are opened, whatever the case of the scheme;
// any other scheme (a file, a script, a scheme a desktop hands to another
// program) starts nothing at all.
TEST (SystemLauncher, OpensWebAndMailAddressesOnlyAndStartsNothingForAnotherScheme)
{
    FakeOpeners openers;
    ASSERT_TRUE (openers.isReady());
    openers.add ("xdg-open");

    struct Case
    {
        const char* address;
        bool accepted;
    };

    const Case cases[] = {
        { "https://example.com/", true },
        { "HTTP://example.com/", true },
        { "mailto:someone@example.com", true },
        { "file:///bin/sh", false },
        { "javascript:alert(1)", false },
        { "ftp://example.com/", false },
        { "smb://server/share", false },
        { "x-scheme-handler:$(id)", false },
        { "httpsx://example.com/", false },
        { "/usr/bin/xterm", false },
        { "", false },
    };

    SystemLauncher launcher;
    std::vector<std::string> expected;

    // This process takes in what is left without a parent below it, as a
    // host that makes itself the reaper of its orphans would: every program
    // the launcher started is then a child of this process from the moment
    // it was handed over (a zombie at least) until the test waits for it.
    ASSERT_EQ (::prctl (PR_SET_CHILD_SUBREAPER, 1), 0);

    for (const auto& c : cases)
    {
        const juce::URL url (c.address);
        EXPECT_EQ (SystemLauncher::isAcceptedScheme (url), c.accepted) << c.address;

        // A refused address leaves the children as they were.
        const auto before = launcherChildren();
        EXPECT_EQ (launcher.openUrl (url), c.accepted) << c.address;

        if (c.accepted)
            expected.push_back (url.toString (true).toStdString());
        else
            EXPECT_EQ (launcherChildren(), before) << c.address;
    }

    const auto runs = launcherRunsOnceThereAre (openers, expected.size());
    ASSERT_TRUE (runs.has_value());
    std::vector<std::string> reached;

    // The host's to reap here: each run of the opener, and nothing else.
    std::vector<int> openerRuns;

    for (const auto& run : *runs)
    {
        ASSERT_EQ (run.arguments.size(), 1u);
        reached.push_back (run.arguments.front());
        openerRuns.push_back (run.pid);
    }

    std::sort (openerRuns.begin(), openerRuns.end());
    EXPECT_EQ (launcherChildren(), openerRuns);

    for (const int pid : openerRuns)
        EXPECT_EQ (::waitpid (pid, nullptr, 0), pid);

    ::prctl (PR_SET_CHILD_SUBREAPER, 0);
    EXPECT_TRUE (launcherChildren().empty());
    std::sort (reached.begin(), reached.end());
    std::sort (expected.begin(), expected.end());
    EXPECT_EQ (reached, expected);
}
