// A local data import cut short by the end of its process (SIGKILL) at each
// step of its swap and at random moments within it, into a plain data
// folder, one that is a link to a folder elsewhere, and one that is a mount
// point (whose entries cannot leave it, so the backup is a copy). The data:
// settings and 29 presets the plug-in wrote, 3,000 small files of the
// user's (some named like temporary files), an earlier backup. The next
// instance shows either the whole old set (every file in the data folder, the
// earlier backup as it was) or the whole package (the old set whole in the
// backup, the earlier backup kept, since it holds a file nothing else holds),
// tells the user what it did when the import had not completed, and leaves
// nothing of the import's behind; an import after it loses nothing either.
//
// An import whose swap fails (a rename refused, as a disk error or a
// read-only folder does) undoes itself; cut after each file operation of
// that undo, and the next start's recovery cut after each of its own, the
// start after them shows the user's data whole in the data folder (or the
// whole package, with the old set whole in the backup, when the cut came
// before the undo began), the earlier backup in its place, tells it once (by
// whichever process set it right, editor or not), and saves settings again.
// Each cut is checked to have landed where it says (the child logs its file
// operations and where it was cut).
//
// The random moments fall within the time the swap's record exists, as an
// uncut import of the same kind shows it. The suite keeps to 500 user files
// and two random moments per kind; by hand, BRACKWATER_CUT_SHORT_USER_FILES
// and BRACKWATER_CUT_SHORT_RUNS set more (3,000 and 20 for the record), and
// BRACKWATER_CUT_SHORT_REAL_MOUNT=1 adds a real tmpfs mounted on the data
// folder where the process may mount one (as root). The undo's steps are cut
// pairwise in full for a plain folder and at a sample of the recovery's
// steps for the others (see recoveryStrideFor); BRACKWATER_CUT_SHORT_ALL_PAIRS=1
// cuts every pair of every kind.

#include "plugin/KvlHalyardAudioProcessor.h"

#include "core/settings/DataFolder.h"
#include "core/settings/GlobalSettings.h"
#include "core/settings/ImportJournal.h"
#include "core/settings/ImportNotices.h"
#include "core/settings/PathBytes.h"
#include "core/settings/TemporaryNames.h"
#include "core/settings/UserNotices.h"
#include "services/localdata/FolderRemoval.h"
#include "services/localdata/LocalDataImport.h"
#include "services/localdata/LocalDataManager.h"
#include "tests/common/HostilePackages.h"
#include "tests/common/ImportInChild.h"
#include "tests/common/MountedFolder.h"
#include "tests/common/TestDataFolder.h"
#include "tests/common/WaitLimits.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <thread>

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
using Product = KvlHalyardAudioProcessor;
using Files = std::map<juce::String, juce::MemoryBlock>;

int fromEnvironment (const char* name, int otherwise)
{
    const char* text = std::getenv (name);
    return text != nullptr && std::atoi (text) > 0 ? std::atoi (text) : otherwise;
}

const int userFiles = fromEnvironment ("BRACKWATER_CUT_SHORT_USER_FILES", 500);

// What the user had, what the package holds, and how the plug-in shows each.
struct DataSets
{
    Files old, earlierBackup, package;
    juce::StringArray oldPresets, newPresets;
};

// The settings file with presets and a scale, as the plug-in writes it.
Files writtenByThePlugIn (const juce::String& prefix, int presets, const juce::String& scale,
                          juce::StringArray& names)
{
    TestDataFolder::makeFresh();
    GlobalSettings::release();

    {
        Product product;
        auto& controller = product.getParamController();

        for (int i = 1; i <= presets; ++i)
        {
            names.add (prefix + " " + juce::String (i));
            EXPECT_TRUE (controller.saveAsNewUserPreset (names[names.size() - 1]));
        }

        EXPECT_TRUE (controller.setSetting ("ui_scale", "scale", scale));
    }

    GlobalSettings::release();
    auto files = HostilePackages::snapshot (DataFolder::getFolder());
    files.erase (".tmp");
    return files;
}

DataSets makeDataSets()
{
    DataSets sets;
    sets.old = writtenByThePlugIn ("Kept", 29, "1.25", sets.oldPresets);
    sets.old["global.conf"] = HostilePackages::bytesOf ("<SableMoorLabs><global sliderMode=\"1\"/></SableMoorLabs>");
    sets.old["presets/Other Plugin.conf"] = HostilePackages::bytesOf ("<SableMoorLabs><other/></SableMoorLabs>");

    for (int i = 0; i < userFiles; ++i)
        sets.old["user " + juce::String (i).paddedLeft ('0', 4) + ".txt"] = HostilePackages::bytesOf ("the user's file " + juce::String (i));

    for (const auto* name : { ".notes.2024.tmp", ".mix.cafe.tmp", ".a.1.tmp", ".session.20261214.tmp" })
        sets.old[name] = HostilePackages::bytesOf (juce::String ("the user's ") + name);

    sets.earlierBackup["earlier backup.conf"] = HostilePackages::bytesOf ("<SableMoorLabs><earlier/></SableMoorLabs>");

    sets.package = writtenByThePlugIn ("Imported", 7, "1.5", sets.newPresets);
    sets.package["global.conf"] = HostilePackages::bytesOf ("<SableMoorLabs><global sliderMode=\"2\"/></SableMoorLabs>");
    sets.package["user 0007.txt"] = HostilePackages::bytesOf ("the package's file of the user's name");

    for (int i = 0; i < 200; ++i)
        sets.package["items/" + juce::String (i % 10) + "/item " + juce::String (i) + ".dat"] = HostilePackages::bytesOf ("item " + juce::String (i));

    return sets;
}

