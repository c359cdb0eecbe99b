#include "tests/common/ImportInChild.h"

#include "core/settings/DataFolder.h"
#include "core/settings/DiskWrites.h"
#include "core/settings/FolderMoves.h"
#include "core/settings/ImportJournal.h"
#include "core/settings/PathBytes.h"
#include "services/localdata/LocalDataImport.h"
#include "services/localdata/LocalDataManager.h"
#include "tests/common/FillingDisk.h"
#include "tests/common/MountedFolder.h"
#include "tests/common/TestDataFolder.h"
#include "tests/common/TestInChild.h"
#include "tests/common/WaitLimits.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <optional>

#include <chrono>
#include <thread>

#include <fcntl.h>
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

// The child's file operations, one line each ("<number>\t<operation>\t<path>\t<to>\t<error>"),
// and where it was cut ("cut\t<where>"), written straight to the system.
class StepLogFile
{
public:
    explicit StepLogFile (const std::string& path)
        : fd (path.empty() ? -1 : ::open (path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC, 0600))
    {
    }

    ~StepLogFile()
    {
        if (fd >= 0)
            ::close (fd);
    }

    void step (int number, const char* operation, const char* path, const char* to, int error) const
    {
        line (std::to_string (number) + "\t" + operation + "\t" + path + "\t" + to + "\t" + std::to_string (error));
    }

    // Ends the process (at the file operation named, if any).
    [[noreturn]] void cut (const std::string& where, const char* operation = "", const char* path = "",
                           const char* to = "") const
    {
        line ("cut\t" + where + "\t" + operation + "\t" + path + "\t" + to);
        cutHere();
    }

private:
    void line (const std::string& text) const
    {
        if (fd >= 0)
            (void) ::write (fd, (text + "\n").data(), text.size() + 1);
    }

    const int fd;
};

// The folder moves of the child, cut or failed where it was asked.
class CuttingMoves final : public FolderMoves
{
public:
    struct Plan
    {
        int cutAtRename = -1, stopAtRename = -1, cutAfterStep = -1, failAtRename = -1;
        bool cutAfterSwap = false;
        std::string refuseRenameOf;
    };

    CuttingMoves (std::string dataFolderBytes, Plan p, const StepLogFile& stepLog)
        : dataFolder (std::move (dataFolderBytes)), plan (std::move (p)), log (stepLog), next (FolderMoves::get()),
          scopedOverride (*this)
    {
    }

    int rename (const char* from, const char* to) override
    {
        if (ImportJournal::exists (dataFolder))
            swapBegun = true;

        const int number = renames++;

        if (number == plan.stopAtRename)
            stopHere();

        if (number == plan.cutAtRename)
            log.cut ("before rename " + std::to_string (number), "rename", from, to);

        if (number == plan.failAtRename)
            return done ("rename", from, to, fail (EIO));

        if (! plan.refuseRenameOf.empty() && plan.refuseRenameOf == from)
            return done ("rename", from, to, fail (EACCES));

        return done ("rename", from, to, next.rename (from, to));
    }

    int removeFolder (const char* path) override
    {
        if (plan.cutAfterSwap && swapBegun && ! ImportJournal::exists (dataFolder))
            log.cut ("at a removal after the swap", "rmdir", path);

        return done ("rmdir", path, "", next.removeFolder (path));
    }

    int removeFile (const char* path) override { return done ("unlink", path, "", next.removeFile (path)); }

    int makeFolder (const char* path, mode_t mode) override
    {
        return done ("mkdir", path, "", next.makeFolder (path, mode));
    }

    bool onOneFileSystem (const char* folder, const char* otherFolder) override
    {
        return next.onOneFileSystem (folder, otherFolder);
    }

private:
    static int fail (int error)
    {
        errno = error;
        return -1;
    }

    // The step made: logged, and cut after when asked; errno as the step left it.
    int done (const char* operation, const char* path, const char* to, int result)
    {
        const int error = result == 0 ? 0 : errno;
        const int number = steps++;
        log.step (number, operation, path, to, error);

        if (number == plan.cutAfterStep)
            log.cut ("after step " + std::to_string (number), operation, path, to);

        errno = error;
        return result;
    }

