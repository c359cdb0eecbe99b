// The record of an import's swap, as the next look at the data folder
// finds it (DataFolder::prepare, the entry point every instance passes
// through): one that is whole and names the import's own places is followed
// (finished or undone by its step, told to the user); one that is damaged,
// cut, too large, no file, or names places that are not the import's is
// never followed: the folders stay as they are, the record's bytes are kept
// aside, and the user is told. The same for the notices of what was done,
// kept on file beside the record.

#include "core/settings/DataFolder.h"
#include "core/settings/DataFolderSwap.h"
#include "core/settings/FolderMoves.h"
#include "core/settings/ImportJournal.h"
#include "core/settings/ImportNoticeFile.h"
#include "core/settings/ImportNotices.h"
#include "core/settings/LockFolder.h"
#include "core/settings/PathBytes.h"
#include "core/settings/TemporaryNames.h"
#include "core/settings/UserNotices.h"
#include "tests/common/FillingDisk.h"
#include "tests/common/FreshSettingsTest.h"
#include "tests/common/HostileDocuments.h"
#include "tests/common/ImportInChild.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <map>

#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
using Files = std::map<std::string, std::string>;

// Every regular file below folder, by relative path, with its bytes.
Files filesBelow (const juce::File& folder)
{
    Files files;

    for (const auto& f : folder.findChildFiles (juce::File::findFiles, true, "*", juce::File::FollowSymlinks::no))
        files[f.getRelativePathFrom (folder).toStdString()] = f.loadFileAsString().toStdString();

    return files;
}

void writeFiles (const juce::File& folder, const Files& files)
{
    for (const auto& [name, text] : files)
    {
        ASSERT_TRUE (folder.getChildFile (name).getParentDirectory().createDirectory());
        ASSERT_TRUE (folder.getChildFile (name).replaceWithText (text));
    }
}

class ImportRecord : public FreshSettingsTest
{
protected:
    void SetUp() override
    {
        FreshSettingsTest::SetUp();
        UserNotices::discardAll();
        home = juce::File (TestDataFolder::current());
        data = home.getChildFile ("Sable Moor Labs");
        backup = home.getChildFile ("Sable Moor Labs.old");
        work = home.getChildFile ("Sable Moor Labs.temp");
        writeFiles (data, oldSet);
        writeFiles (backup, earlier);
        writeFiles (work, newSet);
    }

    // The record of an import of newSet (waiting in the work folder) over
    // oldSet, the earlier backup set aside, as the import writes it.
    ImportJournal plan() const
    {
        ImportJournal journal;
        journal.dataFolder = journal.content = PathBytes::of (data);
        journal.incoming = PathBytes::of (work);
        journal.aside = journal.backupFolder = PathBytes::of (backup);
        journal.replacedBackup = PathBytes::of (home) + "/" + TemporaryNames::replacedBackup ("Sable Moor Labs.old");
        journal.oldNames = { "global.conf", "KVL Brackwater.conf", "presets", "notes.txt" };
        journal.newNames = { "global.conf", "KVL Brackwater.conf", "items" };
        return journal;
    }

    std::vector<UserNotices::Notice> notices() { return UserNotices::takeAll(); }

    const Files oldSet { { "global.conf", "old global" }, { "KVL Brackwater.conf", "old settings" },
                         { "presets/Other Plugin.conf", "old other" }, { "notes.txt", "the user's notes" } };
    const Files newSet { { "global.conf", "new global" }, { "KVL Brackwater.conf", "new settings" },
                         { "items/a.dat", "a" }, { "items/b.dat", "b" } };
    const Files earlier { { "earlier.conf", "earlier backup" }, { "global.conf", "earlier global" } };

    juce::File home, data, backup, work;
};
} // namespace

