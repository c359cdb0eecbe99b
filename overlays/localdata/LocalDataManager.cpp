/*
 * Packs the local data folder into a zip package, unpacks such a package in its place, deletes the
 * folder and probes whether it can be written. An import uses three sibling folders in a fixed
 * order. The package is checked entry by entry and unpacked into the work folder. The current data
 * is then copied to the backup folder, and the work folder replaces the data folder. When that
 * last step fails, the backup is copied back. Symbolic links are neither entered nor packed, and
 * the work folder is emptied before each import and removed after it.
 */
#include "overlays/localdata/LocalDataManager.h"

#include "core/settings/DataFolder.h"

namespace
{
constexpr int stored = 0; // zip compression level: entries are stored as they are

// Files and folders below folder, symbolic links left out (and not entered).
juce::Array<juce::File> childrenOf (const juce::File& folder, int whatToLookFor)
{
    juce::Array<juce::File> found;

    // The search is not recursive. collectFiles and copyTree descend themselves, so a linked
    // folder is dropped before anything inside it is visited.
    for (const auto& child : folder.findChildFiles (whatToLookFor, false, "*", juce::File::FollowSymlinks::no))
        if (! child.isSymbolicLink())
            found.add (child);

    return found;
}

// The framework's zip writer stores the seconds of an entry's time undivided,
// where the format keeps them in two-second steps (and its reader doubles
// them). Handed half the seconds, it stores the file's own time.
juce::Time timeForZipWriter (juce::Time t)
{
    // Example: a file last changed at 10:04:37 is handed over as 10:04:18 (37 / 2 in integer
    // division). The format's two-second steps then hold 18, which the reader doubles to 36. An
    // odd second is lost and milliseconds are dropped. The time is built as local time.
    return juce::Time (t.getYear(), t.getMonth(), t.getDayOfMonth(), t.getHours(), t.getMinutes(), t.getSeconds() / 2,
                       0, true);
}
} // namespace

LocalDataManager::LocalDataManager() : LocalDataManager (DataFolder::getFolder()) {}

LocalDataManager::LocalDataManager (const juce::File& folder)
    : LocalDataManager (folder, folder.getSiblingFile (folder.getFileName() + ".temp"),
                        folder.getSiblingFile (folder.getFileName() + ".old"))
{
}

LocalDataManager::LocalDataManager (const juce::File& folder, const juce::File& work, const juce::File& backup)
    : dataFolder (folder), workFolder (work), backupFolder (backup)
{
}

// Breadth-first walk. pending is a queue of folders taken from its front; each folder's files are
// collected and its sub-folders are queued. Only files are returned, so an empty sub-folder does
// not appear in the package.
juce::Array<juce::File> LocalDataManager::collectFiles() const
{
    juce::Array<juce::File> files;
    juce::Array<juce::File> pending { dataFolder };

    while (! pending.isEmpty())
    {
        const auto folder = pending.removeAndReturn (0);
        files.addArray (childrenOf (folder, juce::File::findFiles));
        pending.addArray (childrenOf (folder, juce::File::findDirectories));
    }

    return files;
}

//==============================================================================
LocalDataManager::ExportResult LocalDataManager::exportTo (const juce::File& target) const
{
    // A folder without the marker file is not taken for local data. A data folder that is itself a
    // link is refused as well, so the package never holds another folder's content.
    if (! dataFolder.getChildFile (markerFileName).exists() || dataFolder.isSymbolicLink())
        return ExportResult::noLocalData;

    // Packed straight from the data folder: nothing left over from an earlier
    // run can slip into the package.
    juce::ZipFile::Builder builder;

    for (const auto& file : collectFiles())
    {
        // Each stream is released to the builder, which owns it from then on. A file that cannot
        // be opened ends the export before any byte of the package is written.
        auto stream = std::make_unique<juce::FileInputStream> (file);

        if (stream->failedToOpen())
            return ExportResult::writeFailed;

        // Entry names are relative to the data folder and always use forward slashes; for example
        // presets\a.xml becomes presets/a.xml.
        builder.addEntry (stream.release(), stored, file.getRelativePathFrom (dataFolder).replaceCharacter ('\\', '/'),
                          timeForZipWriter (file.getLastModificationTime()));
    }

    // The old package stays until the new one is complete.
    juce::TemporaryFile temporary (target, juce::TemporaryFile::useHiddenFile);

    {
        juce::FileOutputStream out (temporary.getFile(), 16384);

        if (out.failedToOpen() || ! builder.writeToStream (out, nullptr))
            return ExportResult::writeFailed;

        // Flushed before the status is read, so a write error in the buffered tail is still
        // caught.
        out.flush();

        if (out.getStatus().failed())
            return ExportResult::writeFailed;
    }

    // The temporary file replaces the target only after a complete, flushed write. On any earlier
    // return, the TemporaryFile is destroyed with its file, and an existing target stays as it
    // was.
    return temporary.overwriteTargetFileWithTemporary() ? ExportResult::done : ExportResult::writeFailed;
}

//==============================================================================
bool LocalDataManager::isSafeEntryName (const juce::String& name)
{
    // Empty names and names holding a NUL character are refused before any path test.
    if (name.isEmpty() || name.containsChar (0))
        return false;

    // Absolute, UNC ("\\server") and drive ("C:") names.
    if (name.startsWithChar ('/') || name.startsWithChar ('\\') || name.containsChar (':'))
        return false;

    // Both separators split the name, so a/../b and a\..\b are both refused. A name such as a..b
    // passes, because only a whole ".." part is refused.
    for (const auto& part : juce::StringArray::fromTokens (name, "/\\", {}))
        if (part == "..")
            return false;

    return true;
}

