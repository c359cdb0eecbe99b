#pragma once

#include "core/settings/FolderClaimFile.h"

#include <juce_core/juce_core.h>

#include <memory>
#include <string>

// Serialises every read-modify-write of a shared file of the data folder, both
// between the instances in this process and between processes (several hosts,
// the VST2 and VST3 deliverables side by side, even in one process). Reading
// needs no lock: every write replaces a file whole by a rename, so a reader
// sees the old file or the new one, never half of one.
//
// Holding one means holding the process-wide preset-file lock (one critical
// section for all shared files) and an flock on the file's lock file. The lock
// files live in a folder of the user's own beside the data folder
// ("<config home>/.Sable Moor Labs.locks/<file name>.lock", see lockFileFor),
// which nobody else may write in: they are opened without following links,
// and a lock folder or file that is not this user's, a link, or a file with
// other names besides is refused, so no other user can make, hold or swap
// them. (Root, as a host run with sudo, uses the ones of the user whose folder
// it works in and gives that user the ones it makes.)
//
// Waiting is short. Whoever holds a lock writes into the lock file which of
// its threads holds it (cleared when it lets go), so a waiter can look at
// that thread: one at work (running, or waiting for the disk) finishes its
// write and is waited for, up to longestWaitMs; one that is stuck (asleep,
// stopped: an instance of the plug-in that hangs), or a holder that cannot be
// looked at, is waited for shortWaitMs at most. The next attempts on that
// file do not wait for the holder an attempt gave up on (nor, beyond a
// moment, for an unknown one after one), so a hung instance costs a host at
// most shortWaitMs per file. A lock not taken
// means no write: the caller goes on with what it read and tells the user
// why (getProblem), and nothing another process is writing is ever written
// over.
//
// While the data folder is claimed whole (DataFolderClaim: a local data import
// under way, in this process or another), every lock on one of its files is
// refused at once, before it waits for the process lock, with the claim's
// words as its problem: the caller goes on as for a lock another process
// holds. A held lock also holds the folder's writes (FolderClaimFile::
// Writing), which an import closes before it changes the folder's entries.
// An import that was cut short is set right first (ImportRecovery); while
// it cannot be, the lock is refused with the reason.
//
// Taking it from a thread that already holds one is fine. Lock order:
// controller lock and settings-tree lock come first, this one last. Any
// thread but the audio thread (the host's and the message thread take it).
class SharedFileLock
{
public:
    explicit SharedFileLock (const juce::File& file);
    ~SharedFileLock();

    // False when the lock could not be taken (held elsewhere past the bound,
    // or its lock file refused); the caller must then neither
    // read-modify-write nor write the file.
    bool isLocked() const noexcept { return locked; }

    // Why it is not locked, as words for the user; empty when it is.
    const juce::String& getProblem() const noexcept { return problem; }

    // Refused because the file's folder is claimed whole (DataFolderClaim):
    // the file may be missing or half replaced until the claim ends, so the
    // caller does not read it either; it goes on with what it has.
    bool isClaimed() const noexcept { return claimed; }

    // The process-wide preset-file lock alone (re-entrant): for reading, and
    // for work of this process alone.
    static juce::CriticalSection& getProcessLock();

    // The bytes of the path of the lock file where processes meet on file.
    static std::string lockFileFor (const juce::File& file);

    // The longest wait for a holder at work, and for one that is stuck or unknown.
    static constexpr int longestWaitMs = 1000;
    static constexpr int shortWaitMs = 200;

    // The lock of a shared file held for a DataFolderClaim for as long as its
    // work runs: taken as for a write (another process's holder waited for as
    // above, the holder's thread recorded), but apart from this process's own
    // writers, which the claim refuses meanwhile, and without the process
    // lock, so that no thread of this process waits for the claim's work.
    class HeldForClaim
    {
    public:
        explicit HeldForClaim (const juce::File& file);
        ~HeldForClaim();

        bool isLocked() const noexcept { return fd >= 0; }
        // Another process held the lock past the bound (see above).
        bool isHeldElsewhere() const noexcept { return heldElsewhere; }
        // Why it is not locked, as words for the user; empty when it is.
        const juce::String& getProblem() const noexcept { return problem; }

    private:
        int fd = -1;
        bool heldElsewhere = false;
        juce::String problem;

        JUCE_DECLARE_NON_COPYABLE (HeldForClaim)
    };

private:
    std::string lockPath;
    std::unique_ptr<FolderClaimFile::Writing> writing;
    bool locked = false, claimed = false, holdsProcessLock = false;
    juce::String problem;

    JUCE_DECLARE_NON_COPYABLE (SharedFileLock)
};
