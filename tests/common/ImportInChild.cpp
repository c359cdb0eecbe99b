#include "tests/common/ImportInChild.h"

#include "core/settings/DiskWrites.h"
#include "core/settings/FolderMoves.h"
#include "core/settings/ImportJournal.h"
#include "core/settings/PathBytes.h"
#include "services/localdata/LocalDataImport.h"
#include "services/localdata/LocalDataManager.h"
#include "tests/common/MountedFolder.h"
#include "tests/common/TestDataFolder.h"
#include "tests/common/TestInChild.h"
#include "tests/common/WaitLimits.h"

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <optional>

#include <chrono>
#include <thread>

#include <sys/wait.h>
#include <unistd.h>

namespace
{
const char* const childMark = "BRACKWATER_IMPORT_CHILD";

std::string environmentText (const char* name)
{
    const char* value = std::getenv (name);
    return value != nullptr ? value : "";
}

int environmentNumber (const char* name)
{
    const auto text = environmentText (name);
    return text.empty() ? -1 : std::atoi (text.c_str());
}

void stopHere()
{
    ::kill (::getpid(), SIGSTOP);
}

[[noreturn]] void cutHere()
{
    ::kill (::getpid(), SIGKILL);

    for (;;)
        ::pause();
}

// The folder moves of the child, cut where it was asked.
class CuttingMoves final : public FolderMoves
{
public:
    CuttingMoves (std::string dataFolderBytes, int renameToCut, bool afterSwap, int renameToStop)
        : dataFolder (std::move (dataFolderBytes)), cutAtRename (renameToCut), stopAtRename (renameToStop),
          cutAfterSwap (afterSwap), next (FolderMoves::get()), scopedOverride (*this)
    {
    }

    int rename (const char* from, const char* to) override
    {
        if (ImportJournal::exists (dataFolder))
            swapBegun = true;

        if (renames == stopAtRename)
            stopHere();

        if (renames++ == cutAtRename)
            cutHere();

        return next.rename (from, to);
    }

    int removeFolder (const char* path) override
    {
        if (cutAfterSwap && swapBegun && ! ImportJournal::exists (dataFolder))
            cutHere();

        return next.removeFolder (path);
    }

    bool onOneFileSystem (const char* folder, const char* otherFolder) override
    {
        return next.onOneFileSystem (folder, otherFolder);
    }

private:
    const std::string dataFolder;
    const int cutAtRename, stopAtRename;
    const bool cutAfterSwap;
    int renames = 0;
    std::atomic<bool> swapBegun { false };
    FolderMoves& next;
    ScopedOverride scopedOverride;
};

// The disk of the child, cut at a write made while the import's record exists.
class CuttingDisk final : public SystemDiskWrites
{
public:
    CuttingDisk (std::string dataFolderBytes, int recordedWriteToCut, int writeToCut, int recordedSyncToCut,
                 int writeToStop)
        : dataFolder (std::move (dataFolderBytes)), cutAtRecordedWrite (recordedWriteToCut), cutAtWrite (writeToCut),
          cutAtRecordedSync (recordedSyncToCut), stopAtWrite (writeToStop), scopedOverride (*this)
    {
    }

    int syncFileSystem (int fd) override
    {
        if (cutAtRecordedSync >= 0 && ImportJournal::exists (dataFolder) && recordedSyncs++ == cutAtRecordedSync)
            cutHere();

        return SystemDiskWrites::syncFileSystem (fd);
    }

    long write (int fd, const void* data, std::size_t size) override
    {
        if (writes == stopAtWrite)
            stopHere();

        if (writes++ == cutAtWrite)
            cutHere();

        if (cutAtRecordedWrite >= 0 && ImportJournal::exists (dataFolder) && recordedWrites++ == cutAtRecordedWrite)
            cutHere();

        return SystemDiskWrites::write (fd, data, size);
    }

private:
    const std::string dataFolder;
    const int cutAtRecordedWrite, cutAtWrite, cutAtRecordedSync, stopAtWrite;
    int writes = 0, recordedWrites = 0, recordedSyncs = 0;
    ScopedOverride scopedOverride;
};
} // namespace

