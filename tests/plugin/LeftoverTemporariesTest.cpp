// What interrupted writes leave in the data folder (the hidden new files of
// the writer, ".<name>.sml-write-<hex>.tmp" of a settings file, and the
// previous release's ".<name>.<hex>.tmp" of one of its two settings files
// that stands beside it) and the folders of an import of the data folder
// that ended are removed at the next start, the first time the process looks
// at the folder: only regular files of the user's of that shape that no
// write holds. A write under way in another process keeps its file; anything
// else of that name (a link, a named pipe, another user's file) and every
// other file and folder stays as it is, names that look alike
// (".notes.2024.tmp", ".mine.conf.2024.tmp" beside "mine.conf",
// ".notes.txt.sml-write-<hex>.tmp", a folder ".Photos.sml-aside-<hex>.tmp",
// a file named as an import of the folder names its own folders) in the
// folder and below it included. The start's time is printed for
// the record, never asserted; the watch's bound only tells a hang from slow
// work (a named pipe opened would never return).

#include "plugin/KvlHalyardAudioProcessor.h"

#include "core/settings/DataFolder.h"
#include "core/settings/GlobalSettings.h"
#include "core/settings/PathBytes.h"
#include "core/settings/UserNotices.h"
#include "core/settings/VerifiedFileWriter.h"
#include "tests/common/FreshSettingsTest.h"
#include "tests/common/HostileDocuments.h"
#include "tests/common/OwnerFakingDisk.h"
#include "tests/common/SpecialFiles.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <map>

#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
using Product = KvlHalyardAudioProcessor;

const char* const confText = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n"
                             "<SableMoorLabs>\r\n  <ui_scale scale=\"1.25\"/>\r\n</SableMoorLabs>\r\n";

class LeftoverTemporaries : public FreshSettingsTest
{
protected:
    // The data folder with the user's files, made without the plug-in: its
    // first look at the folder is the start under test.
    static juce::File makeUsersFolder()
    {
        const auto folder = PathBytes::toFile (DataFolder::getFolderBytes()).value();
        EXPECT_TRUE (folder.createDirectory());
        EXPECT_TRUE (folder.getChildFile (GlobalSettings::productConfigFileName).replaceWithText (confText));
        return folder;
    }

    static double constructWatched (const std::string& what)
    {
        const SpecialFiles::HangWatch watch ("Constructing the processor with " + what);
        const auto start = std::chrono::steady_clock::now();
        {
            Product product;
        }
        const auto waited = std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - start).count();
        std::printf ("[ waited   ] construction with %s: %.1f ms\n", what.c_str(), waited);
        std::fflush (stdout);
        RecordProperty ("waited_ms", std::to_string (waited));
        return waited;
    }
};

bool exists (const juce::File& file)
{
    struct stat info;
    return ::lstat (file.getFullPathName().toRawUTF8(), &info) == 0;
}
} // namespace

