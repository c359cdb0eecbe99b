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
// The random moments fall within the time the swap's record exists, as an
// uncut import of the same kind shows it. The suite keeps to 500 user files
// and two random moments per kind; by hand, BRACKWATER_CUT_SHORT_USER_FILES
// and BRACKWATER_CUT_SHORT_RUNS set more (3,000 and 20 for the record), and
// BRACKWATER_CUT_SHORT_REAL_MOUNT=1 adds a real tmpfs mounted on the data
// folder where the process may mount one (as root).

#include "plugin/KvlHalyardAudioProcessor.h"

#include "core/settings/DataFolder.h"
#include "core/settings/GlobalSettings.h"
#include "core/settings/ImportJournal.h"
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

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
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

// Where the child is cut: the steps of its swap, by what it does.
struct Cut
{
    juce::String what;
    int rename = -1, recordedWrite = -1, write = -1, recordedSync = -1;
    bool afterSwap = false;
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
    void arrange (FolderKind folderKind)
    {
        leave();
        kind = folderKind;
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

        writeFiles (content, dataSets().old);
        writeFiles (LocalDataManager (data).getBackupFolder(), dataSets().earlierBackup);
        package = home.getChildFile ("package.zip");
        ASSERT_TRUE (HostilePackages::writePackage (package, HostilePackages::zipOf ({ dataSets().package.begin(),
                                                                                        dataSets().package.end() })));
    }

    void leave()
    {
        seam.reset();
        LocalDataImport::finish();
        GlobalSettings::release();

        if (mounted)
            ::umount2 (content.getFullPathName().toRawUTF8(), MNT_DETACH);

        mounted = false;
    }

    ImportInChild::Request requestFor (const Cut& cut) const
    {
        auto request = ImportInChild::requestOfThisTest (home, package, home.getChildFile ("outcome.txt"));
        request.mountPoint = kind == FolderKind::mountSeam ? content.getFullPathName().toStdString() : std::string();
        request.cutAtRename = cut.rename;
        request.cutAtRecordedWrite = cut.recordedWrite;
        request.cutAtWrite = cut.write;
        request.cutAtRecordedSync = cut.recordedSync;
        request.cutAfterSwap = cut.afterSwap;
        return request;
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

    // The next instance: the whole old set or the whole package, told when the
    // import had not completed; true for the package.
    bool expectWholeSetAtTheNextStart (bool interrupted)
    {
        if (kind == FolderKind::mountSeam)
            seam.emplace (std::vector<juce::File> { content });

        const auto& sets = dataSets();
        const LocalDataManager manager (data);
        bool newSet = false;
        juce::StringArray titles;

        {
            Product next;
            auto& controller = next.getParamController();
            const auto now = HostilePackages::snapshot (content);
            newSet = now == sets.package;
            const bool oldSet = now == sets.old;
            EXPECT_TRUE (newSet || oldSet) << "files in the data folder: " << now.size() << " (old set "
                                           << sets.old.size() << ", package " << sets.package.size() << ")";

            // What the instance reads: the settings and presets of one whole set.
            juce::String scale;
            EXPECT_TRUE (controller.getSetting ("ui_scale", "scale", scale));
            EXPECT_EQ (scale, newSet ? "1.5" : "1.25");

            for (const auto& name : newSet ? sets.newPresets : sets.oldPresets)
                EXPECT_TRUE (controller.presetNameExists (name)) << name;

            for (const auto& name : newSet ? sets.oldPresets : sets.newPresets)
                EXPECT_FALSE (controller.presetNameExists (name)) << name;

            // The backup: the old set whole beside the package, or as it was before.
            EXPECT_EQ (HostilePackages::snapshot (manager.getBackupFolder()), newSet ? sets.old : sets.earlierBackup);

            for (const auto& notice : UserNotices::takeAll())
                titles.add (notice.title);
        }

        // Told what was done when the import had not completed; and the
        // earlier backup kept whenever the package is in place.
        EXPECT_EQ (titles.contains ("Local data import completed"), interrupted && newSet) << titles.joinIntoString ("; ");
        EXPECT_EQ (titles.contains ("Local data import undone"), interrupted && ! newSet) << titles.joinIntoString ("; ");
        EXPECT_FALSE (titles.contains ("Local data import not completed")) << titles.joinIntoString ("; ");
        EXPECT_EQ (keptBackups(), newSet ? std::vector<Files> { dataSets().earlierBackup } : std::vector<Files>());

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
        EXPECT_EQ (HostilePackages::snapshot (content), dataSets().package);

        auto everyBackup = keptBackups();
        everyBackup.push_back (HostilePackages::snapshot (manager.getBackupFolder()));
        EXPECT_NE (std::find (everyBackup.begin(), everyBackup.end(), dataSets().old), everyBackup.end())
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

        std::vector<Cut> cuts {
            { "while the package is unpacked", -1, -1, 40 },
            { "once the swap is recorded, before anything moves", 0 },
            { "with the earlier backup set aside", 1 },
            { "with one old entry out", first + 1 },
            { "with half of the old entries out", first + oldEntries / 2 },
            { "with every old entry out and no new one in", first + oldEntries },
            { "with half of the new entries in", first + oldEntries + newEntries / 2 },
            { "before the last new entry moves in", first + oldEntries + newEntries - 1 },
            // The renames' sync, which the record's removal follows (for a copied backup the second sync).
            { "with every entry moved, before the swap is over", -1, -1, -1, copied ? 1 : 0 },
            { "once the swap is over, before what it left is removed", -1, -1, -1, -1, true },
        };

        // A link swaps as a plain folder does: the steps where the link matters.
        if (kind == FolderKind::linked)
            cuts = { cuts[1], cuts[4], cuts[5], cuts[6] };

        if (copied)
        {
            cuts.push_back ({ "with the first file of the backup's copy written", -1, 0 });
            cuts.push_back ({ "halfway through the backup's copy", -1, (oldEntries - 1) / 2 });
            cuts.push_back ({ "with the backup copied, before it is synced", -1, -1, -1, 0 });
            cuts.push_back ({ "with the backup copied, before the first old entry goes aside", first });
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

    FolderKind kind = FolderKind::plain;
    juce::File home, data, content, package;
    std::optional<MountedFolder> seam;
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