const DataSets& dataSets()
{
    static const DataSets sets = makeDataSets();
    return sets;
}

// For the steps of an undo, few entries: the plug-in's files with 29 presets,
// a few files and folders of the user's; an earlier backup with 5 presets
// whose files bear the same names as the user's (and one file nothing else
// holds, so that it is kept when the package is in place).
DataSets makeUndoSets()
{
    DataSets sets;
    sets.old = writtenByThePlugIn ("Kept", 29, "1.25", sets.oldPresets);
    sets.old["global.conf"] = HostilePackages::bytesOf ("<SableMoorLabs><global sliderMode=\"1\"/></SableMoorLabs>");
    sets.old["presets/Other Plugin.conf"] = HostilePackages::bytesOf ("<SableMoorLabs><other/></SableMoorLabs>");
    sets.old["Photos/photo.jpg"] = HostilePackages::bytesOf ("the user's photo");
    sets.old["notes.txt"] = HostilePackages::bytesOf ("the user's notes");

    juce::StringArray earlierPresets;
    sets.earlierBackup = writtenByThePlugIn ("Earlier", 5, "2.0", earlierPresets);
    sets.earlierBackup["global.conf"] = HostilePackages::bytesOf ("<SableMoorLabs><global sliderMode=\"0\"/></SableMoorLabs>");
    sets.earlierBackup["notes.txt"] = HostilePackages::bytesOf ("the earlier notes");
    sets.earlierBackup["earlier backup.conf"] = HostilePackages::bytesOf ("<SableMoorLabs><earlier/></SableMoorLabs>");

    sets.package = writtenByThePlugIn ("Imported", 7, "1.5", sets.newPresets);
    sets.package["global.conf"] = HostilePackages::bytesOf ("<SableMoorLabs><global sliderMode=\"2\"/></SableMoorLabs>");
    sets.package["items/a.dat"] = HostilePackages::bytesOf ("item a");
    sets.package["items/b.dat"] = HostilePackages::bytesOf ("item b");
    return sets;
}

const DataSets& undoSets()
{
    static const DataSets sets = makeUndoSets();
    return sets;
}

void writeFiles (const juce::File& folder, const Files& files)
{
    for (const auto& [name, bytes] : files)
    {
        const auto file = folder.getChildFile (name);
        ASSERT_TRUE (file.getParentDirectory().createDirectory());
        ASSERT_TRUE (HostilePackages::writePackage (file, bytes)) << name;
    }
}

enum class FolderKind
{
    plain,
    linked,    // a link to a folder elsewhere on the same disk
    mountSeam, // a mount point, as MountedFolder shows one
    realMount  // a tmpfs mounted there
};

const char* nameOf (FolderKind kind)
{
    switch (kind)
    {
        case FolderKind::plain:     return "a plain data folder";
        case FolderKind::linked:    return "a linked data folder";
        case FolderKind::mountSeam: return "a data folder that is a mount point";
        case FolderKind::realMount: return "a data folder on a tmpfs mounted there";
    }

    return "";
}

// Where the child is cut: the steps of its swap, by what it does; where
// the cut must land (see landingOf), and whether the swap's record is left.
struct Cut
{
    juce::String what;
    int rename = -1, recordedWrite = -1, write = -1, recordedSync = -1;
    bool afterSwap = false;
    juce::String landing;
    bool recorded = true;
};

// How the case went, for the record.
struct Seen
{
    bool killed = false, interrupted = false, newSet = false;
};

class ImportCutShort : public ::testing::Test
{
protected:
    void TearDown() override { leave(); }

    // A fresh config home with the data folder of the kind, the user's data
    // in it, the earlier backup beside it and the package.
    void arrange (FolderKind folderKind, const DataSets& dataSetsToUse = dataSets())
    {
        leave();
        kind = folderKind;
        sets = &dataSetsToUse;
        home = juce::File (TestDataFolder::makeFresh());
        GlobalSettings::release();
        UserNotices::discardAll();
        data = home.getChildFile ("Sable Moor Labs");
        content = data;

        if (kind == FolderKind::linked)
        {
            content = home.getChildFile ("Synced/Sable Moor Labs");
            ASSERT_TRUE (content.createDirectory());
            ASSERT_EQ (::symlink ("Synced/Sable Moor Labs", data.getFullPathName().toRawUTF8()), 0);
        }

        ASSERT_TRUE (content.createDirectory());

        if (kind == FolderKind::realMount)
        {
            ASSERT_EQ (::mount ("tmpfs", content.getFullPathName().toRawUTF8(), "tmpfs", 0, "size=64m,mode=0755"), 0)
                << std::strerror (errno);
            mounted = true;
        }

        writeFiles (content, sets->old);
        writeFiles (LocalDataManager (data).getBackupFolder(), sets->earlierBackup);
        package = home.getChildFile ("package.zip");
        ASSERT_TRUE (HostilePackages::writePackage (package, HostilePackages::zipOf ({ sets->package.begin(),
                                                                                        sets->package.end() })));
    }

