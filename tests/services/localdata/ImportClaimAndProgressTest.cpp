// An import claims the data folder for as long as it runs and tells how far
// it has come: what the settings page shows while the import runs on a thread
// of its own, and what keeps everyone else out meanwhile.

#include "core/settings/DataFolder.h"
#include "core/settings/DataFolderClaim.h"
#include "core/settings/DiskWrites.h"
#include "core/settings/PathBytes.h"
#include "services/localdata/FolderRemoval.h"
#include "services/localdata/LocalDataImport.h"
#include "services/localdata/LocalDataManager.h"
#include "tests/common/HeldAtFirstRename.h"
#include "tests/common/HeldLockFiles.h"
#include "tests/common/HostilePackages.h"
#include "tests/common/MountedFolder.h"
#include "tests/common/TestDataFolder.h"
#include "tests/common/WaitLimits.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <thread>
#include <vector>

namespace
{
// The system's disk, with what the progress said at each write.
class ProgressWatchingDisk final : public SystemDiskWrites
{
public:
    // Only a reference to the progress is kept, so it must outlive this disk. `progress` is
    // declared before `scopedOverride`, so it is bound before the override is handed `*this`.
    explicit ProgressWatchingDisk (const ImportProgress& watched) : progress (watched), scopedOverride (*this) {}

    // Each write first records the progress as it stood, then passes the bytes on unchanged. A
    // file's count therefore reaches the record only at the next write, so the counts of 40
    // entries run from 0 to 39.
    long write (int fd, const void* data, std::size_t size) override
    {
        seen.push_back (progress.look());
        return SystemDiskWrites::write (fd, data, size);
    }

    // One look per write call, in the order the writes happened; several writes of one file add
    // several looks with the same count.
    std::vector<ImportProgress::Seen> seen;

private:
    const ImportProgress& progress;
    ScopedOverride scopedOverride;
};

// Both counts include global.conf. The package holds global.conf plus new/1 to new/39, which makes
// 40. The data holds global.conf plus held/1 to held/6, which makes 7.
constexpr int packageFiles = 40, heldFiles = 7;

class ImportClaimAndProgressTest : public ::testing::Test
{
protected:
    // Builds a fresh data folder and package each time it is called. The first test calls it again
    // for each of its cases.
    void SetUp() override
    {
        root = juce::File (TestDataFolder::makeFresh());
        data = DataFolder::getFolder();
        ASSERT_TRUE (data.createDirectory());
        ASSERT_TRUE (data.getChildFile ("global.conf").replaceWithText ("<SableMoorLabs/>"));

        // Starting at 1 gives six held files, so with global.conf the data holds heldFiles files.
        for (int i = 1; i < heldFiles; ++i)
            ASSERT_TRUE (data.getChildFile ("held/" + juce::String (i) + ".dat").create()
                         && data.getChildFile ("held/" + juce::String (i) + ".dat").replaceWithText ("held"));

        // The package's global.conf differs from the data's, so a done import is seen in the
        // snapshot.
        HostilePackages::Entries entries { { "global.conf", HostilePackages::bytesOf ("<SableMoorLabs><a/></SableMoorLabs>") } };

        for (int i = 1; i < packageFiles; ++i)
            entries.push_back ({ "new/" + juce::String (i) + ".dat", HostilePackages::bytesOf (juce::String (i)) });

        package = root.getChildFile ("package.zip");
        ASSERT_TRUE (HostilePackages::writePackage (package, HostilePackages::zipOf (entries)));

        // `imported` is exactly what a snapshot of the data folder must equal after a done import.
        for (const auto& [name, bytes] : entries)
            imported[name] = bytes;
    }

    // Lets pending folder removals end before the next case or test starts.
    void TearDown() override { FolderRemoval::finish(); }

