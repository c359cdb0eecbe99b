#pragma once

#include <juce_core/juce_core.h>

#include <optional>

/**
    Export, import and deletion of the per-user data folder that all of the
    maker's plug-ins share, as the settings page offers them.

    Besides the data folder D it uses two folders of its own beside it: the
    work folder "<D>.temp", into which a package is unpacked (made fresh for
    every import and removed afterwards), and the backup folder "<D>.old",
    which keeps the data an import replaced. Nothing else on disk is written
    or removed: a package passes every check of LocalDataPackage (entries,
    sizes, settings files) before the data folder is touched, and symbolic
    links are neither packed nor unpacked nor followed inside the folders.

    D itself may be a symbolic link (a synced folder kept elsewhere): export,
    import and delete then work on the folder it leads to, and the link stays.

    Every file of the folders is read through BoundedFile; named pipes,
    devices and sockets in them are neither packed nor copied.

    Message thread (it blocks while it copies; the limits of a package keep
    that short).
*/
class LocalDataManager
{
public:
    // The data folder the plug-ins use (worked out at construction).
    LocalDataManager();
    explicit LocalDataManager (const juce::File& dataFolder);
    // Work and backup folders elsewhere (tests).
    LocalDataManager (const juce::File& dataFolder, const juce::File& workFolder, const juce::File& backupFolder);

    const juce::File& getDataFolder() const noexcept { return dataFolder; }
    const juce::File& getWorkFolder() const noexcept { return workFolder; }
    const juce::File& getBackupFolder() const noexcept { return backupFolder; }

    // The file that marks a valid data folder and a valid package.
    static constexpr const char* markerFileName = "global.conf";

    // The folder the data lives in: D, or where D leads when it is a symbolic
    // link (followed to its end). None when the links go round in a circle.
    [[nodiscard]] std::optional<juce::File> getContentFolder() const;

    // The package's entries: one per file, named by its path relative to the
    // content folder with forward slashes; symbolic links are left out.
    [[nodiscard]] juce::Array<juce::File> collectFiles() const;

    enum class ExportResult
    {
        done,
        noLocalData,   // the data folder holds no "global.conf"
        writeFailed    // the package could not be written; the target is unchanged
    };

    // Writes the data folder as a zip (entries stored, dated with the files'
    // times) to a temporary file beside target, which then replaces target.
    [[nodiscard]] ExportResult exportTo (const juce::File& target) const;

    enum class ImportResult
    {
        done,
        unpackFailed,   // not readable, or an entry is unsafe or cannot be unpacked
        invalidPackage, // no zip, or no "global.conf" at the package's root
        refused,        // past the package limits, or a settings file the plug-in would not load
        backupFailed,   // the current data could not be saved; nothing changed
        swapRestored,   // the new data could not be put in place; the backup was restored
        swapFailed      // neither: the backup folder holds the previous data
    };

    // What an import did, and for a package it refused, why (a sentence for
    // the user; empty otherwise).
    struct ImportOutcome
    {
        ImportResult result;
        juce::String reason;
    };

    // Unpacks the package into a fresh work folder and checks it whole,
    // replaces the backup folder with the current data, then puts the
    // unpacked data in place of the data folder's contents.
    [[nodiscard]] ImportOutcome importFrom (const juce::File& package) const;

    enum class DeleteResult
    {
        deleted,
        nothingToDelete, // no data folder, or a link to one that is gone
        notAFolder,      // something else is where the data folder should be: left alone
        failed           // some of it is still there, or the links go round in a circle
    };

    // Removes the data folder with its contents. A data folder that is a
    // symbolic link loses what the folder it leads to holds (links in it are
    // removed as links, never followed), while the link and that folder stay,
    // as an import keeps them.
    [[nodiscard]] DeleteResult deleteAll() const;

    // Whether a file can be made in the data folder (creating the folder when
    // missing); the probe file ".tmp" is removed again. When the first try
    // fails, the owner's write permission is added to a folder this user
    // owns, and nothing else: no folder is opened to other users.
    [[nodiscard]] bool probeWriteAccess() const;

private:
    [[nodiscard]] bool freshWorkFolder() const;
    [[nodiscard]] ImportOutcome unpackAndCheck (const juce::File& package) const;
    [[nodiscard]] bool replaceBackup (const juce::File& content) const;
    [[nodiscard]] bool swapIn (const juce::File& content) const;
    [[nodiscard]] bool restoreFromBackup (const juce::File& content) const;
    // Empties folder (or makes it) and copies the tree from into it.
    [[nodiscard]] static bool replaceContents (const juce::File& folder, const juce::File& from);
    [[nodiscard]] static bool copyTree (const juce::File& from, const juce::File& to);

    juce::File dataFolder, workFolder, backupFolder;
};