    void leave()
    {
        // A folder made read-only for a case goes with its home.
        if (readOnly.has_value())
            ::chmod (readOnly->getFullPathName().toRawUTF8(), 0755);

        readOnly.reset();
        seam.reset();
        LocalDataImport::finish();
        GlobalSettings::release();

        if (mounted)
            ::umount2 (content.getFullPathName().toRawUTF8(), MNT_DETACH);

        mounted = false;
    }

    // A child of this test: an import (or only a look at the data folder)
    // with its steps logged; this process forked, unless asked otherwise.
    ImportInChild::Request childRequest (const char* name, bool forked = true) const
    {
        auto request = ImportInChild::requestOfThisTest (home, package, home.getChildFile (juce::String (name) + ".txt"));
        request.mountPoint = kind == FolderKind::mountSeam ? content.getFullPathName().toStdString() : std::string();
        request.stepLog = home.getChildFile (juce::String (name) + ".steps").getFullPathName().toStdString();
        request.forked = forked;
        return request;
    }

    // The test program run again, as another host would be.
    ImportInChild::Request requestFor (const Cut& cut) const
    {
        auto request = childRequest ("outcome", false);
        request.cutAtRename = cut.rename;
        request.cutAtRecordedWrite = cut.recordedWrite;
        request.cutAtWrite = cut.write;
        request.cutAtRecordedSync = cut.recordedSync;
        request.cutAfterSwap = cut.afterSwap;
        return request;
    }

    // A path as the place of the swap it lies in: "data", "backup",
    // "replaced", "package", "aside", with "/" for what lies inside one.
    juce::String placeOf (const std::string& path) const
    {
        const auto inside = [&path] (const juce::File& folder) -> std::optional<std::string>
        {
            const auto base = PathBytes::of (folder);

            if (path == base)
                return std::string();

            if (path.rfind (base + "/", 0) == 0)
                return path.substr (base.size() + 1);

            return std::nullopt;
        };

        const auto backup = LocalDataManager (data).getBackupFolder();

        if (const auto below = inside (content))
        {
            if (below->empty())
                return "data";

            const auto first = below->substr (0, below->find ('/'));
            const auto rest = first.size() < below->size() ? "/" : "";

            if (TemporaryNames::isOfKind (first, TemporaryNames::Kind::incoming))
                return juce::String ("package") + rest;

            if (TemporaryNames::isOfKind (first, TemporaryNames::Kind::aside))
                return juce::String ("aside") + rest;

            return "data/";
        }

        for (const auto& [folder, name] : { std::pair (backup, "backup"), std::pair (LocalDataManager (data).getWorkFolder(), "package") })
            if (const auto below = inside (folder))
                return juce::String (name) + (below->empty() ? "" : "/");

        if (PathBytes::folderOf (path) == PathBytes::of (home)
            && TemporaryNames::isReplacedBackup (PathBytes::nameOf (path), PathBytes::nameOf (backup)))
            return "replaced";

        return PathBytes::readable (path);
    }

    // Where a child was cut, by its step log: "after step 7: rmdir backup".
    juce::String landingOf (const ImportInChild::Request& request) const
    {
        const auto log = ImportInChild::stepLogOf (request);
        juce::String landing (log.cut);

        if (! log.cutPath.empty())
            landing << ": " << log.cutOperation << " " << placeOf (log.cutPath)
                    << (log.cutTo.empty() ? juce::String() : " -> " + placeOf (log.cutTo));

        return landing;
    }

    // The import in a child, cut as asked (or at delay after its record
    // appeared, when given); then the next instance and what it shows.
    Seen importCut (const Cut& cut, std::optional<std::chrono::microseconds> delay = std::nullopt)
    {
        Seen seen;
        auto child = ImportInChild::start (requestFor (cut));

        if (! child.has_value())
        {
            ADD_FAILURE() << "the child could not be started";
            return seen;
        }

        if (delay.has_value())
        {
            const auto record = PathBytes::of (data);
            const auto end = std::chrono::steady_clock::now() + WaitLimits::hang();

            while (! ImportJournal::exists (record) && std::chrono::steady_clock::now() < end
                   && ! juce::File (requestFor (cut).outcomeFile).exists())
                std::this_thread::sleep_for (std::chrono::microseconds (100));

            std::this_thread::sleep_for (*delay);
            ::kill (child->id(), SIGKILL);
        }

        const auto status = ImportInChild::waitFor (*child);
        EXPECT_TRUE (status == 0 || status == 128 + SIGKILL) << status;
        seen.killed = status == 128 + SIGKILL;
        seen.interrupted = ImportJournal::exists (PathBytes::of (data));

        // A cut at a step lands where it says, or the case shows nothing.
        if (! delay.has_value())
        {
            EXPECT_TRUE (seen.killed) << "the cut landed nowhere";
            EXPECT_EQ (landingOf (requestFor (cut)), cut.landing);
            EXPECT_EQ (seen.interrupted, cut.recorded);
        }

        if (! seen.killed)
        {
            const auto outcome = ImportInChild::outcomeOf (requestFor (cut));
            EXPECT_TRUE (outcome.has_value());
            EXPECT_EQ (outcome.has_value() ? outcome->result : -1, (int) LocalDataManager::ImportResult::done)
                << (outcome.has_value() ? outcome->reason : juce::String());
        }

        seen.newSet = expectWholeSetAtTheNextStart (seen.interrupted);
        expectTheNextImportToLoseNothing();
        return seen;
    }