    const std::string dataFolder;
    const Plan plan;
    const StepLogFile& log;
    int renames = 0, steps = 0;
    std::atomic<bool> swapBegun { false };
    FolderMoves& next;
    ScopedOverride scopedOverride;
};

// The disk of the child, cut at a write made while the import's record exists.
class CuttingDisk final : public SystemDiskWrites
{
public:
    CuttingDisk (std::string dataFolderBytes, int recordedWriteToCut, int writeToCut, int recordedSyncToCut,
                 int writeToStop, bool syncsSkipped, const StepLogFile& stepLog)
        : dataFolder (std::move (dataFolderBytes)), cutAtRecordedWrite (recordedWriteToCut), cutAtWrite (writeToCut),
          cutAtRecordedSync (recordedSyncToCut), stopAtWrite (writeToStop), skipSyncs (syncsSkipped), log (stepLog),
          scopedOverride (*this)
    {
    }

    int syncFileSystem (int fd) override
    {
        if (cutAtRecordedSync >= 0 && ImportJournal::exists (dataFolder) && recordedSyncs++ == cutAtRecordedSync)
            log.cut ("before sync " + std::to_string (cutAtRecordedSync));

        return skipSyncs ? 0 : SystemDiskWrites::syncFileSystem (fd);
    }

    int sync (int fd) override { return skipSyncs ? 0 : SystemDiskWrites::sync (fd); }

    long write (int fd, const void* data, std::size_t size) override
    {
        if (writes == stopAtWrite)
            stopHere();

        if (writes++ == cutAtWrite)
            log.cut ("before write " + std::to_string (cutAtWrite));

        if (cutAtRecordedWrite >= 0 && ImportJournal::exists (dataFolder) && recordedWrites++ == cutAtRecordedWrite)
            log.cut ("before recorded write " + std::to_string (cutAtRecordedWrite));

        return SystemDiskWrites::write (fd, data, size);
    }

private:
    const std::string dataFolder;
    const int cutAtRecordedWrite, cutAtWrite, cutAtRecordedSync, stopAtWrite;
    const bool skipSyncs;
    int writes = 0, recordedWrites = 0, recordedSyncs = 0;
    const StepLogFile& log;
    ScopedOverride scopedOverride;
};
// The request, in the child: the import (or the look), cut where it asks;
// whether its outcome was written.
bool runHere (const ImportInChild::Request& request)
{
    ::setenv ("XDG_CONFIG_HOME", request.configHome.c_str(), 1);

    const LocalDataManager manager;
    const auto dataFolder = PathBytes::of (manager.getDataFolder());
    std::optional<MountedFolder> mount;

    if (! request.mountPoint.empty())
        mount.emplace (std::vector<juce::File> { juce::File (request.mountPoint) },
                       request.bindMount ? MountedFolder::Kind::bindMount : MountedFolder::Kind::ownFileSystem);

    const StepLogFile stepLog (request.stepLog);
    CuttingMoves::Plan plan;
    plan.cutAtRename = request.cutAtRename;
    plan.stopAtRename = request.stopAtRename;
    plan.cutAfterStep = request.cutAfterStep;
    plan.failAtRename = request.failAtRename;
    plan.cutAfterSwap = request.cutAfterSwap;
    plan.refuseRenameOf = request.refuseRenameOf;
    const CuttingMoves moves (dataFolder, plan, stepLog);
    const CuttingDisk disk (dataFolder, request.cutAtRecordedWrite, request.cutAtWrite, request.cutAtRecordedSync,
                            request.stopAtWrite, request.forked, stepLog);
    // In its place when asked for.
    std::optional<FillingDisk> full;

    if (request.diskFull)
        full.emplace (0);

    // A look only: no editor opens, the process ends (a host's scanner).
    const auto outcome = request.lookOnly ? LocalDataManager::ImportOutcome { LocalDataManager::ImportResult::done,
                                                                              DataFolder::prepare().value_or (juce::String()) }
                                          : manager.importFrom (juce::File (request.package));
    const auto written = juce::File (request.outcomeFile)
                             .replaceWithText (juce::String ((int) outcome.result) + "\n" + outcome.reason);

    // What the import handed over to be removed later goes too, as the last
    // instance of a host waits for it.
    LocalDataImport::finish();
    return written;
}
} // namespace

