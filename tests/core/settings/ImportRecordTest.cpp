// The record of an import's swap, as the next look at the data folder
// finds it (DataFolder::prepare, the entry point every instance passes
// through): one that is whole and names the import's own places is followed
// (finished or undone by its step, told to the user); one that is damaged,
// cut, too large, no file, or names places that are not the import's is
// never followed: the folders stay as they are, the record's bytes are kept
// aside, and the user is told.

#include "core/settings/DataFolder.h"
#include "core/settings/DataFolderSwap.h"
#include "core/settings/FolderMoves.h"
#include "core/settings/ImportJournal.h"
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
    const Files earlier { { "earlier.conf", "earlier backup" } };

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
    };

    const Case cases[] = {
        { "swapping, nothing moved yet", ImportJournal::Phase::swapping, 0, 0, true },
        { "swapping, half of the old entries out", ImportJournal::Phase::swapping, 2, 0, true },
        { "swapping, every old entry out, one new one in", ImportJournal::Phase::swapping, 4, 1, true },
        { "undoing, every old entry out, every new one in", ImportJournal::Phase::undoing, 4, 3, false },
        { "undoing, one old entry out", ImportJournal::Phase::undoing, 1, 0, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        SetUp();
        DataFolderSwap swap (plan());
        ASSERT_TRUE (swap.record());
        ASSERT_TRUE (swap.makeBackupFolder());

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
