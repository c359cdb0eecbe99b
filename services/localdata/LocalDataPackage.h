#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

/**
    What a local data package (a zip of the data folder) must pass before any
    of it may take the data folder's place. A package is outside input: it can
    be damaged, cut off, made by hand or made to hurt. So its directory is
    checked first (entry count, names, links, declared sizes), the entries are
    then unpacked with the sizes enforced as they come out (the declared sizes
    can lie), and last every settings or preset file in it goes through the
    reader the plug-in loads such files with.

    None of it touches the data folder; the caller unpacks into a fresh folder
    of its own. Any thread (one call at a time per folder).
*/
namespace LocalDataPackage
{
struct Limits
{
    int maxEntries = 10000;
    juce::int64 maxEntryBytes = juce::int64 (16) << 20;
    juce::int64 maxTotalBytes = juce::int64 (64) << 20;
    // An entry's name in UTF-8, one file or folder name of it (what file
    // systems allow) and the whole path (far past any the plug-ins write).
    int maxNamePartBytes = 255;
    int maxNameBytes = 1024;

    // The package file itself: its entries and, per entry, some room for
    // headers and names. A larger file is not read at all (the zip reader
    // would load its whole directory into memory).
    [[nodiscard]] juce::int64 maxPackageBytes() const noexcept { return maxTotalBytes + maxTotalBytes / 4; }
};

// Why a package is refused, as a sentence for the user, and of which kind
// (the settings page titles its box after the kind).
struct Refusal
{
    enum class Kind
    {
        unreadable,   // no zip the reader understands, or an entry that cannot be unpacked as it claims
        unsafe,       // an entry that would land outside the folder, or a symbolic link
        tooLarge,     // more entries or bytes than the limits allow, declared or found while unpacking, or a name too long
        invalid,      // no "global.conf" at its root
        settingsFile, // a settings or preset file the plug-in would refuse to load
        notWritten    // the folder it is unpacked into did not take an entry whole (a full disk)
    };

    Kind kind;
    juce::String reason;
};

// Whether a zip entry name may be unpacked: relative, without "..", drive or
// UNC prefix, and not empty.
[[nodiscard]] bool isSafeEntryName (const juce::String& name);

// The directory alone: at least one and at most maxEntries entries, safe
// names within the name limits, no links, declared sizes within the limits.
[[nodiscard]] std::optional<Refusal> checkDirectory (const juce::ZipFile& zip, const Limits& limits);

// The checksum of each entry in the directory's order, read from the zip's
// own records: the zip reader passes over a record it cannot read without a
// word, so a cut directory would otherwise lose entries silently. Nothing
// when the end record or a directory record is missing or damaged.
[[nodiscard]] std::optional<std::vector<juce::uint32>> readChecksums (juce::InputStream& package);

// Unpacks every entry into folder (which should be empty). An entry that
// yields more bytes than it declared, or than the limits leave, stops the
// unpacking at once; one that yields fewer, or bytes whose checksum is not
// the one in checksums (by entry index), is damaged. Each file is written
// whole (VerifiedFileWriter) but not synced: the caller syncs the folder's
// file system once (VerifiedFileWriter::syncFileSystemOf) before it relies
// on them. What was unpacked stays in folder for the caller to remove. An
// entry at the package's top that the one rule for the plug-in's own takes
// for what the plug-in makes for a while in the data folder named
// dataFolderName (TemporaryNames::ownEntry: the new file of a write of a
// settings file, an import's own folder), or an entry inside such a folder,
// is what an interrupted write or import left behind: it is not unpacked.
// Every other entry is the user's and unpacked, whatever it is called.
// entryUnpacked, when given, is called after each entry written.
[[nodiscard]] std::optional<Refusal> unpack (juce::ZipFile& zip, const std::vector<juce::uint32>& checksums,
                                             const juce::File& folder, const std::string& dataFolderName,
                                             const Limits& limits, const std::function<void()>& entryUnpacked = {});

// The unpacked package: "global.conf" at its root, and every ".conf" file at
// any depth read as the plug-in reads its settings and preset files.
[[nodiscard]] std::optional<Refusal> checkUnpacked (const juce::File& folder);

// What an export is about to pack (the files below folder): a package of
// them must pass every check above, so that it can be imported again. The
// entry count, each file's size and their sum against the limits, and every
// ".conf" file as checkUnpacked reads it. The package's own size is the
// exporter's to hold to maxPackageBytes.
[[nodiscard]] std::optional<Refusal> checkForExport (const juce::File& folder, const juce::Array<juce::File>& files,
                                                     const Limits& limits = {});

// All of the above for the package file, unpacking into folder what it
// holds for the data folder named dataFolderName. Once the directory has
// passed, entriesFound (when given) learns how many entries it holds;
// entryUnpacked is called after each one written.
struct UnpackWatch
{
    std::function<void (int)> entriesFound;
    std::function<void()> entryUnpacked;
};

[[nodiscard]] std::optional<Refusal> unpackChecked (const juce::File& package, const juce::File& folder,
                                                    const std::string& dataFolderName, const Limits& limits = {},
                                                    const UnpackWatch& watch = {});
} // namespace LocalDataPackage