    // The next instance: the whole old set or the whole package, told once
    // when the import had not completed (by this process, or kept on file by
    // the one that set it right, as the next editor reads it); it saves
    // settings again. True for the package.
    bool expectWholeSetAtTheNextStart (bool interrupted)
    {
        if (kind == FolderKind::mountSeam)
            seam.emplace (std::vector<juce::File> { content });

        const LocalDataManager manager (data);
        bool newSet = false;
        juce::StringArray titles;

        {
            Product next;
            auto& controller = next.getParamController();
            const auto now = HostilePackages::snapshot (content);
            newSet = now == sets->package;
            const bool oldSet = now == sets->old;
            EXPECT_TRUE (newSet || oldSet) << "files in the data folder: " << now.size() << " (old set "
                                           << sets->old.size() << ", package " << sets->package.size() << ")";

            // What the instance reads: the settings and presets of one whole set.
            juce::String scale;
            EXPECT_TRUE (controller.getSetting ("ui_scale", "scale", scale));
            EXPECT_EQ (scale, newSet ? "1.5" : "1.25");

            for (const auto& name : newSet ? sets->newPresets : sets->oldPresets)
                EXPECT_TRUE (controller.presetNameExists (name)) << name;

            for (const auto& name : newSet ? sets->oldPresets : sets->newPresets)
                EXPECT_FALSE (controller.presetNameExists (name)) << name;

            // The backup: the old set whole beside the package, or as it was before.
            EXPECT_EQ (HostilePackages::snapshot (manager.getBackupFolder()), newSet ? sets->old : sets->earlierBackup);

            ImportNotices::postRecorded (PathBytes::of (data));

            for (const auto& notice : UserNotices::takeAll())
                titles.add (notice.title);

            // The plug-in is usable: a setting is saved.
            EXPECT_TRUE (controller.setSetting ("ui_scale", "scale", newSet ? "1.5" : "1.25"));
        }

        // Told once what was done when the import had not completed; and the
        // earlier backup kept whenever the package is in place.
        const auto told = [&titles] (const char* title)
        {
            return std::count (titles.begin(), titles.end(), juce::String (title));
        };

        EXPECT_EQ (told ("Local data import completed"), interrupted && newSet ? 1 : 0) << titles.joinIntoString ("; ");
        EXPECT_EQ (told ("Local data import undone"), interrupted && ! newSet ? 1 : 0) << titles.joinIntoString ("; ");
        EXPECT_EQ (told ("Local data import not completed"), 0) << titles.joinIntoString ("; ");
        EXPECT_EQ (keptBackups(), newSet ? std::vector<Files> { sets->earlierBackup } : std::vector<Files>());

        // Nothing of the import's is left: no record, no folder of its own.
        EXPECT_FALSE (ImportJournal::exists (PathBytes::of (data)));

        for (const auto& entry : content.findChildFiles (juce::File::findFilesAndDirectories, false, "*",
                                                         juce::File::FollowSymlinks::no))
            EXPECT_FALSE (TemporaryNames::isOurs (PathBytes::nameOf (entry))) << entry.getFullPathName();

        GlobalSettings::release();
        return newSet;
    }

    // Backups kept beside the backup folder under dated names.
    std::vector<Files> keptBackups() const
    {
        std::vector<Files> kept;

        for (const auto& folder : home.findChildFiles (juce::File::findDirectories, false, "Sable Moor Labs.old.*",
                                                       juce::File::FollowSymlinks::no))
            kept.push_back (HostilePackages::snapshot (folder));

        return kept;
    }

    // The step that lost data before: an import after the next start. The package is
    // in place, and the old set is whole in the backup or kept beside it.
    void expectTheNextImportToLoseNothing()
    {
        const LocalDataManager manager (data);
        const auto outcome = manager.importFrom (package);
        EXPECT_EQ (outcome.result, LocalDataManager::ImportResult::done) << outcome.reason;
        FolderRemoval::finish();
        EXPECT_EQ (HostilePackages::snapshot (content), sets->package);

        auto everyBackup = keptBackups();
        everyBackup.push_back (HostilePackages::snapshot (manager.getBackupFolder()));
        EXPECT_NE (std::find (everyBackup.begin(), everyBackup.end(), sets->old), everyBackup.end())
            << "the old set is whole somewhere";
        UserNotices::discardAll();
        seam.reset();
    }

