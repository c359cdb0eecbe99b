#pragma once

#include "core/settings/SharedFileLock.h"

#include <juce_core/juce_core.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

// A data folder taken whole by one piece of work that replaces what it holds
// (a local data import), for as long as that work runs. While it is held:
// - no thread of this process writes a shared file of the folder: every
//   SharedFileLock on one is refused at once, before it waits for anything,
//   with the claim's words as its problem ("a local data import is under
//   way"), so the writer keeps its change in memory and tells the user, as
//   for a lock another process holds;
// - every other local data operation on the folder is refused with the same
//   words (whatClaims);
// - once holdLocks has returned, no other process writes those files either:
//   the claim holds their inter-process locks (SharedFileLock's lock files)
//   until it ends.
//
// One claim per folder at a time. Taking one waits for nothing (the message
// thread takes it); holdLocks waits for this process's writes that began
// before the claim, and for other processes' holders as a write does, so it
// belongs on the thread that does the work. No thread of this process ever
// waits for the claim's work itself: the process lock is not held while it
// runs.
//
// Any thread but the audio thread.
class DataFolderClaim
{
public:
    // Claims folder (the bytes of its path); whatIsUnderWay says what for, in
    // words for the user. Nothing when it is claimed already.
    [[nodiscard]] static std::unique_ptr<DataFolderClaim> take (const std::string& folder,
                                                                const juce::String& whatIsUnderWay);

    // Lets go of the locks, then of the folder.
    ~DataFolderClaim();

    // Waits until the writes of this process that began before the claim have
    // ended, then takes the locks of the named files of the folder. Nothing
    // when no other process holds any of them; else why not, in words for the
    // user (the locks taken so far are kept until the claim ends). A lock that
    // cannot be used at all (its lock folder refused, no locks on that file
    // system) is no other process's either: every write refuses it the same
    // way, so it is passed over.
    [[nodiscard]] std::optional<juce::String> holdLocks (const juce::StringArray& fileNames);

    // What holds folder (the bytes of its path), in words for the user;
    // nothing when it is not claimed. Never waits for the claim's work.
    [[nodiscard]] static std::optional<juce::String> whatClaims (const std::string& folder);

private:
    explicit DataFolderClaim (std::string folderBytes);

    const std::string folder;
    std::vector<std::unique_ptr<SharedFileLock::HeldForClaim>> locks;

    JUCE_DECLARE_NON_COPYABLE (DataFolderClaim)
};