TEST_F (ImportRecord, AWholeRecordIsFinishedOrUndoneByItsStepAndTheUserTold)
{
    struct Case
    {
        const char* what;
        ImportJournal::Phase phase;
        // What had moved when the import was cut: old entries out, new ones in.
        int oldOut, newIn;
        bool finished;
        // The earlier backup in the backup folder's place again (an undo cut
        // short after it came back: its entries bear the user's names).
        bool earlierBackupBack = false;
    };

    const Case cases[] = {
        { "swapping, nothing moved yet", ImportJournal::Phase::swapping, 0, 0, true },
        { "swapping, half of the old entries out", ImportJournal::Phase::swapping, 2, 0, true },
        { "swapping, every old entry out, one new one in", ImportJournal::Phase::swapping, 4, 1, true },
        { "undoing, every old entry out, every new one in", ImportJournal::Phase::undoing, 4, 3, false },
        { "undoing, one old entry out", ImportJournal::Phase::undoing, 1, 0, false },
        { "undoing, every entry back and the earlier backup too", ImportJournal::Phase::undoing, 0, 0, false, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        SetUp();
        DataFolderSwap swap (plan());
        ASSERT_TRUE (swap.record());

        if (! c.earlierBackupBack)
        {
            ASSERT_TRUE (swap.makeBackupFolder());
        }

        for (int i = 0; i < c.oldOut; ++i)
            ASSERT_TRUE (FolderMoves::move (data.getChildFile (plan().oldNames[(size_t) i]),
                                            backup.getChildFile (plan().oldNames[(size_t) i])));

        for (int i = 0; i < c.newIn; ++i)
            ASSERT_TRUE (FolderMoves::move (work.getChildFile (plan().newNames[(size_t) i]),
                                            data.getChildFile (plan().newNames[(size_t) i])));

        if (c.phase != ImportJournal::Phase::swapping)
        {
            ASSERT_TRUE (swap.changeTo (c.phase));
        }

        EXPECT_EQ (DataFolder::prepare(), std::nullopt);

        EXPECT_FALSE (ImportJournal::exists (PathBytes::of (data)));
        EXPECT_EQ (filesBelow (data), c.finished ? newSet : oldSet);
        EXPECT_EQ (filesBelow (backup), c.finished ? oldSet : earlier);
        EXPECT_FALSE (work.exists());

        const auto told = notices();
        ASSERT_FALSE (told.empty());
        EXPECT_EQ (told.front().title, c.finished ? "Local data import completed" : "Local data import undone");

        // Finished, the earlier backup holds what nothing else holds: kept beside, and told.
        const auto kept = home.findChildFiles (juce::File::findDirectories, false, "Sable Moor Labs.old.20*");
        EXPECT_EQ (kept.size(), c.finished ? 1 : 0);

        if (c.finished && ! kept.isEmpty())
        {
            EXPECT_EQ (filesBelow (kept[0]), earlier);
            EXPECT_EQ (told.back().title, "Earlier backup kept");
        }
    }
}

TEST_F (ImportRecord, EntriesOfTheUsersNamedLikeAnImportsOwnAreFollowedAsAnyOther)
{
    // The user's, at the data folder's top: a folder named as an import of
    // another folder names its own, a file named as one of this folder's,
    // a file with the writer's marker. They move as every entry does.
    const Files lookAlikes { { ".Photos.sml-aside-0123456789abcdef.tmp/photo.jpg", "the user's photo" },
                             { ".Sable Moor Labs.sml-incoming-0123456789abcdef.tmp", "the user's file" },
                             { ".notes.txt.sml-write-0123456789abcdef.tmp", "the user's notes" } };
    writeFiles (data, lookAlikes);
    auto journal = plan();

    for (const auto* name : { ".Photos.sml-aside-0123456789abcdef.tmp", ".Sable Moor Labs.sml-incoming-0123456789abcdef.tmp",
                              ".notes.txt.sml-write-0123456789abcdef.tmp" })
        journal.oldNames.push_back (name);

    // Cut with the backup folder made, before the first entry moved.
    DataFolderSwap swap (journal);
    ASSERT_TRUE (swap.record());
    ASSERT_TRUE (swap.makeBackupFolder());

    EXPECT_EQ (DataFolder::prepare(), std::nullopt);

    EXPECT_FALSE (ImportJournal::exists (PathBytes::of (data)));
    EXPECT_EQ (filesBelow (data), newSet);
    auto backedUp = oldSet;
    backedUp.insert (lookAlikes.begin(), lookAlikes.end());
    EXPECT_EQ (filesBelow (backup), backedUp);
}

TEST_F (ImportRecord, WhatAnotherProgramWroteMeanwhileIsKeptBesideItsPlace)
{
    // Cut with every old entry out; a program that knows nothing of the record
    // (an earlier release) wrote a fresh "global.conf" into the data folder.
    DataFolderSwap swap (plan());
    ASSERT_TRUE (swap.record());
    ASSERT_TRUE (swap.makeBackupFolder());
    ASSERT_TRUE (swap.moveOldOut().result);
    ASSERT_TRUE (data.getChildFile ("global.conf").replaceWithText ("written meanwhile"));

    EXPECT_EQ (DataFolder::prepare(), std::nullopt);

    auto now = filesBelow (data);
    const auto keptAside = std::find_if (now.begin(), now.end(), [] (const auto& file)
                                         { return file.first.rfind ("global.conf.20", 0) == 0 && file.first.size() > 20; });
    ASSERT_NE (keptAside, now.end());
    EXPECT_EQ (keptAside->second, "written meanwhile");
    now.erase (keptAside);
    EXPECT_EQ (now, newSet);
    EXPECT_EQ (filesBelow (backup), oldSet);
}

TEST_F (ImportRecord, ARecordThatCannotBeFollowedIsKeptAsideAndNothingMoves)
{
    const auto good = [this] { return plan().encode(); };
    const auto with = [] (std::string text, const std::string& from, const std::string& to)
    {
        const auto at = text.find (from);
        return at == std::string::npos ? text : text.replace (at, from.size(), to);
    };
    struct Case
    {
        const char* what;
        std::function<void (const std::string& path)> plant;
        const char* because;
    };

    const auto plantText = [] (std::function<std::string()> text)
    {
        return [text] (const std::string& path) { ASSERT_TRUE (LockFolder::replaceFile (path, text())); };
    };

    const auto plantPlan = [this] (std::function<void (ImportJournal&)> change)
    {
        return [this, change] (const std::string& path)
        {
            auto journal = plan();
            change (journal);
            ASSERT_TRUE (LockFolder::replaceFile (path, journal.encode()));
        };
    };

    const std::vector<Case> cases {
        { "cut short", plantText ([&] { return good().substr (0, good().size() / 2); }), "damaged" },
        { "a byte changed", plantText ([&] { return with (good(), "notes.txt", "notes.txX"); }), "checksum" },
        { "empty", plantText ([] { return std::string(); }), "damaged" },
        { "binary", plantText ([] { return std::string ("\0\xff\x01garbage\ncheck 0\n", 19); }), "damaged" },
        { "an unknown kind of record", plantText ([] { return std::string ("Some other record 9\ncheck 0000000000000000\n"); }),
          "damaged" },
        { "another data folder's", plantPlan ([] (ImportJournal& j) { j.dataFolder = "/tmp/elsewhere/Sable Moor Labs"; }),
          "another data folder" },
        { "the data elsewhere", plantPlan ([] (ImportJournal& j) { j.content = "/etc"; }), "no place" },
        { "the backup elsewhere", plantPlan ([] (ImportJournal& j) { j.aside = j.backupFolder = "/etc/cron.d"; }),
          "no place" },
        { "the package elsewhere", plantPlan ([] (ImportJournal& j) { j.incoming = "/usr/lib"; }), "no place" },
        { "a path with \"..\"",
          plantPlan ([] (ImportJournal& j) { j.incoming = PathBytes::folderOf (j.dataFolder) + "/../../x"; }),
          "no place" },
        { "an entry with a path", plantPlan ([] (ImportJournal& j) { j.oldNames.push_back ("../../outside"); }),
          "no single entry" },
        { "an entry \"..\"", plantPlan ([] (ImportJournal& j) { j.newNames.push_back (".."); }), "no single entry" },
        { "an entry that is the folder the old entries go to",
          plantPlan ([] (ImportJournal& j)
                     {
                         j.backup = ImportJournal::Backup::copied;
                         j.aside = PathBytes::join (j.content, TemporaryNames::make ("Sable Moor Labs",
                                                                                     TemporaryNames::Kind::aside));
                         j.oldNames.push_back (PathBytes::nameOf (j.aside));
                     }),
          "no single entry" },
        { "a replaced backup that is no such folder",
          plantPlan ([] (ImportJournal& j) { j.replacedBackup = PathBytes::folderOf (j.dataFolder) + "/Documents"; }),
          "no place" },
        { "a link",
          [this] (const std::string& path)
          { ASSERT_EQ (::symlink (home.getChildFile ("elsewhere").getFullPathName().toRawUTF8(), path.c_str()), 0); },
          "link" },
        { "a named pipe", [] (const std::string& path) { ASSERT_EQ (::mkfifo (path.c_str(), 0600), 0); }, "no file" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        SetUp();
        // The state a cut would leave, so that following the record would move things.
        ASSERT_TRUE (FolderMoves::move (data.getChildFile ("notes.txt"), backup.getChildFile ("notes.txt")));
        const auto dataBefore = filesBelow (data);
        const auto backupBefore = filesBelow (backup);
        const auto workBefore = filesBelow (work);
        // The lock folder as the plug-in makes it, for the records planted in it.
        ASSERT_TRUE (std::holds_alternative<LockFolder::Fd> (
            LockFolder::openFile (PathBytes::join (LockFolder::of (PathBytes::of (data)), "folder.claim"))));
        c.plant (ImportJournal::pathFor (PathBytes::of (data)));
        ASSERT_TRUE (ImportJournal::exists (PathBytes::of (data)));

        EXPECT_EQ (DataFolder::prepare(), std::nullopt) << "the folder is used as it is";

        EXPECT_EQ (filesBelow (data), dataBefore);
        EXPECT_EQ (filesBelow (backup), backupBefore);
        EXPECT_EQ (filesBelow (work), workBefore);
        EXPECT_FALSE (ImportJournal::exists (PathBytes::of (data))) << "set aside";
        EXPECT_EQ (juce::File (PathBytes::asString (LockFolder::of (PathBytes::of (data))))
                       .findChildFiles (juce::File::findFilesAndDirectories, false, "import.journal.*.bad",
                                        juce::File::FollowSymlinks::no)
                       .size(),
                   1);

        const auto told = notices();
        ASSERT_EQ (told.size(), 1u);
        EXPECT_EQ (told[0].title, "Local data import record not used");
        EXPECT_TRUE (told[0].text.contains (c.because)) << told[0].text;
    }
}

// What a recovery did, kept on file for the next editor of any process: a
// whole notice of the data folder's own is told in the plug-in's words, once
// (its file goes when it is told); one that is damaged, too large, no file,
// readable by others, another folder's or naming places that are not the
// folder's is never trusted: it is kept aside and told as unread, none of
// its bytes shown.
TEST_F (ImportRecord, ANoticeOnFileIsToldOnceAndOneThatCannotBeTrustedIsKeptAside)
{
    const auto folder = PathBytes::of (data);
    const auto whole = [this, folder]
    {
        return ImportNoticeFile { ImportNoticeFile::Kind::finished, folder, PathBytes::of (backup), {} };
    };

    // The lock folder as the plug-in makes it.
    ASSERT_TRUE (std::holds_alternative<LockFolder::Fd> (
        LockFolder::openFile (PathBytes::join (LockFolder::of (folder), "folder.claim"))));

    {
        SCOPED_TRACE ("a whole notice");
        ASSERT_TRUE (whole().write());
        ImportNotices::postRecorded (folder);
        ImportNotices::postRecorded (folder);
        const auto told = notices();
        ASSERT_EQ (told.size(), 1u);
        EXPECT_EQ (told[0].title, "Local data import completed");
        EXPECT_TRUE (told[0].text.contains (backup.getFullPathName())) << told[0].text;
        EXPECT_TRUE (std::holds_alternative<LockFolder::Absent> (LockFolder::takeFile (whole().path())))
            << "removed when it was told";
        ImportNotices::postRecorded (folder);
        EXPECT_TRUE (notices().empty());
    }

    const auto planted = "/etc/planted-by-someone";
    const auto with = [] (std::string text, const std::string& from, const std::string& to)
    {
        const auto at = text.find (from);
        return at == std::string::npos ? text : text.replace (at, from.size(), to);
    };
    const auto changed = [&] (std::function<void (ImportNoticeFile&)> change)
    {
        auto notice = whole();
        change (notice);
        return notice.encode();
    };

    struct Case
    {
        const char* what;
        std::function<void (const std::string& path)> plant;
    };

    const auto plantText = [] (std::string text)
    {
        return [text] (const std::string& path) { ASSERT_TRUE (LockFolder::replaceFile (path, text)); };
    };

    const std::vector<Case> cases {
        { "cut short", plantText (whole().encode().substr (0, 40)) },
        { "a byte changed", plantText (with (whole().encode(), "finished", "finishex")) },
        { "binary", plantText (std::string ("\0\xff<b>bold</b>\ncheck 0\n", 23)) },
        { "another data folder's", plantText (changed ([] (ImportNoticeFile& n) { n.dataFolder = "/tmp/elsewhere/Sable Moor Labs"; })) },
        { "a place elsewhere", plantText (changed ([planted] (ImportNoticeFile& n) { n.place = planted; })) },
        { "words where none belong", plantText (changed ([] (ImportNoticeFile& n) { n.detail = "<b>Click here</b>"; })) },
        { "words that are no text",
          plantText (changed ([] (ImportNoticeFile& n)
                              {
                                  n.kind = ImportNoticeFile::Kind::recordSetAside;
                                  n.place = PathBytes::join (LockFolder::of (n.dataFolder), "import.journal.x.bad");
                                  n.detail = "line one\nline two\x1b[31m";
                              })) },
        { "too large", plantText (std::string (ImportNoticeFile::maxBytes + 1, 'x')) },
        { "readable by others",
          [&] (const std::string& path)
          {
              ASSERT_TRUE (LockFolder::replaceFile (path, whole().encode()));
              ASSERT_EQ (::chmod (path.c_str(), 0644), 0);
          } },
        { "a link",
          [this] (const std::string& path)
          { ASSERT_EQ (::symlink (home.getChildFile ("elsewhere").getFullPathName().toRawUTF8(), path.c_str()), 0); } },
        { "a named pipe", [] (const std::string& path) { ASSERT_EQ (::mkfifo (path.c_str(), 0600), 0); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Under a notice's name, whatever its bytes: the whole notice's name with its last digit changed.
        auto path = whole().path();
        path.back() = path.back() == '0' ? '1' : '0';
        c.plant (path);

        ImportNotices::postRecorded (folder);
        const auto told = notices();
        ASSERT_EQ (told.size(), 1u);
        EXPECT_EQ (told[0].title, "Local data notice not read");
        EXPECT_FALSE (told[0].text.contains ("planted") || told[0].text.contains ("<b>") || told[0].text.contains ("bold"))
            << told[0].text;

        struct stat info;
        EXPECT_NE (::lstat (path.c_str(), &info), 0) << "kept aside";
        EXPECT_EQ (::lstat ((path + ".bad").c_str(), &info), 0);
        ::unlink ((path + ".bad").c_str());

        ImportNotices::postRecorded (folder);
        EXPECT_TRUE (notices().empty());
    }
}

namespace
{
struct Told
{
    juce::String title, text;
};

// What an editor that opens tells at its first frame, handed over as
// SableMoorLabsEditor::tellWaitingNotices takes them: what processes kept on
// file for the data folder, then every notice waiting in this process.
std::vector<Told> anEditorOpens()
{
    ImportNotices::postRecorded (DataFolder::getFolderBytes());
    std::vector<Told> told;

    for (const auto& notice : UserNotices::takeAll())
        told.push_back ({ notice.title, notice.text });

    return told;
}

// The user the later processes run as: root may write in any folder, so a
// folder the user may not write in is one only for an ordinary user.
uid_t ordinaryUser()
{
    return ::geteuid() == 0 ? uid_t (65534) : ::geteuid();
}

// Every file and folder below (and of) folder given to user, as that user's own.
void giveTree (const juce::File& folder, uid_t user)
{
    ASSERT_EQ (::lchown (folder.getFullPathName().toRawUTF8(), user, (gid_t) user), 0);

    for (const auto& entry : folder.findChildFiles (juce::File::findFilesAndDirectories, true, "*",
                                                    juce::File::FollowSymlinks::no))
        ASSERT_EQ (::lchown (entry.getFullPathName().toRawUTF8(), user, (gid_t) user), 0);
}

// Another process, as a host started anew by the user: editorStarts editors
// open one after another and each tells what it tells; as the ordinary user
// when asked. What they told, in order.
std::vector<Told> toldInAnotherProcess (int editorStarts, bool asOrdinaryUser)
{
    int pipeEnds[2];

    if (::pipe (pipeEnds) != 0)
    {
        ADD_FAILURE() << "no pipe";
        return {};
    }

    const pid_t child = ::fork();

    if (child == 0)
    {
        ::close (pipeEnds[0]);
        // A new process knows nothing of what this one told.
        UserNotices::discardAll();
        const uid_t user = ordinaryUser();

        if (asOrdinaryUser && ::geteuid() == 0
            && (::setgroups (0, nullptr) != 0 || ::setgid ((gid_t) user) != 0 || ::setuid (user) != 0))
            ::_exit (2);

        std::string out;

        for (int i = 0; i < editorStarts; ++i)
            for (const auto& told : anEditorOpens())
                out += std::string (told.title.toRawUTF8()) + '\x1f' + told.text.toRawUTF8() + '\x1e';

        for (std::size_t done = 0; done < out.size();)
        {
            const auto written = ::write (pipeEnds[1], out.data() + done, out.size() - done);

            if (written <= 0)
                ::_exit (3);

            done += (std::size_t) written;
        }

        ::_exit (0);
    }

    ::close (pipeEnds[1]);
    std::string in;
    char buffer[4096];

    for (ssize_t got; (got = ::read (pipeEnds[0], buffer, sizeof (buffer))) != 0;)
        if (got > 0)
            in.append (buffer, (std::size_t) got);
        else if (errno != EINTR)
            break;

    ::close (pipeEnds[0]);
    int status = 0;
    EXPECT_EQ (child > 0 ? ::waitpid (child, &status, 0) : -1, child);
    EXPECT_TRUE (WIFEXITED (status) && WEXITSTATUS (status) == 0) << "the other process ended with " << status;

    std::vector<Told> told;
    juce::StringArray notices;
    notices.addTokens (juce::String::fromUTF8 (in.data(), (int) in.size()), "\x1e", {});

    for (const auto& notice : notices)
        if (notice.isNotEmpty())
            told.push_back ({ notice.upToFirstOccurrenceOf ("\x1f", false, false),
                              notice.fromFirstOccurrenceOf ("\x1f", false, false) });

    return told;
}

int countTitled (const std::vector<Told>& told, const juce::String& title)
{
    return (int) std::count_if (told.begin(), told.end(), [&title] (const auto& t) { return t.title == title; });
}

juce::String textsOf (const std::vector<Told>& told)
{
    juce::StringArray texts;

    for (const auto& t : told)
        texts.add (t.title + ": " + t.text);

    return texts.joinIntoString ("\n");
}

class RecoveriesTold : public ImportRecord
{
protected:
    void TearDown() override
    {
        // A lock folder made read-only for a case goes with its home.
        ::chmod (PathBytes::asString (lockFolder()).toRawUTF8(), 0700);
        ImportRecord::TearDown();
    }

    std::string lockFolder() const { return LockFolder::of (PathBytes::of (data)); }

    // An import of newSet over oldSet into the same folders each time, cut
    // with half of the old entries out (set right by finishing it). The
    // earlier backup holds nothing the data does not: it goes, untold.
    void cutHalfway()
    {
        for (auto* folder : { &data, &backup, &work })
            ASSERT_TRUE (folder->deleteRecursively());

        writeFiles (data, oldSet);
        writeFiles (backup, { { "global.conf", "earlier global" } });
        writeFiles (work, newSet);
        DataFolderSwap swap (plan());
        ASSERT_TRUE (swap.record());
        ASSERT_TRUE (swap.makeBackupFolder());

        for (std::size_t i = 0; i < 2; ++i)
            ASSERT_TRUE (FolderMoves::move (data.getChildFile (plan().oldNames[i]), backup.getChildFile (plan().oldNames[i])));
    }

    // The first look of a process that opens no editor (a host's plug-in
    // scanner), on a disk with room or a full one.
    void setRightByAScanner (bool diskFull)
    {
        auto look = ImportInChild::requestOfThisTest (home, home.getChildFile ("none.zip"), home.getChildFile ("look.txt"));
        look.lookOnly = true;
        look.forked = true;
        look.diskFull = diskFull;
        auto child = ImportInChild::start (look);
        ASSERT_TRUE (child.has_value());
        EXPECT_EQ (ImportInChild::waitFor (*child), 0);
    }

    // The lock folder and all of the home given to the ordinary user (when
    // it is not this one already), the lock folder made read-only (0500).
    void makeLockFolderReadOnly()
    {
        if (ordinaryUser() != ::geteuid())
            giveTree (home, ordinaryUser());

        ASSERT_EQ (::chmod (PathBytes::asString (lockFolder()).toRawUTF8(), 0500), 0);
    }

    juce::StringArray noticeFilesLeft() const
    {
        juce::StringArray names;

        for (const auto& f : juce::File (PathBytes::asString (lockFolder()))
                                 .findChildFiles (juce::File::findFiles, false, "import.notice.*"))
            names.add (f.getFileName());

        return names;
    }
};
} // namespace

// Every recovery of the user's data is told once, with where the previous
// data is kept: set right on a full disk by a process with no editor (a
// host's scanner: the next start tells it) or by this one (its own editor
// tells it, and nothing is left for a later start); the same words twice in
// one process (two imports set right) are told twice; a notice the plug-in
// cannot remove from a read-only lock folder is told once per process with
// why it comes back, not at each editor that opens. Each later process is a
// host started anew, with three editors in turn.
TEST_F (RecoveriesTold, OnceEachWithWhereTheDataIsWhereverTheirNoticeIsKept)
{
    ImportInChild::runIfChild();
    const juce::String completed ("Local data import completed"), shownAgain ("Notice will be shown again"),
        unread ("Local data notice not read");

    struct Case
    {
        const char* what;
        // The cuts, who sets them right, and the editors of this process: what they told.
        std::function<std::vector<Told>()> here;
        int completedHere;
        bool readOnlyLockFolder;
        // Told by each of two later processes.
        int completedLater, shownAgainLater, unreadLater;
        // A notice's file is left in the lock folder.
        bool fileStays;
    };

    const auto editorsHere = [] (int starts)
    {
        std::vector<Told> told;

        for (int i = 0; i < starts; ++i)
            for (auto& t : anEditorOpens())
                told.push_back (std::move (t));

        return told;
    };

    const std::vector<Case> cases {
        { "set right by a scanner on a disk with room",
          [&]
          {
              cutHalfway();
              setRightByAScanner (false);
              return editorsHere (3);
          },
          1, false, 0, 0, 0, false },
        { "set right by a scanner on a full disk",
          [&]
          {
              cutHalfway();
              setRightByAScanner (true);
              return editorsHere (3);
          },
          1, false, 0, 0, 0, false },
        { "set right by this process on a full disk",
          [&]
          {
              cutHalfway();
              {
                  FillingDisk full (0);
                  EXPECT_EQ (DataFolder::prepare(), std::nullopt);
              }
              return editorsHere (3);
          },
          1, false, 0, 0, 0, false },
        { "two imports set right in this process, with the same words",
          [&]
          {
              cutHalfway();
              EXPECT_EQ (DataFolder::prepare(), std::nullopt);
              auto told = editorsHere (1);
              cutHalfway();
              EXPECT_EQ (DataFolder::prepare(), std::nullopt);

              for (auto& t : editorsHere (2))
                  told.push_back (std::move (t));

              return told;
          },
          2, false, 0, 0, 0, false },
        { "a notice on file in a read-only lock folder",
          [&]
          {
              cutHalfway();
              setRightByAScanner (false);
              makeLockFolderReadOnly();
              return std::vector<Told>();
          },
          0, true, 1, 1, 0, true },
        { "a damaged notice in a read-only lock folder",
          [&]
          {
              // Under a notice's name, but cut short.
              const ImportNoticeFile notice { ImportNoticeFile::Kind::finished, PathBytes::of (data), PathBytes::of (backup), {} };
              EXPECT_TRUE (LockFolder::replaceFile (notice.path(), notice.encode().substr (0, 30)));
              makeLockFolderReadOnly();
              return std::vector<Told>();
          },
          0, true, 0, 0, 1, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        SetUp();
        const auto toldHere = c.here();
        EXPECT_FALSE (ImportJournal::exists (PathBytes::of (data))) << "the swap is over";
        EXPECT_EQ (countTitled (toldHere, completed), c.completedHere) << textsOf (toldHere);

        for (const auto& t : toldHere)
        {
            if (t.title == completed)
            {
                EXPECT_TRUE (t.text.contains ("\"" + backup.getFullPathName() + "\"")) << t.text;
            }
        }

        if (c.completedHere > 0)
        {
            EXPECT_EQ (filesBelow (data), newSet);
            EXPECT_EQ (filesBelow (backup), oldSet);
        }

        for (int process = 0; process < 2; ++process)
        {
            SCOPED_TRACE ("later process " + juce::String (process + 1));
            const auto toldLater = toldInAnotherProcess (3, c.readOnlyLockFolder);
            EXPECT_EQ (countTitled (toldLater, completed), c.completedLater) << textsOf (toldLater);
            EXPECT_EQ (countTitled (toldLater, shownAgain), c.shownAgainLater) << textsOf (toldLater);
            EXPECT_EQ (countTitled (toldLater, unread), c.unreadLater) << textsOf (toldLater);
            EXPECT_EQ ((int) toldLater.size(), c.completedLater + c.shownAgainLater + c.unreadLater) << textsOf (toldLater);

            for (const auto& t : toldLater)
            {
                if (t.title == completed)
                {
                    EXPECT_TRUE (t.text.contains ("\"" + backup.getFullPathName() + "\"")) << t.text;
                }

                // Where, why, and what the user can do.
                if (t.title == shownAgain)
                {
                    EXPECT_TRUE (t.text.contains (PathBytes::readable (lockFolder())) && t.text.contains ("Permission denied")
                                 && t.text.contains ("each time the plug-in starts"))
                        << t.text;
                }

                if (t.title == unread)
                {
                    EXPECT_TRUE (t.text.contains ("could not be kept aside") && t.text.contains ("Permission denied"))
                        << t.text;
                }
            }
        }

        EXPECT_EQ (noticeFilesLeft().size(), c.fileStays ? 1 : 0) << noticeFilesLeft().joinIntoString (", ");
        TearDown();
    }
}