    // The steps of the swap for the kind: before each rename the import
    // makes (the earlier backup set aside, the old entries out, the new
    // ones in), within the copy of the backup, before and after it all.
    std::vector<Cut> stepsOfTheSwap() const
    {
        const int oldEntries = (int) content.findChildFiles (juce::File::findFilesAndDirectories, false, "*",
                                                             juce::File::FollowSymlinks::no)
                                   .size();
        const int newEntries = 4; // global.conf, KVL Brackwater.conf, items/, user 0007.txt
        const bool copied = kind == FolderKind::mountSeam || kind == FolderKind::realMount;
        // Renames before the first old entry moves: the earlier backup set
        // aside, and, for a copied backup, the one attempt that finds the
        // entries cannot leave their file system.
        const int first = copied ? 2 : 1;

        // Where the old entries go: into the backup, or aside within the data folder.
        const juce::String out = copied ? "data/ -> aside/" : "data/ -> backup/";
        const auto beforeRename = [] (int number, const juce::String& move)
        {
            return "before rename " + juce::String (number) + ": rename " + move;
        };

        std::vector<Cut> cuts {
            { "while the package is unpacked", -1, -1, 40, -1, false, "before write 40", false },
            { "once the swap is recorded, before anything moves", 0, -1, -1, -1, false,
              beforeRename (0, "backup -> replaced") },
            { "with the earlier backup set aside", 1, -1, -1, -1, false, beforeRename (1, "data/ -> backup/") },
            { "with one old entry out", first + 1, -1, -1, -1, false, beforeRename (first + 1, out) },
            { "with half of the old entries out", first + oldEntries / 2, -1, -1, -1, false,
              beforeRename (first + oldEntries / 2, out) },
            { "with every old entry out and no new one in", first + oldEntries, -1, -1, -1, false,
              beforeRename (first + oldEntries, "package/ -> data/") },
            { "with half of the new entries in", first + oldEntries + newEntries / 2, -1, -1, -1, false,
              beforeRename (first + oldEntries + newEntries / 2, "package/ -> data/") },
            { "before the last new entry moves in", first + oldEntries + newEntries - 1, -1, -1, -1, false,
              beforeRename (first + oldEntries + newEntries - 1, "package/ -> data/") },
            // The renames' sync, which the record's removal follows (for a copied backup the second sync).
            { "with every entry moved, before the swap is over", -1, -1, -1, copied ? 1 : 0, false,
              copied ? "before sync 1" : "before sync 0" },
            { "once the swap is over, before what it left is removed", -1, -1, -1, -1, true,
              "at a removal after the swap: rmdir package", false },
        };

        // A link swaps as a plain folder does: the steps where the link matters.
        if (kind == FolderKind::linked)
            cuts = { cuts[1], cuts[4], cuts[5], cuts[6] };

        if (copied)
        {
            cuts.push_back ({ "with the first file of the backup's copy written", -1, 0, -1, -1, false,
                              "before recorded write 0" });
            cuts.push_back ({ "halfway through the backup's copy", -1, (oldEntries - 1) / 2, -1, -1, false,
                              "before recorded write " + juce::String ((oldEntries - 1) / 2) });
            cuts.push_back ({ "with the backup copied, before it is synced", -1, -1, -1, 0, false, "before sync 0" });
            cuts.push_back ({ "with the backup copied, before the first old entry goes aside", first, -1, -1, -1, false,
                              beforeRename (first, "data/ -> aside/") });
        }

        return cuts;
    }

    void cutAtEachStep (FolderKind folderKind)
    {
        arrange (folderKind);
        const auto steps = stepsOfTheSwap();

        for (const auto& step : steps)
        {
            SCOPED_TRACE (juce::String (nameOf (folderKind)) + ", cut " + step.what);
            arrange (folderKind);
            const auto seen = importCut (step);
            std::printf ("[ cut      ] %s, %s: %s, %s\n", nameOf (folderKind), step.what.toRawUTF8(),
                         seen.interrupted ? "interrupted" : (seen.killed ? "killed outside the swap" : "ran to its end"),
                         seen.newSet ? "the package" : "the old set");
        }

        std::fflush (stdout);
    }