    juce::File root, data, package;
    std::map<juce::String, juce::MemoryBlock> imported;
};

// The files a step counted, in the order the writes saw them.
std::vector<int> countsOf (const std::vector<ImportProgress::Seen>& seen, ImportProgress::Step step, int expected)
{
    // Keeps only the looks taken during `step`, and checks that each expected the given number of
    // files. For the unpacking step with 40 entries, this yields a non-decreasing run from 0 to
    // 39.
    std::vector<int> counts;

    for (const auto& look : seen)
        if (look.step == step)
        {
            EXPECT_EQ (look.filesExpected, expected);
            counts.push_back (look.filesWritten);
        }

    return counts;
}
} // namespace

TEST_F (ImportClaimAndProgressTest, EachFileUnpackedOrCopiedIsCountedAgainstTheFilesItsStepExpects)
{
    struct Case
    {
        const char* what;
        bool mounted;
    };

    // One case renames the data folder into the backup, which writes nothing; the mounted case
    // must copy it, which writes one file after another.
    for (const auto& c : { Case { "a plain folder: the backup is renamed", false },
                           Case { "a mount point: the backup is copied", true } })
    {
        SCOPED_TRACE (c.what);
        // TEST_F already ran SetUp once, so the first case calls it a second time. Each call makes
        // a fresh folder, so every case starts clean.
        SetUp();
        std::optional<MountedFolder> mount;

        if (c.mounted)
            mount.emplace (std::vector<juce::File> { data });

        const LocalDataManager manager (data);
        // Gives either the claim or a string that says why the folder is taken.
        auto claimed = manager.claimForImport();
        ASSERT_TRUE (std::holds_alternative<std::unique_ptr<DataFolderClaim>> (claimed));
        auto& claim = *std::get<std::unique_ptr<DataFolderClaim>> (claimed);
        // Declared before the disk, so it is still alive while the disk reads it, and it is
        // destroyed after the disk.
        ImportProgress progress;
        ProgressWatchingDisk disk (progress);

        const auto outcome = manager.importFrom (package, claim, progress);
        ASSERT_EQ (outcome.result, LocalDataManager::ImportResult::done) << outcome.reason;
        // Pending removals end before the data is compared with the package.
        FolderRemoval::finish();
        EXPECT_EQ (HostilePackages::snapshot (data), imported);

        // Every entry unpacked is counted before the next is written.
        const auto unpacked = countsOf (disk.seen, ImportProgress::Step::unpacking, packageFiles);
        ASSERT_FALSE (unpacked.empty());
        // Sorted rather than strictly rising, since several writes of one file repeat its count.
        EXPECT_TRUE (std::is_sorted (unpacked.begin(), unpacked.end()));
        EXPECT_EQ (unpacked.front(), 0);
        EXPECT_EQ (unpacked.back(), packageFiles - 1);

        // A copied backup counts the data's files; a renamed one writes none.
        const auto copied = countsOf (disk.seen, ImportProgress::Step::backingUp, c.mounted ? heldFiles : 0);

        if (c.mounted)
        {
            ASSERT_FALSE (copied.empty());
            EXPECT_TRUE (std::is_sorted (copied.begin(), copied.end()));
            EXPECT_EQ (copied.back(), heldFiles - 1);
        }
        else
        {
            EXPECT_TRUE (copied.empty());
        }

        // Ends each case as the fixture would, before the next SetUp.
        TearDown();
    }
}

