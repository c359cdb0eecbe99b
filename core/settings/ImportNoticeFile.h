#pragma once

#include "core/settings/WriteResult.h"

#include <juce_core/juce_core.h>

#include <optional>
#include <string>
#include <variant>
#include <vector>

// A notice of what was done to the user's data where nobody may have seen it
// done (an import cut short and set right at the next start by whichever
// process looked first: a host's plug-in scanner, a host closed before any
// editor opened), kept on file until an editor of any process has told it.
// It lives beside the import's record in the data folder's lock folder
// (LockFolder: this user's alone, no links, 0600, written whole and synced),
// one file per notice, "import.notice.<16 hex digits of its checksum>": the
// same notice written again (a recovery taken again after a cut) is the same
// file, told once.
//
// Where the disk has no room for the notice of a finished or undone import,
// the import's record itself is kept in its stead, renamed (which needs no
// room) to the notice's name with ".record" after it: the record tells the
// same, the data folder and the backup folder (its step tells which way it
// ended: finished when it was swapping, else undone). It is read as the
// notice it stands for, bounded and checked as a record is.
//
// The file says what was done and where, never words to show: the text is
// composed from the kind and the places (ImportNotices), each place checked
// to be one of the data folder's own, and the reason a record was set aside
// is taken only as printable UTF-8 text of a bounded length. A file that is
// damaged, too large, not this user's, a link or readable by others is no
// notice: it is kept aside ("<name>.bad") and never trusted.
//
// Any thread but the audio thread (file I/O).
struct ImportNoticeFile
{
    enum class Kind
    {
        finished,       // the import was finished; place: the backup with the previous data
        undone,         // the import was undone; no place
        recordSetAside, // its record could not be used; place: where it is kept, detail: why
        backupKept      // a backup the import replaced was kept; place: where
    };

    Kind kind = Kind::undone;
    std::string dataFolder;
    std::string place;
    std::string detail;

    // Where the notice is kept (in dataFolder's lock folder).
    [[nodiscard]] std::string path() const;

    // Where the import's record is kept as this notice when the notice
    // itself could not be written (finished and undone only).
    [[nodiscard]] std::string pathOfRecord() const;

    // Written whole and synced, replacing the same notice written before.
    [[nodiscard]] WriteResult write() const;

    // A notice file that is no notice: where it is and why.
    struct Damaged
    {
        std::string path;
        juce::String why;
    };

    // A notice found on file, and the file it was found in (below).
    struct Found;

    // Every notice kept for dataFolder (read bounded and checked), or a
    // damaged file in its place.
    [[nodiscard]] static std::vector<std::variant<Found, Damaged>> readAll (const std::string& dataFolder);

    // A damaged file kept aside under its name + ".bad", or why it was not
    // (another process may have been first, or the lock folder may not be
    // written in).
    [[nodiscard]] static WriteResult setAside (const std::string& path);

    // The most a notice file may hold.
    static constexpr std::size_t maxBytes = 64 * 1024;
    static constexpr std::size_t maxDetailBytes = 2048;

    [[nodiscard]] std::string encode() const;
    // The notice in bytes, checked but for where it was found; or what is wrong.
    [[nodiscard]] static std::variant<ImportNoticeFile, juce::String> decode (const std::string& bytes);
    // Nothing when it is a notice of dataFolder's and its places are the
    // folder's own; else what is wrong.
    [[nodiscard]] std::optional<juce::String> whyNotOf (const std::string& dataFolder) const;
};

// A notice found on file, and the file it was found in (the notice's own, or
// a record kept as it).
struct ImportNoticeFile::Found
{
    ImportNoticeFile notice;
    std::string path;
};