    // Kills at random moments while the swap's record exists, until runs of
    // them have landed within the swap (a kill may come too late to).
    void cutAtRandomMoments (FolderKind folderKind, int runs)
    {
        // How long an uncut import of this kind keeps its record. On a busy
        // machine one measured swap may take far longer than the next ones; a
        // kill that came after the swap had ended tells that the swap is
        // shorter than its delay, so the next kills aim within that.
        arrange (folderKind);
        auto span = recordLifetime();
        std::mt19937 random (std::random_device {}());
        int kills = 0, interrupted = 0, newSets = 0, newSetsWithin = 0;

        while (interrupted < runs && kills < 10 * runs)
        {
            const auto delay = std::chrono::microseconds (
                std::uniform_int_distribution<long> (0, (long) span.count() * 9 / 10) (random));
            SCOPED_TRACE (juce::String (nameOf (folderKind)) + ", killed " + juce::String ((juce::int64) delay.count())
                          + " us after the record appeared");
            arrange (folderKind);
            const auto seen = importCut ({}, delay);
            ++kills;
            interrupted += seen.interrupted ? 1 : 0;
            newSets += seen.newSet ? 1 : 0;

            if (! seen.interrupted)
                span = std::min (span, delay * 10 / 9);

            newSetsWithin += seen.newSet && seen.interrupted ? 1 : 0;
        }

        EXPECT_EQ (interrupted, runs) << "kills that landed within the swap";
        std::printf ("[ cut      ] %s, %d user files: %d kills at random moments within %lld us of the record, %d of "
                     "them within the swap (%d showed the package, %d the old set); all %d: %d the package, %d the old set\n",
                     nameOf (folderKind), userFiles, kills, (long long) span.count(), interrupted, newSetsWithin,
                     interrupted - newSetsWithin, kills, newSets, kills - newSets);
        std::fflush (stdout);
    }

    std::chrono::microseconds recordLifetime()
    {
        auto child = ImportInChild::start (requestFor ({}));

        if (! child.has_value())
        {
            ADD_FAILURE() << "the child could not be started";
            return std::chrono::microseconds (1000);
        }

        const auto record = PathBytes::of (data);
        const auto end = std::chrono::steady_clock::now() + WaitLimits::hang();
        std::optional<std::chrono::steady_clock::time_point> appeared;
        auto gone = std::chrono::steady_clock::now();

        while (std::chrono::steady_clock::now() < end)
        {
            const bool there = ImportJournal::exists (record);
            const auto now = std::chrono::steady_clock::now();

            if (there && ! appeared.has_value())
                appeared = now;

            if (appeared.has_value() && ! there)
            {
                gone = now;
                break;
            }

            if (juce::File (requestFor ({}).outcomeFile).exists())
                break;

            std::this_thread::sleep_for (std::chrono::microseconds (50));
        }

        EXPECT_EQ (ImportInChild::waitFor (*child), 0);
        EXPECT_TRUE (appeared.has_value()) << "the record was seen";
        return appeared.has_value() ? std::chrono::duration_cast<std::chrono::microseconds> (gone - *appeared)
                                    : std::chrono::microseconds (1000);
    }

    static int runsAtRandom() { return fromEnvironment ("BRACKWATER_CUT_SHORT_RUNS", 2); }

    // A child of this test run to its end or to its cut: its exit status.
    static int runChild (const ImportInChild::Request& request)
    {
        auto child = ImportInChild::start (request);

        if (! child.has_value())
        {
            ADD_FAILURE() << "the child could not be started";
            return -1;
        }

        return ImportInChild::waitFor (*child);
    }

    // A step of a child, its paths as the places of the arrangement it ran in.
    struct Logged
    {
        ImportInChild::Step step;
        juce::String place, to;

        // As landingOf names the step a cut came after.
        juce::String cutAfter() const
        {
            return "after step " + juce::String (step.number) + ": " + step.operation + " " + place
                   + (to.isEmpty() ? juce::String() : " -> " + to);
        }
    };

    // The steps of an import as request asks for it, uncut, in the
    // arrangement made last (which it changes).
    std::vector<Logged> stepsOf (const ImportInChild::Request& request)
    {
        EXPECT_EQ (runChild (request), 0);
        std::vector<Logged> steps;

        for (const auto& step : ImportInChild::stepLogOf (request).steps)
            steps.push_back ({ step, placeOf (step.path), step.to.empty() ? juce::String() : placeOf (step.to) });

        return steps;
    }

    // An import cut after step cutAt (as request asks otherwise), from a fresh
    // arrangement made by arrangeCase, the cut checked to have landed there
    // (the same step as reference, the uncut import's steps); then the next
    // start's first look at the folder in another child with no editor, as a
    // host's scanner makes it, cut after each of its own steps in turn (every
    // stride-th) until it runs to its end; after each pair, the next instance
    // here (expectWholeSetAtTheNextStart). How many pairs ran.
    int cutWithItsRecovery (const std::function<ImportInChild::Request()>& arrangeCase,
                            const std::vector<Logged>& reference, int cutAt, int stride)
    {
        int pairs = 0;

        for (int recoveryCut = 0;; recoveryCut += stride)
        {
            SCOPED_TRACE ("import cut after its step " + juce::String (cutAt) + ", its recovery after its step "
                          + juce::String (recoveryCut));
            auto request = arrangeCase();
            request.cutAfterStep = cutAt;
            EXPECT_EQ (runChild (request), 128 + SIGKILL);
            EXPECT_EQ (landingOf (request), reference[(std::size_t) cutAt].cutAfter());
            const bool interrupted = ImportJournal::exists (PathBytes::of (data));

            auto look = childRequest ("look");
            look.lookOnly = true;
            look.cutAfterStep = recoveryCut;
            const auto status = runChild (look);
            const auto lookLog = ImportInChild::stepLogOf (look);

            if (status == 0)
            {
                // Its end came first: it has no step of that number.
                EXPECT_LE (lookLog.steps.size(), (std::size_t) recoveryCut);
            }
            else
            {
                EXPECT_EQ (status, 128 + SIGKILL);
                EXPECT_EQ (lookLog.cut, "after step " + std::to_string (recoveryCut));
                EXPECT_FALSE (lookLog.steps.empty() || lookLog.steps.back().number != recoveryCut);
            }

            expectWholeSetAtTheNextStart (interrupted);
            ++pairs;

            if (status != 128 + SIGKILL || ::testing::Test::HasFailure())
                return pairs;
        }
    }

