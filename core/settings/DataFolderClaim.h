#pragma once

#include "core/settings/FolderClaimFile.h"
#include "core/settings/SharedFileLock.h"

#include <juce_core/juce_core.h>

#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

// A data folder taken whole by one piece of work that replaces what it holds
// (a local data import), for as long as that work runs, in this process and
// in every other one (FolderClaimFile). While it is held:
// - no thread of any process writes a shared file of the folder: every
//   SharedFileLock on one is refused at once, before it waits for anything,
//   with the claim's words as its problem ("a local data import is under
//   way"), so the writer keeps its change in memory and tells the user, as
//   for a lock another process holds; nor are the settings read again;
// - every other local data operation on the folder (an import, export or
//   deletion here or in another process) is refused with the same words
//   (whatClaims);
// - once holdLocks has returned, the writers that began before the claim
//   have ended, the folder's writes are closed (FolderClaimFile::Held::
//   closeWrites), and the claim holds the inter-process locks of the named
//   files (SharedFileLock's lock files), which an instance of an earlier
//   release takes too, until it ends.
//
// One claim per folder at a time, in all processes. Taking one waits for
// nothing (the message thread takes it); holdLocks waits for this process's
// writes that began before the claim, and for other processes' writers as a
// write does, so it belongs on the thread that does the work. No thread of
// any process ever waits for the claim's work itself: the process lock is
// not held while it runs, and every other holder is refused at once.
//
// Any thread but the audio thread.
class DataFolderClaim
{
public:
    // Claims folder (the bytes of its path); whatIsUnderWay says what for, in
    // words for the user. Or why not: what claims it already, in this
    // process or another, or why its claim cannot be taken at all.
    [[nodiscard]] static std::variant<std::unique_ptr<DataFolderClaim>, juce::String>
        take (const std::string& folder, const juce::String& whatIsUnderWay);

    // Lets go of the locks, then of the folder.
    ~DataFolderClaim();

    // Waits until the writes of this process that began before the claim have
    // ended and closes the folder's writes to every process, waiting briefly
    // for writers at work: nothing when they are closed, else why not, in
    // words for the user. Again as often as asked.
    [[nodiscard]] std::optional<juce::String> closeWrites();

    // closeWrites, then takes the locks of the named files of the folder,
    // which an instance of an earlier release takes too. Nothing when no other process holds any of them; else why not,
    // in words for the user (what was taken so far is kept until the claim
    // ends). A lock that cannot be used at all (its lock folder refused, no
    // locks on that file system) is no other process's either: every write
    // refuses it the same way, so it is passed over.
    [[nodiscard]] std::optional<juce::String> holdLocks (const juce::StringArray& fileNames);

    // What holds folder (the bytes of its path), in words for the user;
    // nothing when it is not claimed. Never waits for the claim's work. An
    // import of another process counts.
    [[nodiscard]] static std::optional<juce::String> whatClaims (const std::string& folder);

    // Whether this process claims folder (a look at memory alone).
    [[nodiscard]] static bool isClaimedHere (const std::string& folder);

private:
    DataFolderClaim (std::string folderBytes, std::unique_ptr<FolderClaimFile::Held> held);

    const std::string folder;
    std::unique_ptr<FolderClaimFile::Held> acrossProcesses;
    std::vector<std::unique_ptr<SharedFileLock::HeldForClaim>> locks;

    JUCE_DECLARE_NON_COPYABLE (DataFolderClaim)
};
