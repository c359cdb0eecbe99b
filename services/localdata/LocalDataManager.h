#pragma once

#include "core/settings/FolderClaimFile.h"
#include "core/settings/TemporaryNames.h"
#include "core/settings/WriteResult.h"
#include "services/localdata/FolderListing.h"
#include "services/localdata/ImportProgress.h"

#include <juce_core/juce_core.h>

#include <memory>
#include <optional>
#include <variant>

class DataFolderClaim;

/**
    Export, import and deletion of the per-user data folder that all of the
    maker's plug-ins share, as the settings page offers them.

    Besides the data folder D it uses two folders of its own beside it: the
    work folder "<D>.temp", into which a package is unpacked (made fresh for
    every import and removed afterwards), and the backup folder "<D>.old",
    which keeps the data an import replaced; and, only where D's entries
    cannot leave its file system, two hidden folders of an import's own
    inside D (TemporaryNames: the package beside the data, the data put
    aside). Nothing else on disk is written or removed: a package passes
    every check of LocalDataPackage (entries, sizes, settings files) before
    the data folder is touched, and symbolic links are neither packed nor
    unpacked nor followed inside the folders.

    Every file of the folders is read through BoundedFile; named pipes,
    devices and sockets in them are neither packed nor copied, while a file
    or folder it may not read fails the export or the backup (nothing of the
    user's is left out of either without a word). What the plug-in's writers
    and imports make for a while at the data folder's top carries a marker
    in its name, and the one rule that also guides the start's clean-up
    (TemporaryNames::ownEntry) tells it from the user's files: it is neither
    packed, nor copied, nor unpacked. Every other file is the user's,
    whatever it is called and wherever it lies (a look-alike name below the
    top, on a file no writer of the plug-ins makes, or on another folder's
    name), and is packed, copied, moved and kept like any other. Every file it
    writes (the package, the unpacked files, a copied backup) goes through
    VerifiedFileWriter, so a full disk fails the step instead of leaving a
    cut file that looks whole.

    The data folder itself always stays where it is (a link, a mount point,
    its access and owner with it): an import replaces what it holds. The
    package is unpacked into a folder only this user may look into, and
    every entry gets the access (permission bits, owner and group as far as
    the process may set them) of the entry it replaces, or, new, no more than
    the data folder gives (EntryCopies). Its files are written unsynced and
    the file system synced once they are all written. Then the swap
    (DataFolderSwap) is recorded and synced before the first entry moves
    (ImportJournal), so that an import cut short anywhere is finished or
    undone at the next look at the folder, by any instance in any process
    (ImportRecovery). The backup is the data folder's entries themselves,
    renamed into it, so it is complete before anything is replaced, and the
    unpacked entries are renamed in. Where entries cannot leave their file
    system (the data folder is a mount point, or a link to another disk),
    the backup is a copy, checked and synced, and the package is put beside
    the data's entries inside the data folder, whole and synced, before old
    and new change places by renames. No step removes a file of the user's
    before its replacement is in place. The backup that was there before is
    removed once the new one is in place, unless it holds files that neither
    the data nor the new backup holds: it is then kept under a dated name
    and the user told (ImportNotices).

    D itself may be a symbolic link (a synced folder kept elsewhere): export,
    import and delete then work on the folder it leads to, and the link stays.

    Paths are the bytes they are (PathBytes): a data folder whose path is no
    UTF-8 (a Latin-1 "é" in XDG_CONFIG_HOME) is worked on where it is, and so
    are the folders beside it and in it; none is reached by cutting a
    juce::String by its characters. A data folder whose path juce::String
    cannot hold at all (DataFolder::whyUnusable) is worked on by nothing:
    every operation refuses and says why.

    Each operation claims the data folder for every process while it runs
    (FolderClaimFile): one import, export or deletion at a time; another one,
    in this process or another program, is refused at once with what holds
    the folder (whyUnavailable), never made to wait. An import claims it
    before it touches anything, its work folder included (DataFolderClaim):
    no instance of any process writes a settings or preset file in it
    meanwhile (each is refused at once and tells the user), the writers that
    began before have finished before anything changes, and the settings
    files' inter-process locks are held as well, which an instance of an
    earlier release takes. An import may take seconds (a copied backup,
    thousands of files): the settings page runs it on a thread of its own
    (LocalDataImport) and shows its progress.

    Any thread but the audio thread.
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
    // content folder with forward slashes; symbolic links and what an
    // interrupted write or import left at the top (TemporaryNames::ownEntry)
    // are left out. Or,
    // when a folder or file below cannot be looked at (its permissions), why:
    // a package without what it holds would look whole and not be.
    [[nodiscard]] std::variant<juce::Array<juce::File>, juce::String> collectFiles() const;

    // Why the data folder cannot be worked on now (its path cannot be used,
    // or an import, export or deletion of this process or another program
    // holds it), in words for the user; nothing when it can.
    [[nodiscard]] std::optional<juce::String> whyUnavailable() const;

    // What a claim of the data folder by an import says to whoever finds it
    // claimed (a writer of settings, another operation here).
    static constexpr const char* importUnderWay = FolderClaimFile::importUnderWay;

    enum class ExportResult
    {
        done,
        unavailable,   // the data folder cannot be worked on (whyUnavailable: its path, an import,
                       // export or deletion of any process, an interrupted import not set right); nothing written
        noLocalData,   // the data folder holds no "global.conf"
        refused,       // the package would be one an import refuses (too many or too large
                       // files, a settings file the plug-in cannot load); nothing written
        writeFailed    // the package could not be written (or a file or folder of the data
                       // could not be read); the target is unchanged
    };

    // What an export did, and when it failed, why (the file system's words).
    struct ExportOutcome
    {
        ExportResult result;
        juce::String reason;
    };

    // Writes the data folder as a zip (entries stored, dated with the files'
    // times) to a new file beside target, which replaces target once it is
    // complete and synced; a failure leaves target as it was. The folder is
    // claimed meanwhile (no import or deletion of any process changes it).
    [[nodiscard]] ExportOutcome exportTo (const juce::File& target) const;

    enum class ImportResult
    {
        done,
        unavailable,    // the data folder cannot be worked on (whyUnavailable), or an import cut
                        // short before could not be set right; nothing changed
        busy,           // another program of the user kept writing, or kept a settings file's lock; nothing changed
        unpackFailed,   // not readable, or an entry is unsafe or cannot be unpacked
        invalidPackage, // no zip, or no "global.conf" at the package's root
        refused,        // past the package limits, or a settings file the plug-in would not load
        backupFailed,   // the current data could not be saved whole (or a file stands in the
                        // data folder's place); nothing changed
        swapRestored,   // the new data could not be put in place; the backup was restored
        swapFailed      // neither: the backup folder holds the previous data
    };

    // What an import did, and when it did not, why: a sentence for the user
    // for a refused package, the cause as a clause (the file system's words)
    // for a failed backup or swap; empty when it was done.
    struct ImportOutcome
    {
        ImportResult result;
        juce::String reason;
    };

    // Unpacks the package into a fresh work folder and checks it whole,
    // replaces the backup folder with the current data, then puts the
    // unpacked data in place of the data folder's contents: done only with
    // every entry of the package in place. A file in the data folder's place
    // stops it before anything is written. Claims the data folder for as long
    // as it runs, and first sets right an import that was cut short.
    [[nodiscard]] ImportOutcome importFrom (const juce::File& package) const;

    // The data folder claimed for an import (DataFolderClaim), in this process
    // and every other; or, when something claims it already (an import, export
    // or deletion here or in another program) or it cannot be claimed, why
    // not. Waits for nothing: the message thread takes it when the user starts
    // an import.
    [[nodiscard]] std::variant<std::unique_ptr<DataFolderClaim>, juce::String> claimForImport() const;

    // The same as above with the data folder claimed by the caller
    // (claimForImport), its steps told to progress.
    [[nodiscard]] ImportOutcome importFrom (const juce::File& package, DataFolderClaim& claim,
                                            ImportProgress& progress) const;

    enum class DeleteResult
    {
        deleted,
        unavailable,     // the data folder cannot be worked on (whyUnavailable, as for an export); nothing removed
        nothingToDelete, // no data folder, or a link to one that is gone
        notAFolder,      // something else is where the data folder should be: left alone
        failed           // some of it is still there, or the links go round in a circle
    };

    // What a deletion did, and when it failed, why (the file system's words).
    struct DeleteOutcome
    {
        DeleteResult result;
        juce::String reason;
    };

    // Removes the data folder with its contents. A data folder that is a
    // symbolic link loses what the folder it leads to holds (links in it are
    // removed as links, never followed), while the link and that folder stay,
    // as an import keeps them; so does a data folder that is a mount point.
    [[nodiscard]] DeleteOutcome deleteAll() const;

    enum class ProbeResult
    {
        writable,
        notWritable, // no file could be made in it (nor the folder itself)
        unusable     // the data folder cannot be worked on at all (whyUnavailable); nothing tried
    };

    struct ProbeOutcome
    {
        ProbeResult result;
        juce::String reason; // for unusable: why
    };

    // Whether a file can be made in the data folder (creating the folder and
    // those above it when missing); the probe file ".tmp" is removed again.
    // When the first try fails, the owner's write permission is added to a
    // folder this user owns, and nothing else: no folder is opened to other
    // users.
    [[nodiscard]] ProbeOutcome probeWriteAccess() const;

private:
    // The folder claimed as a whole for operation in every process, an import
    // that was cut short set right first; or why not (whyUnavailable, what
    // holds it, a recovery that failed).
    [[nodiscard]] std::variant<std::unique_ptr<FolderClaimFile::Held>, juce::String>
        claimWhole (FolderClaimFile::Operation operation) const;

    // The folder made anew and empty, for this user alone.
    [[nodiscard]] static bool makeFresh (const juce::File& work);
    // The data's folder as listings see it: the plug-in's own entries at its
    // top told by the data folder's name (TemporaryNames::ownEntry).
    [[nodiscard]] FolderListing::DataFolderTop dataFolderTop() const;
    // A new name for a folder of the import's own inside content, which
    // nothing packs or backs up (TemporaryNames).
    [[nodiscard]] juce::File newOwnFolderIn (const juce::File& content, TemporaryNames::Kind kind) const;
    [[nodiscard]] ImportOutcome unpackAndCheck (const juce::File& package, const juce::File& folder,
                                                ImportProgress& progress) const;
    // The unpacked package's entries in place of content's, which become the
    // backup (renamed, or copied where they cannot leave their file system),
    // every step recorded first (DataFolderSwap), or everything as it was.
    [[nodiscard]] ImportOutcome swapIn (const juce::File& content, const juce::File& unpacked,
                                        ImportProgress& progress) const;

    juce::File dataFolder, workFolder, backupFolder;
    // Why the data folder cannot be used at all (worked out at construction).
    std::optional<juce::String> unusable;
};