    // The rename an import fails at, by its number among the child's renames:
    // the second entry of the package moving into the data folder, as an
    // uncut import of the arrangement shows.
    int secondEntryIn()
    {
        int renames = 0, in = 0;

        for (const auto& logged : stepsOf (childRequest ("uncut")))
        {
            if (logged.step.operation != "rename")
                continue;

            if (logged.place == "package/" && logged.to == "data/" && ++in == 2)
                return renames;

            ++renames;
        }

        ADD_FAILURE() << "no second entry of the package moved in";
        return -1;
    }

    // An import that fails as a disk error fails a rename (the second entry
    // of the package moving in) undoes itself; cut after each of its steps
    // from the failed rename on, with the recovery of each cut at each of its.
    void undoCutAtEachStep (FolderKind folderKind, int recoveryStride)
    {
        arrange (folderKind, undoSets());
        const int failAt = secondEntryIn();
        ASSERT_GE (failAt, 0);

        const auto arrangeCase = [this, folderKind, failAt]
        {
            arrange (folderKind, undoSets());
            auto request = childRequest ("import");
            request.failAtRename = failAt;
            return request;
        };

        // Uncut, it undoes itself whole: the reference of its steps.
        const auto request = arrangeCase();
        const auto steps = stepsOf (request);
        const auto outcome = ImportInChild::outcomeOf (request);
        ASSERT_TRUE (outcome.has_value());
        EXPECT_EQ (outcome->result, (int) LocalDataManager::ImportResult::swapRestored) << outcome->reason;
        EXPECT_EQ (HostilePackages::snapshot (content), sets->old);
        EXPECT_EQ (HostilePackages::snapshot (LocalDataManager (data).getBackupFolder()), sets->earlierBackup);

        const auto failed = std::find_if (steps.begin(), steps.end(), [] (const auto& logged) { return logged.step.error == EIO; });
        ASSERT_NE (failed, steps.end());
        EXPECT_EQ (failed->place + " -> " + failed->to, "package/ -> data/");
        const int first = failed->step.number;
        int pairs = 0;

        for (int cutAt = first; cutAt < (int) steps.size() && ! HasFailure(); ++cutAt)
            pairs += cutWithItsRecovery (arrangeCase, steps, cutAt, recoveryStride);

        const auto which = recoveryStride == 1 ? juce::String ("each") : "one in " + juce::String (recoveryStride);
        std::printf ("[ cut      ] %s, a failed import: %d of its steps cut, each with its recovery cut after %s of its "
                     "own steps: %d pairs\n",
                     nameOf (folderKind), (int) steps.size() - first, which.toRawUTF8(), pairs);
        std::fflush (stdout);
    }

    // Which of the recovery's steps are cut for each cut of the import (every
    // stride-th): every one for a plain folder, a sample for the kinds whose
    // steps are the same but for their places, a quarter of that where the
    // sanitizers make each forked child cost ten times as much. The import
    // itself is cut at each step.
    static int recoveryStrideFor (FolderKind folderKind)
    {
        if (const char* all = std::getenv ("BRACKWATER_CUT_SHORT_ALL_PAIRS"); all != nullptr && *all == '1')
            return 1;

       #if defined(__SANITIZE_ADDRESS__)
        constexpr int sanitized = 4;
       #else
        constexpr int sanitized = 1;
       #endif

        return sanitized * (folderKind == FolderKind::plain ? 1 : folderKind == FolderKind::linked ? 4 : 3);
    }

    FolderKind kind = FolderKind::plain;
    const DataSets* sets = &dataSets();
    juce::File home, data, content, package;
    std::optional<MountedFolder> seam;
    std::optional<juce::File> readOnly;
    bool mounted = false;
};
} // namespace

TEST_F (ImportCutShort, AtEachStepOfTheSwapIntoAPlainFolder)
{
    ImportInChild::runIfChild();
    cutAtEachStep (FolderKind::plain);
}

TEST_F (ImportCutShort, AtEachStepOfTheSwapIntoALinkedFolder)
{
    ImportInChild::runIfChild();
    cutAtEachStep (FolderKind::linked);
}

TEST_F (ImportCutShort, AtEachStepOfTheSwapIntoAMountPoint)
{
    ImportInChild::runIfChild();
    cutAtEachStep (FolderKind::mountSeam);
}

