#pragma once

#include "tests/common/TestInChild.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <optional>
#include <string>
#include <vector>

// A local data import run by another process (this test program again, in a
// child), as another host would run one: for the tests of an import that is
// cut short at a chosen step or moment (the child kills itself with SIGKILL
// there, or the test kills it), and of two processes importing at once. Or
// only the first look at the data folder that every instance makes, with no
// editor, as a host's plug-in scanner does: what an import cut short left is
// set right there (and that may be cut short too).
//
// The test that starts such a child calls runIfChild first thing: in the
// child it runs the import as asked and ends the process; anywhere else it
// returns at once.
namespace ImportInChild
{
struct Request
{
    std::string testName;   // the test of this program that calls runIfChild first
    std::string configHome; // the child's XDG_CONFIG_HOME (its data folder is in it)
    std::string package;
    std::string outcomeFile; // where the child writes what the import did

    // A folder the child takes for a mount point (MountedFolder), or none.
    std::string mountPoint;
    bool bindMount = false;

    // Where the child kills itself with SIGKILL, when asked: before the
    // rename of an entry of this number (0: the first one the import makes);
    // before the disk write of this number made while the import's record
    // exists; or at the first folder removal once the swap is over and its
    // record removed.
    // Or before the disk write of this number, counting all (while the package
    // is unpacked, before anything is recorded).
    // Or before the file system sync of this number made while the record
    // exists (the copied backup's, the renames').
    int cutAtRename = -1;
    int cutAtRecordedWrite = -1;
    int cutAtWrite = -1;
    int cutAtRecordedSync = -1;
    bool cutAfterSwap = false;

    // Or right after the file operation of this number (0: the first one):
    // every rename, mkdir, unlink and rmdir of the local data code counts
    // (FolderMoves), whether it worked or not.
    int cutAfterStep = -1;

    // The rename of this number fails as a disk error would (EIO), and every
    // one whose source is this path as the permissions refuse it (EACCES).
    int failAtRename = -1;
    std::string refuseRenameOf;

    // Only the data folder's first look (DataFolder::prepare), no import.
    bool lookOnly = false;

    // The child's disk has no room left (FillingDisk): every write of the
    // user's files and of a notice for them fails as on a full disk.
    bool diskFull = false;

    // Where the child writes each file operation it makes (see Step) and,
    // last, where it was cut; none when empty.
    std::string stepLog;

    // The child is this process forked, not the test program run again: it
    // starts in a few milliseconds rather than a fifth of a second, for tests
    // that start hundreds. It begins with what this process holds in memory
    // at that moment, so nothing of the data folder may be under way here
    // (no claim, no import, no instance). testName is not needed then. Its
    // writes reach the system unsynced (the syncs are counted all the same):
    // the process is killed, not the machine, and a sync of the whole disk
    // under a busy build can take longer than everything else it does.
    bool forked = false;

    // Where the child stops itself (SIGSTOP) instead, holding what it holds,
    // until the test lets it go on (SIGCONT): before the rename of an entry of
    // this number, or before the disk write of this number (counting all).
    int stopAtRename = -1;
    int stopAtWrite = -1;
};

// A request of the running test (the child runs that test again) to import
// the package into the data folder under configHome, its outcome written to
// outcomeFile; nothing cut or stopped.
// (Inline: the support library itself is linked without the test framework.)
[[nodiscard]] inline Request requestOfThisTest (const juce::File& configHome, const juce::File& package,
                                                const juce::File& outcomeFile)
{
    Request request;
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    request.testName = std::string (test->test_suite_name()) + "." + test->name();
    request.configHome = configHome.getFullPathName().toStdString();
    request.package = package.getFullPathName().toStdString();
    request.outcomeFile = outcomeFile.getFullPathName().toStdString();
    return request;
}

// The child, or nothing when it could not be started. It stops itself where
// the request asks (TestInChild::Child::waitUntilStopped waits for that).
[[nodiscard]] std::optional<TestInChild::Child> start (const Request& request);

// Its exit status: 0 when the import ran to its end (whatever it did),
// 128 + 9 when it was killed; -2 when it hung past the suite's bound.
[[nodiscard]] int waitFor (TestInChild::Child& child);

// What the import did, as the child wrote it: its result and reason. Nothing
// when the child wrote nothing (it was killed first).
struct Outcome
{
    int result; // a LocalDataManager::ImportResult
    juce::String reason;
};

[[nodiscard]] std::optional<Outcome> outcomeOf (const Request& request);

// One file operation of the child, as its step log holds it: its number, what
// it was ("rename", "mkdir", "unlink", "rmdir"), the path (and the new path
// of a rename), and the error it failed with (0: none).
struct Step
{
    int number = -1;
    std::string operation, path, to;
    int error = 0;
};

// The step log of a request: its steps in order, and where the child was cut
// ("after step 7", "before rename 12", "before write 40", "before sync 0",
// "at a removal after the swap"; empty when it was not), with the file
// operation there, when the cut was at one (the step made, or the one about
// to be).
struct StepLog
{
    std::vector<Step> steps;
    std::string cut, cutOperation, cutPath, cutTo;
};

[[nodiscard]] StepLog stepLogOf (const Request& request);

// In a child started by start: runs the import and ends the process. Anywhere
// else: returns at once.
void runIfChild();
} // namespace ImportInChild
