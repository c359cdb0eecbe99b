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
#include "tests/common/FreshSettingsTest.h"
#include "tests/common/HostileDocuments.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>

#include <sys/stat.h>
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
        EXPECT_FALSE (LockFolder::takeFile (whole().path())) << "removed when it was told";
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