TEST_F (LeftoverTemporaries, AStartRemovesWhatInterruptedWritesLeftAndNothingElse)
{
    const auto folder = makeUsersFolder();
    const auto scratch = folder.getSiblingFile ("scratch");
    ASSERT_TRUE (scratch.createDirectory());

    // Left by writes that were killed, of this release and of the previous
    // one (the new file of a settings file that is there): removed.
    const juce::StringArray abandoned { ".KVL Brackwater.conf.sml-write-1a2b3c4d5e6f7a8b.tmp",
                                        ".global.conf.sml-write-00000000000000ff.tmp",
                                        ".Other Plugin.conf.sml-write-0000000000000000.tmp",
                                        ".KVL Brackwater.conf.1a2b3c4d5e6f7a8b.tmp", ".KVL Brackwater.conf.0.tmp" };

    for (const auto& name : abandoned)
        ASSERT_TRUE (folder.getChildFile (name).replaceWithText ("<SableMoorLabs><half"));

    // Left by imports of this data folder that ended, with what they held: removed.
    const juce::StringArray importsLeft { ".Sable Moor Labs.sml-aside-00000000000000aa.tmp",
                                          ".Sable Moor Labs.sml-incoming-00000000000000bb.tmp" };

    for (const auto& name : importsLeft)
    {
        ASSERT_TRUE (folder.getChildFile (name).createDirectory());
        ASSERT_TRUE (folder.getChildFile (name).getChildFile ("global.conf").replaceWithText ("<SableMoorLabs/>"));
    }

    // Everything else stays as it is.
    std::map<juce::String, std::string> kept;
    const auto keep = [&] (const juce::String& name) { kept[name] = SpecialFiles::describe (folder.getChildFile (name)); };

    // The user's, however like a temporary file they look: in the folder and below it.
    for (const auto* name : { ".notes.2024.tmp", ".mix.cafe.tmp", ".a.1.tmp", ".session.20261214.tmp",
                              "presets/.notes.2024.tmp", "presets/.a.1.tmp",
                              "presets/.KVL Brackwater.conf.sml-write-1a2b3c4d5e6f7a8b.tmp",
                              ".global.conf.ff.tmp", // the previous release's shape, but no such settings file
                              ".x.conf.1a.tmp", ".KVL Brackwater.conf.tmp", "KVL Brackwater.conf.1a.tmp",
                              ".KVL Brackwater.conf.1A2B.tmp", ".KVL Brackwater.conf.12345678901234567.tmp",
                              ".KVL Brackwater.conf.sml-write-1a2b.tmp", ".x.1a.tmp.bak", "notes.txt",
                              // Beside a settings file of the user's own, and the marker on a file no writer of
                              // the plug-ins makes.
                              "mine.conf", ".mine.conf.2024.tmp", ".mine.conf.1a.tmp",
                              ".notes.txt.sml-write-0123456789abcdef.tmp", "presets/.notes.txt.sml-write-0123456789abcdef.tmp",
                              // Files, where an import of this data folder makes folders of these names.
                              ".Sable Moor Labs.sml-aside-0123456789abcdef.tmp",
                              ".Sable Moor Labs.sml-incoming-0123456789abcdef.tmp" })
    {
        ASSERT_TRUE (folder.getChildFile (name).create());
        ASSERT_TRUE (folder.getChildFile (name).replaceWithText ("mine"));
        keep (name);
    }

    // Folders of the user's named as an import names its own, but for another folder: kept with what they hold.
    for (const auto* name : { ".Photos.sml-aside-0123456789abcdef.tmp", ".Photos.sml-incoming-0123456789abcdef.tmp",
                              ".Sable Moor Labs.old.sml-aside-0123456789abcdef.tmp" })
    {
        ASSERT_TRUE (folder.getChildFile (name).createDirectory());
        ASSERT_TRUE (folder.getChildFile (name).getChildFile ("photo.jpg").replaceWithText ("the user's photo"));
        keep (name);
        keep (juce::String (name) + "/photo.jpg");
    }

    int n = 0;

    for (const auto& c : SpecialFiles::cases())
    {
        const auto name = ".KVL Brackwater.conf.sml-write-00000000000000a" + juce::String (n++) + ".tmp";
        ASSERT_TRUE (c.make (folder.getChildFile (name), scratch)) << c.what;
        keep (name);
    }

    const auto target = scratch.getChildFile ("elsewhere.conf");
    ASSERT_TRUE (target.replaceWithText ("the user's file elsewhere"));

    for (const auto* name : { ".KVL Brackwater.conf.sml-write-0000000000000011.tmp", ".KVL Brackwater.conf.11.tmp" })
    {
        ASSERT_EQ (::symlink (target.getFullPathName().toRawUTF8(), folder.getChildFile (name).getFullPathName().toRawUTF8()),
                   0);
        keep (name);
    }

    // A write under way, in another process: its file is locked.
    const auto underWay = folder.getChildFile (".KVL Brackwater.conf.sml-write-0000000000abc123.tmp");
    ASSERT_TRUE (underWay.replaceWithText ("<SableMoorLabs><half"));
    const int writing = ::open (underWay.getFullPathName().toRawUTF8(), O_RDONLY | O_CLOEXEC);
    ASSERT_EQ (::flock (writing, LOCK_EX | LOCK_NB), 0);
    keep (underWay.getFileName());

    // Another user's.
    const auto strangers = folder.getChildFile (".KVL Brackwater.conf.sml-write-00000000000000bd.tmp");
    ASSERT_TRUE (strangers.replaceWithText ("theirs"));
    keep (strangers.getFileName());
    OwnerFakingDisk disk (OwnerFakingDisk::OwnerChanges::refused);
    disk.showAs (PathBytes::of (strangers), 65534, 65534);

    const auto confBefore = HostileDocuments::fileBytes (folder.getChildFile (GlobalSettings::productConfigFileName));
    constructWatched ("leftovers of interrupted writes in the data folder");

    for (const auto& name : abandoned)
        EXPECT_FALSE (exists (folder.getChildFile (name))) << name;

    for (const auto& name : importsLeft)
        EXPECT_FALSE (exists (folder.getChildFile (name))) << name;

    for (const auto& [name, before] : kept)
        EXPECT_EQ (SpecialFiles::describe (folder.getChildFile (name)), before) << name;

    EXPECT_TRUE (HostileDocuments::fileBytes (underWay) == "<SableMoorLabs><half");
    EXPECT_TRUE (HostileDocuments::fileBytes (target) == "the user's file elsewhere");
    ::close (writing);

    // The user's own file was read and added to, never lost; nothing is told of the leftovers.
    const auto conf = juce::parseXML (folder.getChildFile (GlobalSettings::productConfigFileName));
    ASSERT_NE (conf, nullptr);
    EXPECT_EQ (conf->getChildByName ("ui_scale")->getStringAttribute ("scale"), "1.25");
    EXPECT_FALSE (HostileDocuments::fileBytes (folder.getChildFile (GlobalSettings::productConfigFileName)) == confBefore);
    EXPECT_FALSE (UserNotices::anyWaiting());
}

