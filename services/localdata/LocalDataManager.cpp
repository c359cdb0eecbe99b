#include "services/localdata/LocalDataManager.h"

#include "core/settings/DataFolder.h"
#include "services/localdata/LocalDataPackage.h"

namespace
{
constexpr int stored = 0; // zip compression level: entries are stored as they are

// Files and folders below folder, symbolic links left out (and not entered).
juce::Array<juce::File> childrenOf (const juce::File& folder, int whatToLookFor)
{
    juce::Array<juce::File> found;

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

std::optional<juce::File> LocalDataManager::getContentFolder() const
{
    auto folder = dataFolder;

    // As many hops as the system itself follows before it gives up.
    for (int hops = 0; hops < 40; ++hops)
    {
        if (! folder.isSymbolicLink())
            return folder;

        folder = folder.getLinkedTarget();
    }

    return std::nullopt;
}

juce::Array<juce::File> LocalDataManager::collectFiles() const
{
    juce::Array<juce::File> files;
    const auto content = getContentFolder();

    if (! content.has_value())
        return files;

    juce::Array<juce::File> pending { *content };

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
    const auto content = getContentFolder();

    if (! content.has_value() || ! content->getChildFile (markerFileName).exists())
        return ExportResult::noLocalData;

    // Packed straight from the data folder: nothing left over from an earlier
    // run can slip into the package.
    juce::ZipFile::Builder builder;

    for (const auto& file : collectFiles())
    {
        auto stream = std::make_unique<juce::FileInputStream> (file);

        if (stream->failedToOpen())
            return ExportResult::writeFailed;

        builder.addEntry (stream.release(), stored, file.getRelativePathFrom (*content).replaceCharacter ('\\', '/'),
                          timeForZipWriter (file.getLastModificationTime()));
    }

    // The old package stays until the new one is complete.
    juce::TemporaryFile temporary (target, juce::TemporaryFile::useHiddenFile);

    {
        juce::FileOutputStream out (temporary.getFile(), 16384);

        if (out.failedToOpen() || ! builder.writeToStream (out, nullptr))
            return ExportResult::writeFailed;

        out.flush();

        if (out.getStatus().failed())
            return ExportResult::writeFailed;
    }

    return temporary.overwriteTargetFileWithTemporary() ? ExportResult::done : ExportResult::writeFailed;
}

//==============================================================================
bool LocalDataManager::freshWorkFolder() const
{
    const auto& work = workFolder;

    // Whatever an interrupted run left there must not reach the data folder.
    if (work.exists() || work.isSymbolicLink())
        work.deleteRecursively (false);

    return ! work.exists() && ! work.isSymbolicLink() && work.createDirectory().wasOk() && work.isDirectory();
}

LocalDataManager::ImportOutcome LocalDataManager::unpackAndCheck (const juce::File& package) const
{
    using Kind = LocalDataPackage::Refusal::Kind;

    if (! freshWorkFolder())
        return { ImportResult::unpackFailed, "The work folder \"" + workFolder.getFullPathName()
                                                 + "\" could not be made." };

    const auto refusal = LocalDataPackage::unpackChecked (package, workFolder);

    if (! refusal.has_value())
        return { ImportResult::done, {} };

    switch (refusal->kind)
    {
        case Kind::invalid:      return { ImportResult::invalidPackage, refusal->reason };
        case Kind::tooLarge:
        case Kind::settingsFile: return { ImportResult::refused, refusal->reason };
        case Kind::unreadable:
        case Kind::unsafe:       break;
    }

    return { ImportResult::unpackFailed, refusal->reason };
}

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

bool LocalDataManager::replaceContents (const juce::File& folder, const juce::File& from)
{
    const auto everything = juce::File::findFilesAndDirectories;

    // Links inside are removed as links, never what they lead to.
    for (const auto& child : folder.findChildFiles (everything, false, "*", juce::File::FollowSymlinks::no))
        child.deleteRecursively (false);

    return folder.createDirectory().wasOk()
           && folder.findChildFiles (everything, false, "*", juce::File::FollowSymlinks::no).isEmpty()
           && copyTree (from, folder);
}

bool LocalDataManager::replaceBackup (const juce::File& content) const
{
    const auto& backup = backupFolder;

    if (backup.exists() || backup.isSymbolicLink())
        backup.deleteRecursively (false);

    if (backup.exists() || backup.isSymbolicLink())
        return false;

    if (! content.isDirectory())
        return backup.createDirectory().wasOk();

    return copyTree (content, backup);
}

bool LocalDataManager::swapIn (const juce::File& content) const
{
    // A linked data folder (a synced folder) stays where it is and stays
    // linked: only what it holds changes.
    if (content != dataFolder)
        return replaceContents (content, workFolder);

    if (dataFolder.exists())
        dataFolder.deleteRecursively (false);

    if (dataFolder.exists())
        return false;

    // A rename when both lie on one file system, else a copy.
    return workFolder.moveFileTo (dataFolder) || copyTree (workFolder, dataFolder);
}

bool LocalDataManager::restoreFromBackup (const juce::File& content) const
{
    if (content != dataFolder)
        return replaceContents (content, backupFolder);

    dataFolder.deleteRecursively (false);
    return ! dataFolder.exists() && copyTree (backupFolder, dataFolder);
}

LocalDataManager::ImportOutcome LocalDataManager::importFrom (const juce::File& package) const
{
    const auto outcome = [&]() -> ImportOutcome
    {
        if (auto checked = unpackAndCheck (package); checked.result != ImportResult::done)
            return checked;

        const auto content = getContentFolder();

        if (! content.has_value() || ! replaceBackup (*content))
            return { ImportResult::backupFailed, {} };

        if (swapIn (*content))
            return { ImportResult::done, {} };

        return { restoreFromBackup (*content) ? ImportResult::swapRestored : ImportResult::swapFailed, {} };
    }();

    workFolder.deleteRecursively (false);
    return outcome;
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

    for (int attempt = 0; attempt < 2; ++attempt)
    {
        if (attempt == 1 && dataFolder.isDirectory())
            dataFolder.setReadOnly (false, false);

        if (probe.existsAsFile() || probe.create().wasOk())
        {
            probe.deleteFile();
            return true;
        }
    }

    return false;
}
