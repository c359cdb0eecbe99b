#pragma once

#include "core/settings/WriteResult.h"

#include <juce_core/juce_core.h>

#include <optional>
#include <string>
#include <variant>
#include <vector>

// The record of one import's swap of the data folder's entries, written and
// synced before the first entry moves and removed once the swap is over
// either way, so that an import cut short (a killed host, a power cut) is
// recognised at the next start by any instance in any process, and finished
// or undone (ImportRecovery) before anything reads or writes the folder.
//
// It names every place an entry may be at (the data's folder, where the
// package waits, where the old entries go, the backup folder and the backup
// it replaces) and every entry that moves, old and new, by name. Renames are
// whole, so which of them happened is read off the folders themselves,
// entry by entry (DataFolderSwap); the record needs no update per entry,
// only when the swap changes direction or step (phase).
//
// It lives in the data folder's lock folder ("import.journal"), which only
// this user may write, is read bounded, and is checked whole (a checksum)
// and against the folders it names before anything acts on it: a record
// that fails is set aside, never followed. Paths and names are the bytes
// they are (PathBytes).
//
// Any thread but the audio thread; one writer at a time (the holder of the
// folder's claim).
struct ImportJournal
{
    enum class Phase
    {
        copying,  // the old entries are being copied into the backup: undone after a cut
        swapping, // the old entries go out, the new ones in: finished after a cut
        undoing   // the swap failed and is being undone: undone after a cut
    };

    enum class Backup
    {
        renamed, // the old entries themselves are the backup (aside is the backup folder)
        copied   // the backup is a copy; the old entries go aside inside the data's folder
    };

    Phase phase = Phase::swapping;
    Backup backup = Backup::renamed;
    std::string dataFolder;     // the data folder as the plug-ins name it (a link, maybe)
    std::string content;        // the folder the data is in (where dataFolder leads)
    std::string incoming;       // the package's entries, waiting to move in
    std::string aside;          // where the old entries move to
    std::string backupFolder;   // the backup the import makes
    std::string replacedBackup; // the backup that was there before, set aside; empty: there was none
    std::vector<std::string> oldNames, newNames;

    // Where the record of dataFolder's import lives.
    [[nodiscard]] static std::string pathFor (const std::string& dataFolder);

    // Whether a record is there (a look without opening it).
    [[nodiscard]] static bool exists (const std::string& dataFolder);

    // The record written whole and synced (replacing one there before).
    [[nodiscard]] WriteResult write() const;

    // The record of dataFolder's import: none, the record, or why it cannot
    // be used (unreadable, damaged, too large, or naming places that are not
    // dataFolder's), in words for the user.
    struct None {};
    [[nodiscard]] static std::variant<None, ImportJournal, juce::String> read (const std::string& dataFolder,
                                                                            const std::string& contentNow);

    // The record removed, the removal synced.
    [[nodiscard]] static WriteResult remove (const std::string& dataFolder);

    // The record of a swap that is over moved to path in the same lock
    // folder (a notice's name: ImportNoticeFile), the rename synced: no
    // longer the record of an import under way, it tells how that one ended.
    [[nodiscard]] static WriteResult keepAs (const std::string& dataFolder, const std::string& path);

    // A record that cannot be used, kept aside under a dated name beside it
    // (its bytes are not lost); its path, or why it could not be moved.
    [[nodiscard]] static std::variant<std::string, juce::String> setAside (const std::string& dataFolder);

    // The most a record may hold.
    static constexpr std::size_t maxBytes = std::size_t (32) << 20;

    // The bytes a record is written as, and read back from (with the checks
    // above but the places).
    [[nodiscard]] std::string encode() const;
    [[nodiscard]] static std::variant<ImportJournal, juce::String> decode (const std::string& bytes);

    // Nothing when every place it names is one an import of dataFolder
    // (whose data now lies in contentNow) uses, and every name is a single
    // entry's; else what is wrong.
    [[nodiscard]] std::optional<juce::String> whyNotPlausible (const std::string& contentNow) const;
};
