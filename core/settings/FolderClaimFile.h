#pragma once

#include "core/settings/LockFolder.h"

#include <juce_core/juce_core.h>

#include <memory>
#include <optional>
#include <string>
#include <variant>

// The claims on a data folder as a whole that every process sees, this one
// included: byte-range locks of the open file (fcntl's F_OFD_SETLK) on
// "folder.claim" in the folder's lock folder (LockFolder). Such a lock
// belongs to the descriptor's open file, so it holds between threads and
// processes alike, and it goes with a process that ends: a killed import
// leaves no claim behind (only the record of its swap, ImportJournal).
//
//   byte 0  the folder as a whole: one import, export or deletion at a time,
//           in any process; taken without waiting, and refused with what
//           holds it;
//   byte 1  an import (or the recovery of an interrupted one): the writers
//           and readers of the settings look at it, and hold off;
//   byte 2  a deletion, byte 3 an export: so a refusal names what it met;
//   byte 4  the writes: every writer of a shared file of the folder holds a
//           read lock on it while it writes (Writing); an import takes the
//           write lock before the folder's entries change, once the writers
//           at work have finished (closeWrites).
//
// Any thread but the audio thread (file I/O; only closeWrites waits).
class FolderClaimFile
{
public:
    enum class Operation
    {
        import,
        deletion,
        exporting
    };

    // The words for the user of a refusal because of each.
    static constexpr const char* importUnderWay = "a local data import is under way";
    static constexpr const char* deletionUnderWay = "a deletion of the local data is under way";
    static constexpr const char* exportUnderWay = "a local data export is under way";
    static constexpr const char* otherUnderWay = "another operation on the local data is under way";

    // The longest closeWrites waits for the writers at work.
    static constexpr int longestWaitMs = 1000;

    // A claim, held until it is destroyed.
    class Held
    {
    public:
        ~Held();

        // The folder closed to every writer's Writing (this process's and
        // others'), once those at work have finished. Nothing when it is
        // closed; else why not, in words for the user.
        [[nodiscard]] std::optional<juce::String> closeWrites();

    private:
        friend class FolderClaimFile;
        explicit Held (LockFolder::Fd claimFile) : fd (std::move (claimFile)) {}

        LockFolder::Fd fd;
        JUCE_DECLARE_NON_COPYABLE (Held)
    };

    // Why a claim was not taken, in words for the user.
    struct Refusal
    {
        juce::String reason;
        // Something holds the folder; else its claim file cannot be used at
        // all (its lock folder refused, no locks on that file system), so
        // that nobody can claim it (nor import into it).
        bool heldElsewhere;
    };

    // folder (the bytes of its path) claimed for the operation, without
    // waiting; or why not.
    [[nodiscard]] static std::variant<std::unique_ptr<Held>, Refusal> take (const std::string& folder,
                                                                          Operation operation);

    // What holds folder as a whole now (any process, this one included), in
    // words for the user; nothing when nothing does (or its claim file cannot
    // be used, which every operation then refuses with its own words).
    [[nodiscard]] static std::optional<juce::String> whatHolds (const std::string& folder);

    // Whether an import (or a recovery) holds folder now.
    [[nodiscard]] static bool isImportUnderWay (const std::string& folder);

    // A writer's hold on the folder's writes for as long as it lives: refused
    // at once while an import has closed them.
    class Writing
    {
    public:
        explicit Writing (const std::string& folder);
        bool isRefused() const noexcept { return refused; }

    private:
        LockFolder::Fd fd;
        bool refused = false;
        JUCE_DECLARE_NON_COPYABLE (Writing)
    };

    // The bytes of the claim file's path for folder.
    [[nodiscard]] static std::string pathFor (const std::string& folder);
};