bool LocalDataManager::freshWorkFolder() const
{
    const auto& work = workFolder;

    // Whatever an interrupted run left there must not reach the data folder.
    if (work.exists() || work.isSymbolicLink())
        work.deleteRecursively (false);

    // Succeeds only when the leftover is really gone and a new directory now stands there. A
    // leftover that cannot be removed makes the import fail as unpackFailed.
    return ! work.exists() && ! work.isSymbolicLink() && work.createDirectory().wasOk() && work.isDirectory();
}

bool LocalDataManager::unpackInto (const juce::File& package, const juce::File& folder) const
{
    juce::ZipFile zip (package);

    // Every entry is looked at before the first is unpacked.
    for (int i = 0; i < zip.getNumEntries(); ++i)
    {
        const auto* entry = zip.getEntry (i);

        if (entry == nullptr || entry->isSymbolicLink || ! isSafeEntryName (entry->filename))
            return false;
    }

    // Runs only after every entry passed the checks above, so a bad entry late in the package
    // leaves the work folder empty. Files are overwritten inside the fresh work folder, and links
    // are not followed.
    for (int i = 0; i < zip.getNumEntries(); ++i)
    {
        const auto result = zip.uncompressEntry (i, folder, juce::ZipFile::OverwriteFiles::yes,
                                                 juce::ZipFile::FollowSymlinks::no);

        if (result.failed())
            return false;
    }

    return true;
}

// Copies the files first, keeping each file's modification time, then recurses into the
// sub-folders; links are skipped by childrenOf. The copy stops at the first failure and leaves
// what was copied so far.
bool LocalDataManager::copyTree (const juce::File& from, const juce::File& to)
{
    if (! to.createDirectory().wasOk())
        return false;

    for (const auto& file : childrenOf (from, juce::File::findFiles))
    {
        const auto copy = to.getChildFile (file.getFileName());

        if (! file.copyFileTo (copy))
            return false;

        copy.setLastModificationTime (file.getLastModificationTime());
    }

    for (const auto& folder : childrenOf (from, juce::File::findDirectories))
        if (! copyTree (folder, to.getChildFile (folder.getFileName())))
            return false;

    return true;
}

bool LocalDataManager::replaceBackup() const
{
    const auto& backup = backupFolder;

    if (backup.exists() || backup.isSymbolicLink())
        backup.deleteRecursively (false);

    // A backup from an earlier import that cannot be removed stops the import here, before the
    // data folder is touched.
    if (backup.exists() || backup.isSymbolicLink())
        return false;

    // With no data folder yet, an empty backup folder stands for it. Restoring from it then gives
    // back an empty data folder.
    if (! dataFolder.isDirectory())
        return backup.createDirectory().wasOk();

    return copyTree (dataFolder, backup);
}

bool LocalDataManager::swapIn() const
{
    const auto& work = workFolder;

    // The current data is removed first; replaceBackup has already copied it. If the removal
    // fails, the swap fails and importFrom restores from the backup.
    if (dataFolder.exists() || dataFolder.isSymbolicLink())
        dataFolder.deleteRecursively (false);

    if (dataFolder.exists())
        return false;

    // A rename when both lie on one file system, else a copy.
    return work.moveFileTo (dataFolder) || copyTree (work, dataFolder);
}

bool LocalDataManager::restoreFromBackup() const
{
    dataFolder.deleteRecursively (false);
    // The copy is made only if the damaged data folder could be removed completely.
    return ! dataFolder.exists() && copyTree (backupFolder, dataFolder);
}

LocalDataManager::ImportResult LocalDataManager::importFrom (const juce::File& package) const
{
    const auto& work = workFolder;
    // The steps run in an immediately called lambda, so every early result still passes through
    // the removal of the work folder below.
    const auto result = [&]
    {
        // The order matters. The package is checked and unpacked, the marker is required, the
        // backup is made and only then is the data replaced. Each failure before swapIn leaves the
        // data folder untouched.
        if (! package.existsAsFile() || ! freshWorkFolder() || ! unpackInto (package, work))
            return ImportResult::unpackFailed;

        // The marker must lie at the package's top level, where exportTo puts it.
        if (! work.getChildFile (markerFileName).existsAsFile())
            return ImportResult::invalidPackage;

        if (! replaceBackup())
            return ImportResult::backupFailed;

        if (swapIn())
            return ImportResult::done;

        return restoreFromBackup() ? ImportResult::swapRestored : ImportResult::swapFailed;
    }();

    // Runs on every result. After a successful rename nothing is left here; after a copy, or after
    // a failure, the work folder is removed.
    work.deleteRecursively (false);
    return result;
}

//==============================================================================
bool LocalDataManager::deleteAll() const
{
    // A link in the data folder's place is removed, never what it points to.
    dataFolder.deleteRecursively (false);
    return ! dataFolder.exists() && ! dataFolder.isSymbolicLink();
}

bool LocalDataManager::probeWriteAccess() const
{
    const auto probe = dataFolder.getChildFile (".tmp");

    // Two attempts. The second first clears the read-only flag of the data folder itself, not of
    // its contents, and tries again.
    for (int attempt = 0; attempt < 2; ++attempt)
    {
        if (attempt == 1 && dataFolder.isDirectory())
            dataFolder.setReadOnly (false, false);

        // A .tmp file that is already there counts as write access. Either way the probe file is
        // deleted before returning true.
        if (probe.existsAsFile() || probe.create().wasOk())
        {
            probe.deleteFile();
            return true;
        }
    }

    return false;
}