TEST_F (ImportClaimAndProgressTest, AClaimedFolderOrALockAnotherProgramKeepsStopsTheImportBeforeAnythingChanges)
{
    const LocalDataManager manager (data);
    const auto before = HostilePackages::snapshot (data);

    {
        // An import under way: every operation on the folder says so.
        const auto claim = manager.claimForImport();
        ASSERT_TRUE (std::holds_alternative<std::unique_ptr<DataFolderClaim>> (claim));
        const auto second = manager.claimForImport();
        ASSERT_TRUE (std::holds_alternative<juce::String> (second)) << "one import at a time";
        EXPECT_EQ (std::get<juce::String> (second), LocalDataManager::importUnderWay);
        EXPECT_EQ (manager.whyUnavailable(), juce::String (LocalDataManager::importUnderWay));
        // Without the claim, every operation that changes the folder is refused as unavailable.
        EXPECT_EQ (manager.importFrom (package).result, LocalDataManager::ImportResult::unavailable);
        EXPECT_EQ (manager.exportTo (root.getChildFile ("out.zip")).result, LocalDataManager::ExportResult::unavailable);
        EXPECT_EQ (manager.deleteAll().result, LocalDataManager::DeleteResult::unavailable);
        EXPECT_EQ (manager.probeWriteAccess().result, LocalDataManager::ProbeResult::writable)
            << "the folder is as writable as before";
    }

    EXPECT_EQ (manager.whyUnavailable(), std::nullopt);
    EXPECT_EQ (HostilePackages::snapshot (data), before);

    // Another program of the user keeps the lock of a settings file: the
    // import stops before it changes anything, and says who holds what.
    HeldLockFiles other ({ data.getChildFile ("global.conf") });
    ASSERT_TRUE (other.holdsAll());
    const auto outcome = manager.importFrom (package);
    EXPECT_EQ (outcome.result, LocalDataManager::ImportResult::busy);
    EXPECT_TRUE (outcome.reason.contains ("another program of this user")) << outcome.reason;
    EXPECT_EQ (HostilePackages::snapshot (data), before);
    // No backup folder exists, which shows the import stopped before the backup step.
    EXPECT_FALSE (manager.getBackupFolder().exists());
    EXPECT_EQ (manager.whyUnavailable(), std::nullopt) << "the claim ends with the import";

    // With the lock released, the same package imports as usual.
    other.letGo();
    EXPECT_EQ (manager.importFrom (package).result, LocalDataManager::ImportResult::done);
    FolderRemoval::finish();
    EXPECT_EQ (HostilePackages::snapshot (data), imported);
}

namespace
{
// Turns an outcome into a notice: the title is "done" or "failed", and the text is the backup's
// path. The import calls it when it ends.
UserNotices::Notice toldAs (const LocalDataManager::ImportOutcome& outcome, const juce::File& backup)
{
    return { {}, outcome.result == LocalDataManager::ImportResult::done ? "done" : "failed",
             backup.getFullPathName(), {} };
}
} // namespace

TEST_F (ImportClaimAndProgressTest, AnImportNobodyWatchesAnyMoreEndsOnItsOwnAndLeavesItsOutcomeAsANotice)
{
    // Earlier notices are cleared, so exactly one is expected at the end.
    UserNotices::discardAll();
    const LocalDataManager manager (data);
    HeldAtFirstRename held;

    auto started = LocalDataImport::start (manager, package, &toldAs);
    ASSERT_TRUE (std::holds_alternative<std::shared_ptr<LocalDataImport>> (started));
    auto job = std::get<std::shared_ptr<LocalDataImport>> (started);

    // Held with the folder claimed: a second import is refused, and nothing is told yet.
    const auto deadline = std::chrono::steady_clock::now() + WaitLimits::hang();

    // Yields until the import is held at its first rename, or until the hang limit passes. The
    // assertion after the loop tells these two apart.
    while (! held.isHeld() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();

    ASSERT_TRUE (held.isHeld());
    // While the import is held it has no outcome yet.
    EXPECT_EQ (job->takeOutcome(), std::nullopt);
    const auto second = LocalDataImport::start (manager, package, &toldAs);
    ASSERT_TRUE (std::holds_alternative<juce::String> (second));
    EXPECT_EQ (std::get<juce::String> (second), LocalDataManager::importUnderWay);

    // The page closes: it lets go of the import, which ends on its own.
    job->abandon();
    job.reset();
    EXPECT_FALSE (UserNotices::anyWaiting());
    held.letGo();
    // The checks that follow expect the import to have ended by this point, with its outcome left
    // as a notice.
    LocalDataImport::finish();

    EXPECT_EQ (HostilePackages::snapshot (data), imported);
    const auto notices = UserNotices::takeAll();
    ASSERT_EQ (notices.size(), 1u);
    EXPECT_EQ (notices[0].title, "done");
    EXPECT_EQ (notices[0].text, manager.getBackupFolder().getFullPathName());
    EXPECT_EQ (manager.whyUnavailable(), std::nullopt);
}