namespace ImportInChild
{
std::optional<TestInChild::Child> start (const Request& request)
{
    if (request.forked)
    {
        const pid_t child = ::fork();

        if (child < 0)
            return std::nullopt;

        // This process's stdio buffers are the parent's: never flushed here.
        if (child == 0)
            ::_exit (runHere (request) ? 0 : 3);

        return TestInChild::Child (child);
    }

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
                        "BRACKWATER_IMPORT_STOP_WRITE=" + std::to_string (request.stopAtWrite),
                        "BRACKWATER_IMPORT_CUT_STEP=" + std::to_string (request.cutAfterStep),
                        "BRACKWATER_IMPORT_FAIL_RENAME=" + std::to_string (request.failAtRename),
                        "BRACKWATER_IMPORT_REFUSE_RENAME=" + request.refuseRenameOf,
                        "BRACKWATER_IMPORT_LOOK_ONLY=" + std::string (request.lookOnly ? "1" : ""),
                        "BRACKWATER_IMPORT_DISK_FULL=" + std::string (request.diskFull ? "1" : ""),
                        "BRACKWATER_IMPORT_STEP_LOG=" + request.stepLog };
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

StepLog stepLogOf (const Request& request)
{
    StepLog log;
    const juce::File file (request.stepLog);

    if (request.stepLog.empty() || ! file.existsAsFile())
        return log;

    juce::StringArray lines;
    file.readLines (lines);

    for (const auto& line : lines)
    {
        juce::StringArray parts;
        parts.addTokens (line, "\t", {});

        if (parts.size() == 5 && parts[0] == "cut")
        {
            log.cut = parts[1].toStdString();
            log.cutOperation = parts[2].toStdString();
            log.cutPath = parts[3].toStdString();
            log.cutTo = parts[4].toStdString();
        }
        else if (parts.size() == 5)
            log.steps.push_back ({ parts[0].getIntValue(), parts[1].toStdString(), parts[2].toStdString(),
                                   parts[3].toStdString(), parts[4].getIntValue() });
    }

    return log;
}

void runIfChild()
{
    if (environmentText (childMark).empty())
        return;

    // This child's own fresh folder is of no use: the data folder is the test's.
    TestDataFolder::removeForProcess();

    Request request;
    request.configHome = environmentText ("BRACKWATER_IMPORT_CONFIG_HOME");
    request.package = environmentText ("BRACKWATER_IMPORT_PACKAGE");
    request.outcomeFile = environmentText ("BRACKWATER_IMPORT_OUTCOME");
    request.mountPoint = environmentText ("BRACKWATER_IMPORT_MOUNT");
    request.bindMount = ! environmentText ("BRACKWATER_IMPORT_BIND").empty();
    request.cutAtRename = environmentNumber ("BRACKWATER_IMPORT_CUT_RENAME");
    request.cutAtRecordedWrite = environmentNumber ("BRACKWATER_IMPORT_CUT_RECORDED_WRITE");
    request.cutAtWrite = environmentNumber ("BRACKWATER_IMPORT_CUT_WRITE");
    request.cutAtRecordedSync = environmentNumber ("BRACKWATER_IMPORT_CUT_SYNC");
    request.cutAfterSwap = ! environmentText ("BRACKWATER_IMPORT_CUT_AFTER").empty();
    request.stopAtRename = environmentNumber ("BRACKWATER_IMPORT_STOP_RENAME");
    request.stopAtWrite = environmentNumber ("BRACKWATER_IMPORT_STOP_WRITE");
    request.cutAfterStep = environmentNumber ("BRACKWATER_IMPORT_CUT_STEP");
    request.failAtRename = environmentNumber ("BRACKWATER_IMPORT_FAIL_RENAME");
    request.refuseRenameOf = environmentText ("BRACKWATER_IMPORT_REFUSE_RENAME");
    request.lookOnly = ! environmentText ("BRACKWATER_IMPORT_LOOK_ONLY").empty();
    request.diskFull = ! environmentText ("BRACKWATER_IMPORT_DISK_FULL").empty();
    request.stepLog = environmentText ("BRACKWATER_IMPORT_STEP_LOG");

    const bool written = runHere (request);
    std::fflush (stdout);
    ::_exit (written ? 0 : 3);
}
} // namespace ImportInChild