TEST_F (LeftoverTemporaries, AKilledWriteLeavesNothingAfterTheNextStartAndOneUnderWayCompletes)
{
    const auto folder = makeUsersFolder();
    const auto conf = folder.getChildFile (GlobalSettings::productConfigFileName);
    const auto global = folder.getChildFile ("global.conf");

    // Two other processes writing: one is killed in the middle, the other
    // goes on once this one has started.
    const auto startWriter = [] (const juce::File& file, int ready, int go) -> pid_t
    {
        const pid_t child = ::fork();

        if (child != 0)
            return child;

        VerifiedFileWriter writer (file);
        const std::string half = "<SableMoorLabs><rendering always_highest_quality=\"no\"/>";
        const bool wrote = writer.write (half.data(), half.size());
        (void) ::write (ready, wrote ? "w" : "x", 1);
        char ignored = 0;
        (void) ::read (go, &ignored, 1);
        (void) writer.write ("</SableMoorLabs>", 16);
        _exit (writer.commit() ? 0 : 1);
    };

    int ready[2], go[2];
    ASSERT_EQ (::pipe (ready), 0);
    ASSERT_EQ (::pipe (go), 0);

    const pid_t killed = startWriter (conf, ready[1], go[0]);
    const pid_t goingOn = startWriter (global, ready[1], go[0]);
    ASSERT_GT (killed, 0);
    ASSERT_GT (goingOn, 0);

    for (int i = 0; i < 2; ++i)
    {
        char wrote = 0;
        ASSERT_EQ (::read (ready[0], &wrote, 1), 1);
        ASSERT_EQ (wrote, 'w');
    }

    ASSERT_EQ (::kill (killed, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ (::waitpid (killed, &status, 0), killed);
    ASSERT_EQ (folder.findChildFiles (juce::File::findFiles, false, ".*.tmp").size(), 2);

    constructWatched ("a write killed and another under way");

    // The killed write's file is gone, the other's is there until it completes.
    const auto left = folder.findChildFiles (juce::File::findFiles, false, ".*.tmp");
    ASSERT_EQ (left.size(), 1);
    EXPECT_TRUE (left[0].getFileName().startsWith (".global.conf.")) << left[0].getFileName();

    ASSERT_EQ (::write (go[1], "gg", 2), 2);
    ASSERT_EQ (::waitpid (goingOn, &status, 0), goingOn);
    ASSERT_TRUE (WIFEXITED (status));
    EXPECT_EQ (WEXITSTATUS (status), 0) << "the write under way completed";
    EXPECT_TRUE (HostileDocuments::fileBytes (global)
                 == "<SableMoorLabs><rendering always_highest_quality=\"no\"/></SableMoorLabs>");
    EXPECT_EQ (folder.findChildFiles (juce::File::findFiles, false, ".*.tmp").size(), 0);

    for (const int fd : { ready[0], ready[1], go[0], go[1] })
        ::close (fd);
}