TEST_F (ImportCutShort, AtRandomMomentsWithinTheSwap)
{
    ImportInChild::runIfChild();

    for (const auto folderKind : { FolderKind::plain, FolderKind::linked, FolderKind::mountSeam })
        cutAtRandomMoments (folderKind, runsAtRandom());

    // A real file system of its own where this process may mount one.
    if (const char* real = std::getenv ("BRACKWATER_CUT_SHORT_REAL_MOUNT"); real != nullptr && *real == '1')
    {
        cutAtRandomMoments (FolderKind::realMount, runsAtRandom());
        cutAtEachStep (FolderKind::realMount);
    }
}

TEST_F (ImportCutShort, AFailedImportAndItsRecoveryCutAtEachStepOfTheirUndo)
{
    ImportInChild::runIfChild();

    for (const auto folderKind : { FolderKind::plain, FolderKind::linked, FolderKind::mountSeam })
    {
        SCOPED_TRACE (nameOf (folderKind));
        undoCutAtEachStep (folderKind, recoveryStrideFor (folderKind));
    }
}

// An import refused at a read-only folder of the user's (another user's, made
// 0555: as root, which the permissions refuse nothing, the rename is failed
// as they would fail it) undoes itself, and is cut once the earlier backup is
// back in the backup folder, or three steps later: the next start moves
// nothing of that backup over the user's data.
TEST_F (ImportCutShort, AnUndoCutAfterTheEarlierBackupIsBackIsNotUndoneAgain)
{
    ImportInChild::runIfChild();

    // The read-only one: a folder of the user's that is not the first entry to
    // move (a refusal before any entry has moved makes the backup a copy
    // instead).
    arrange (FolderKind::plain, undoSets());
    juce::String folderName;

    for (const auto& logged : stepsOf (childRequest ("uncut")))
        if (const auto name = juce::String (PathBytes::nameOf (logged.step.path));
            logged.to == "backup/" && (name == "Photos" || name == "presets"))
            folderName = name;

    ASSERT_TRUE (folderName.isNotEmpty());

    const bool asRoot = ::geteuid() == 0;
    const auto arrangeCase = [this, folderName, asRoot]
    {
        arrange (FolderKind::plain, undoSets());
        readOnly = content.getChildFile (folderName);
        EXPECT_EQ (::chmod (readOnly->getFullPathName().toRawUTF8(), 0555), 0);
        auto request = childRequest ("import");

        if (asRoot)
            request.refuseRenameOf = PathBytes::of (*readOnly);

        return request;
    };

    const auto steps = stepsOf (arrangeCase());
    const auto refused = std::find_if (steps.begin(), steps.end(), [] (const auto& logged)
                                       { return logged.step.operation == "rename" && logged.step.error != 0; });
    ASSERT_NE (refused, steps.end());
    EXPECT_EQ (refused->step.error, EACCES);
    EXPECT_EQ (refused->place + " -> " + refused->to, "data/ -> backup/") << "refused while the old entries move out";
    EXPECT_EQ (PathBytes::nameOf (refused->step.path), folderName.toStdString());
    const auto back = std::find_if (steps.begin(), steps.end(), [] (const auto& logged)
                                    { return logged.place == "replaced" && logged.to == "backup"; });
    ASSERT_NE (back, steps.end()) << "the earlier backup came back";
    std::printf ("[ cut      ] the rename of the read-only folder %s\n",
                 asRoot ? "failed as the permissions would (as root)" : "refused by the permissions");

    for (const int later : { 0, 3 })
    {
        SCOPED_TRACE (juce::String (later) + " steps after the earlier backup came back");
        const int cutAt = back->step.number + later;
        ASSERT_LT (cutAt, (int) steps.size());
        auto request = arrangeCase();
        request.cutAfterStep = cutAt;
        EXPECT_EQ (runChild (request), 128 + SIGKILL);
        EXPECT_EQ (landingOf (request), steps[(std::size_t) cutAt].cutAfter());
        ASSERT_TRUE (ImportJournal::exists (PathBytes::of (data)));
        EXPECT_FALSE (expectWholeSetAtTheNextStart (true)) << "the user's 29 presets in the data folder";
    }
}

// An import into a mount point cut once its first move has found that the
// entries cannot leave the data folder (its record still says the old
// entries go into the backup): the recovery's own undo, cut at each of its
// steps, loses nothing either.
TEST_F (ImportCutShort, AnImportIntoAMountPointCutEarlyAndItsRecoveryCutAtEachStep)
{
    ImportInChild::runIfChild();

    const auto arrangeCase = [this]
    {
        arrange (FolderKind::mountSeam, undoSets());
        return childRequest ("import");
    };

    const auto steps = stepsOf (arrangeCase());
    const auto crossing = std::find_if (steps.begin(), steps.end(), [] (const auto& logged) { return logged.step.error == EXDEV; });
    ASSERT_NE (crossing, steps.end());
    EXPECT_EQ (crossing->place + " -> " + crossing->to, "data/ -> backup/");

    const int pairs = cutWithItsRecovery (arrangeCase, steps, crossing->step.number, 1);
    std::printf ("[ cut      ] a mount point, the import cut early: its recovery cut at each of its steps, %d pairs\n",
                 pairs);
}