namespace ImportInChild
{
std::optional<TestInChild::Child> start (const Request& request)
{
    TestInChild::Environment environment;
    environment.set = { std::string (childMark) + "=1",
                        "BRACKWATER_IMPORT_CONFIG_HOME=" + request.configHome,
                        "BRACKWATER_IMPORT_PACKAGE=" + request.package,
                        "BRACKWATER_IMPORT_OUTCOME=" + request.outcomeFile,
                        "BRACKWATER_IMPORT_MOUNT=" + request.mountPoint,
                        "BRACKWATER_IMPORT_BIND=" + std::string (request.bindMount ? "1" : ""),
                        "BRACKWATER_IMPORT_CUT_RENAME=" + std::to_string (request.cutAtRename),
                        "BRACKWATER_IMPORT_CUT_RECORDED_WRITE=" + std::to_string (request.cutAtRecordedWrite),
                        "BRACKWATER_IMPORT_CUT_WRITE=" + std::to_string (request.cutAtWrite),
                        "BRACKWATER_IMPORT_CUT_SYNC=" + std::to_string (request.cutAtRecordedSync),
                        "BRACKWATER_IMPORT_CUT_AFTER=" + std::string (request.cutAfterSwap ? "1" : ""),
                        "BRACKWATER_IMPORT_STOP_RENAME=" + std::to_string (request.stopAtRename),
                        "BRACKWATER_IMPORT_STOP_WRITE=" + std::to_string (request.stopAtWrite) };
    return TestInChild::start (request.testName, environment, { "--gtest_brief=1" });
}

int waitFor (TestInChild::Child& child)
{
    return child.waitForEnd (120);
}

std::optional<Outcome> outcomeOf (const Request& request)
{
    const juce::File file (request.outcomeFile);

    if (! file.existsAsFile())
        return std::nullopt;

    const auto text = file.loadFileAsString();
    return Outcome { text.upToFirstOccurrenceOf ("\n", false, false).getIntValue(),
                     text.fromFirstOccurrenceOf ("\n", false, false) };
}

void runIfChild()
{
    if (environmentText (childMark).empty())
        return;

    // This child's own fresh folder is of no use: the data folder is the test's.
    TestDataFolder::removeForProcess();
    ::setenv ("XDG_CONFIG_HOME", environmentText ("BRACKWATER_IMPORT_CONFIG_HOME").c_str(), 1);

    const LocalDataManager manager;
    const auto dataFolder = PathBytes::of (manager.getDataFolder());
    std::optional<MountedFolder> mount;

    if (const auto mountPoint = environmentText ("BRACKWATER_IMPORT_MOUNT"); ! mountPoint.empty())
        mount.emplace (std::vector<juce::File> { juce::File (mountPoint) },
                       environmentText ("BRACKWATER_IMPORT_BIND").empty() ? MountedFolder::Kind::ownFileSystem
                                                                          : MountedFolder::Kind::bindMount);

    const CuttingMoves moves (dataFolder, environmentNumber ("BRACKWATER_IMPORT_CUT_RENAME"),
                              ! environmentText ("BRACKWATER_IMPORT_CUT_AFTER").empty(),
                              environmentNumber ("BRACKWATER_IMPORT_STOP_RENAME"));
    const CuttingDisk disk (dataFolder, environmentNumber ("BRACKWATER_IMPORT_CUT_RECORDED_WRITE"),
                            environmentNumber ("BRACKWATER_IMPORT_CUT_WRITE"),
                            environmentNumber ("BRACKWATER_IMPORT_CUT_SYNC"),
                            environmentNumber ("BRACKWATER_IMPORT_STOP_WRITE"));

    const auto outcome = manager.importFrom (juce::File (environmentText ("BRACKWATER_IMPORT_PACKAGE")));
    const auto written = juce::File (environmentText ("BRACKWATER_IMPORT_OUTCOME"))
                             .replaceWithText (juce::String ((int) outcome.result) + "\n" + outcome.reason);

    // What the import handed over to be removed later goes too, as the last
    // instance of a host waits for it.
    LocalDataImport::finish();
    std::fflush (stdout);
    ::_exit (written ? 0 : 3);
}
} // namespace ImportInChild
