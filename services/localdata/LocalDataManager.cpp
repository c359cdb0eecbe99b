#include "services/localdata/LocalDataManager.h"

#include "core/settings/BoundedFile.h"
#include "core/settings/DataFolder.h"
#include "core/settings/VerifiedFileWriter.h"
#include "services/localdata/FolderRemoval.h"
#include "services/localdata/LocalDataPackage.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <set>
#include <variant>

#if ! JUCE_WINDOWS
 #include <dirent.h>
 #include <fcntl.h>
 #include <sys/stat.h>
 #include <unistd.h>
#endif

namespace
{
constexpr int stored = 0; // zip compression level: entries are stored as they are

// The most read of one file of the data folder when it is packed (more than a
// package may hold in all, so the import could never take it) or copied (far
// past anything the plug-ins keep): only a file that never ends reaches it.
const auto exportedFileLimit = (std::size_t) LocalDataPackage::Limits {}.maxPackageBytes();
constexpr std::size_t copiedFileLimit = std::size_t (1) << 30;

// Whether a child found in a folder is a folder of its own: links are
// neither followed nor taken, and juce::File takes a socket for a folder.
bool isPlainFolder (const juce::File& child)
{
   #if JUCE_WINDOWS
    return child.isDirectory() && ! child.isSymbolicLink();
   #else
    struct stat info {};
    return ::lstat (child.getFullPathName().toRawUTF8(), &info) == 0 && S_ISDIR (info.st_mode);
   #endif
}

juce::String quotedPath (const juce::File& file)
{
    return "\"" + file.getFullPathName() + "\"";
}

struct Children
{
    juce::Array<juce::File> files, folders;
};

// The regular files and the folders directly in folder, or why it cannot be
// listed whole. Links are neither followed nor listed, and named pipes,
// devices and sockets hold nothing to pack or copy (and reading one could
// wait for ever). juce::File lists a folder it may not read as an empty one,
// and leaves out a child it may not look at: either would leave what they
// hold out of a package or a backup without a word, so both fail the listing.
std::variant<Children, juce::String> listChildren (const juce::File& folder)
{
    Children children;

   #if JUCE_WINDOWS
    for (const auto& child : folder.findChildFiles (juce::File::findFilesAndDirectories, false, "*",
                                                    juce::File::FollowSymlinks::no))
        if (! child.isSymbolicLink())
            (child.isDirectory() ? children.folders : children.files).add (child);
   #else
    const auto cannotRead = [] (const juce::File& what, int error)
    {
        return quotedPath (what) + " cannot be read (" + juce::String (std::strerror (error)) + ")";
    };

    if (auto* opened = ::opendir (folder.getFullPathName().toRawUTF8()))
        ::closedir (opened);
    else
        return cannotRead (folder, errno);

    for (const auto& child : folder.findChildFiles (juce::File::findFilesAndDirectories, false, "*",
                                                    juce::File::FollowSymlinks::no))
    {
        struct stat info {};

        if (::lstat (child.getFullPathName().toRawUTF8(), &info) != 0)
        {
            // Gone since the folder was listed: nothing of it to take.
            if (errno == ENOENT)
                continue;

            return cannotRead (child, errno);
        }

        if (S_ISDIR (info.st_mode))
            children.folders.add (child);
        else if (S_ISREG (info.st_mode))
            children.files.add (child);
    }
   #endif

    return children;
}

// The zip writer is handed every entry before it writes any: each file is
// opened only when its entry is written (and closed after it), so that a
// folder of thousands of files is never held open all at once. The zip
// writer only learns that a read failed; problem learns which file, and why.
class FileOpenedWhenRead final : public juce::InputStream
{
public:
    FileOpenedWhenRead (const juce::File& fileToRead, juce::String& firstProblem)
        : file (fileToRead), problem (firstProblem)
    {
    }

    juce::int64 getTotalLength() override { return open() ? stream->getTotalLength() : 0; }
    bool isExhausted() override { return open() && stream->isExhausted(); }

    // -1 when it cannot be opened or read, which fails the package.
    int read (void* dest, int count) override
    {
        const int got = open() ? stream->read (dest, count) : -1;

        if (got < 0 && stream != nullptr)
            tell ("it could not be read whole");

        return got;
    }

    juce::int64 getPosition() override { return stream != nullptr ? stream->getPosition() : 0; }
    bool setPosition (juce::int64 position) override { return open() && stream->setPosition (position); }

private:
    bool open()
    {
        if (stream == nullptr && ! refused)
        {
            auto opened = BoundedFile::open (file, exportedFileLimit);

            if (const auto* refusal = BoundedFile::getRefusal (opened))
            {
                refused = true;
                tell (refusal->reason);
            }
            else
            {
                stream = std::move (std::get<std::unique_ptr<juce::InputStream>> (opened));
            }
        }

        return stream != nullptr;
    }

    void tell (const juce::String& why)
    {
        if (problem.isEmpty())
            problem = quotedPath (file) + " could not be packed (" + why + ")";
    }

    const juce::File file;
    juce::String& problem;
    std::unique_ptr<juce::InputStream> stream;
    bool refused = false;
};

// A rename and nothing else: JUCE's move falls back to copying and deleting,
// which for a folder of the user's data is the slow, breakable way round.
bool renameOnly (const juce::File& from, const juce::File& to)
{
    return std::rename (from.getFullPathName().toRawUTF8(), to.getFullPathName().toRawUTF8()) == 0;
}

// One sync for each file system the folders lie on: the files of an import
// are written unsynced (a sync for each of thousands took seconds) and made
// safe here, all at once, before anything relies on them.
WriteResult syncFileSystemsOf (std::initializer_list<juce::File> folders)
{
    std::set<dev_t> synced;

    for (const auto& folder : folders)
    {
        struct stat info;

        if (::stat (folder.getFullPathName().toRawUTF8(), &info) == 0 && ! synced.insert (info.st_dev).second)
            continue;

        if (auto result = VerifiedFileWriter::syncFileSystemOf (folder); ! result)
            return result;
    }

    return WriteResult::written();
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

std::variant<juce::Array<juce::File>, juce::String> LocalDataManager::collectFiles() const
{
    juce::Array<juce::File> files;
    const auto content = getContentFolder();

    if (! content.has_value())
        return files;

    juce::Array<juce::File> pending { *content };

    while (! pending.isEmpty())
    {
        auto listed = listChildren (pending.removeAndReturn (0));

        if (auto* problem = std::get_if<juce::String> (&listed))
            return *problem;

        const auto& children = std::get<Children> (listed);
        files.addArray (children.files);
        pending.addArray (children.folders);
    }

    return files;
}

//==============================================================================
LocalDataManager::ExportOutcome LocalDataManager::exportTo (const juce::File& target) const
{
    const auto content = getContentFolder();

    if (! content.has_value() || ! content->getChildFile (markerFileName).exists())
        return { ExportResult::noLocalData, {} };

    // Packed straight from the data folder: nothing left over from an earlier
    // run can slip into the package.
    const auto listed = collectFiles();

    if (const auto* problem = std::get_if<juce::String> (&listed))
        return { ExportResult::writeFailed, *problem };

    const auto& files = std::get<juce::Array<juce::File>> (listed);
    const LocalDataPackage::Limits limits;

    // Never a package that its own import would turn away.
    if (const auto refusal = LocalDataPackage::checkForExport (*content, files, limits))
        return { ExportResult::refused, refusal->reason };

    juce::String unreadable; // the first file that could not be packed, and why
    juce::ZipFile::Builder builder;

    for (const auto& file : files)
        builder.addEntry (new FileOpenedWhenRead (file, unreadable), stored,
                          file.getRelativePathFrom (*content).replaceCharacter ('\\', '/'),
                          timeForZipWriter (file.getLastModificationTime()));

    // The old package stays until the new one is complete, checked and synced.
    VerifiedFileWriter out (target);

    if (! builder.writeToStream (out, nullptr))
        return { ExportResult::writeFailed, out.getProblem().isNotEmpty() ? out.getProblem() : unreadable };

    if (out.getPosition() > limits.maxPackageBytes())
        return { ExportResult::refused, "The package would be " + juce::File::descriptionOfSizeInBytes (out.getPosition())
                                            + "; one larger than "
                                            + juce::File::descriptionOfSizeInBytes (limits.maxPackageBytes())
                                            + " could not be imported again." };

    if (const auto written = out.commit(); ! written)
        return { ExportResult::writeFailed, written.getProblem() };

    return { ExportResult::done, {} };
}

//==============================================================================
bool LocalDataManager::freshWorkFolder() const
{
    const auto& work = workFolder;

    // Whatever an interrupted run left there must not reach the data folder.
    if (work.exists() || work.isSymbolicLink())
        FolderRemoval::removeNow (work);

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
        case Kind::unsafe:
        case Kind::notWritten:   break;
    }

    return { ImportResult::unpackFailed, refusal->reason };
}

WriteResult LocalDataManager::copyTree (const juce::File& from, const juce::File& to)
{
    const auto listed = listChildren (from);

    if (const auto* problem = std::get_if<juce::String> (&listed))
        return WriteResult::failed (*problem);

    if (const auto made = to.createDirectory(); made.failed())
        return WriteResult::failed (quotedPath (to) + " could not be made (" + made.getErrorMessage() + ")");

    const auto& children = std::get<Children> (listed);

    // Every copy whole, none synced: the caller syncs once for all of them.
    for (const auto& file : children.files)
    {
        const auto copy = to.getChildFile (file.getFileName());

        if (auto copied = VerifiedFileWriter::copyFile (file, copy, VerifiedFileWriter::Sync::later, copiedFileLimit); ! copied)
            return WriteResult::failed (quotedPath (copy) + " could not be written (" + copied.getProblem() + ")");
    }

    for (const auto& folder : children.folders)
        if (auto copied = copyTree (folder, to.getChildFile (folder.getFileName())); ! copied)
            return copied;

    return WriteResult::written();
}

WriteResult LocalDataManager::replaceContents (const juce::File& folder, const juce::File& from)
{
    const auto everything = juce::File::findFilesAndDirectories;

    // Links inside are removed as links, never what they lead to.
    for (const auto& child : folder.findChildFiles (everything, false, "*", juce::File::FollowSymlinks::no))
        FolderRemoval::removeNow (child);

    if (! folder.createDirectory().wasOk()
        || ! folder.findChildFiles (everything, false, "*", juce::File::FollowSymlinks::no).isEmpty())
        return WriteResult::failed (quotedPath (folder) + " could not be emptied");

    if (auto copied = copyTree (from, folder); ! copied)
        return copied;

    return syncFileSystemsOf ({ folder });
}

std::optional<juce::File> LocalDataManager::moveOldBackupAside() const
{
    // Replaced backups whose removal the end of a process cut short.
    const auto replacedName = backupFolder.getFileName() + ".replaced.";

    for (const auto& left : backupFolder.getParentDirectory().findChildFiles (juce::File::findDirectories, false,
                                                                               replacedName + "*",
                                                                               juce::File::FollowSymlinks::no))
        FolderRemoval::removeLater (left);

    if (! backupFolder.exists() && ! backupFolder.isSymbolicLink())
        return juce::File();

    const auto aside = backupFolder.getSiblingFile (replacedName + juce::String::toHexString (juce::Random().nextInt64()));

    if (renameOnly (backupFolder, aside))
        return aside;

    // A backup that cannot be moved is removed, as a new backup replaces it anyway.
    FolderRemoval::removeNow (backupFolder);

    if (backupFolder.exists() || backupFolder.isSymbolicLink())
        return std::nullopt;

    return juce::File();
}

LocalDataManager::Backup LocalDataManager::makeBackup (const juce::File& content) const
{
    if (! content.isDirectory())
    {
        const auto made = backupFolder.createDirectory();
        return { made.wasOk() ? WriteResult::written()
                              : WriteResult::failed (quotedPath (backupFolder) + " could not be made ("
                                                     + made.getErrorMessage() + ")"),
                 false };
    }

    // The data folder itself becomes the backup: nothing is copied, so
    // nothing can be missing from it, and nothing of the user's is deleted.
    if (content == dataFolder && renameOnly (dataFolder, backupFolder))
        return { WriteResult::written(), true };

    // A linked data folder stays where it is (and so does one that cannot
    // be renamed): what it holds is copied, every file checked, then synced.
    auto copied = copyTree (content, backupFolder);

    if (copied)
        copied = syncFileSystemsOf ({ backupFolder });

    if (! copied)
        FolderRemoval::removeNow (backupFolder);

    return { copied, false };
}

WriteResult LocalDataManager::swapIn (const juce::File& content, bool dataFolderMoved) const
{
    // A linked data folder (a synced folder) stays where it is and stays
    // linked: only what it holds changes.
    if (content != dataFolder)
        return replaceContents (content, workFolder);

    if (! dataFolderMoved && dataFolder.exists())
        FolderRemoval::removeNow (dataFolder);

    if (dataFolder.exists() || dataFolder.isSymbolicLink())
        return WriteResult::failed (quotedPath (dataFolder) + " could not be removed");

    // A rename when both lie on one file system, else a copy. Either way the
    // new folder reaches the disk before the import is done.
    if (! renameOnly (workFolder, dataFolder))
        if (auto copied = copyTree (workFolder, dataFolder); ! copied)
            return copied;

    return syncFileSystemsOf ({ dataFolder });
}

WriteResult LocalDataManager::restoreFromBackup (const juce::File& content, bool dataFolderMoved) const
{
    if (content != dataFolder)
        return replaceContents (content, backupFolder);

    FolderRemoval::removeNow (dataFolder);

    if (dataFolder.exists() || dataFolder.isSymbolicLink())
        return WriteResult::failed (quotedPath (dataFolder) + " could not be removed");

    if (! (dataFolderMoved && renameOnly (backupFolder, dataFolder)))
        if (auto copied = copyTree (backupFolder, dataFolder); ! copied)
            return copied;

    return syncFileSystemsOf ({ dataFolder });
}

LocalDataManager::ImportOutcome LocalDataManager::importFrom (const juce::File& package) const
{
    // The backup that was there before, moved out of the way: removed once a
    // new backup is in place, put back otherwise.
    std::optional<juce::File> oldBackup;

    const auto outcome = [&]() -> ImportOutcome
    {
        const auto content = getContentFolder();

        if (! content.has_value())
            return { ImportResult::backupFailed, "the local data folder " + quotedPath (dataFolder)
                                                     + " is a link that leads round in a circle" };

        // A file of the user's where the folder belongs would be deleted with
        // nothing of it in the backup: it is theirs to move.
        if (content->existsAsFile())
            return { ImportResult::backupFailed, "a file, not a folder, stands where the local data folder belongs ("
                                                     + quotedPath (*content)
                                                     + "); move it somewhere else, then import again" };

        if (auto checked = unpackAndCheck (package); checked.result != ImportResult::done)
            return checked;

        // Every unpacked file reaches the disk, with one sync, before
        // anything is replaced with them.
        if (const auto synced = syncFileSystemsOf ({ workFolder }); ! synced)
            return { ImportResult::unpackFailed, "The unpacked package could not be made safe on the disk: "
                                                     + synced.getProblem() + "." };

        oldBackup = moveOldBackupAside();

        if (! oldBackup.has_value())
            return { ImportResult::backupFailed, "the backup kept there before could not be moved out of the way" };

        const auto backup = makeBackup (*content);

        if (! backup.result)
            return { ImportResult::backupFailed, backup.result.getProblem() };

        const auto swapped = swapIn (*content, backup.movedDataFolder);

        if (swapped)
            return { ImportResult::done, {} };

        const auto restored = restoreFromBackup (*content, backup.movedDataFolder);
        return { restored ? ImportResult::swapRestored : ImportResult::swapFailed,
                 swapped.getProblem() + (restored ? juce::String() : "; " + restored.getProblem()) };
    }();

    FolderRemoval::removeNow (workFolder);

    if (oldBackup.has_value() && *oldBackup != juce::File())
    {
        // Nothing refers to it any more: the disk may take its time.
        if (backupFolder.exists())
            FolderRemoval::removeLater (*oldBackup);
        else
            (void) renameOnly (*oldBackup, backupFolder);
    }

    return outcome;
}

//==============================================================================
LocalDataManager::DeleteResult LocalDataManager::deleteAll() const
{
    const auto content = getContentFolder();

    if (! content.has_value())
        return DeleteResult::failed;

    if (! content->exists())
        return DeleteResult::nothingToDelete;

    if (! isPlainFolder (*content))
        return DeleteResult::notAFolder;

    if (*content == dataFolder)
    {
        FolderRemoval::removeNow (dataFolder);
        return dataFolder.exists() ? DeleteResult::failed : DeleteResult::deleted;
    }

    // A linked data folder (a synced folder) is emptied; the link stays, as an
    // import keeps it. Links inside are removed as links, never followed.
    const auto everything = juce::File::findFilesAndDirectories;

    for (const auto& child : content->findChildFiles (everything, false, "*", juce::File::FollowSymlinks::no))
        FolderRemoval::removeNow (child);

    return content->findChildFiles (everything, false, "*", juce::File::FollowSymlinks::no).isEmpty()
               ? DeleteResult::deleted
               : DeleteResult::failed;
}

namespace
{
// What clearing a folder's read-only attribute comes to here: the owner's
// write permission, added to a folder this user owns and nothing else
// (juce::File::setReadOnly (false) gives write access to every user of the
// machine, who could then plant or swap settings and presets).
void addOwnersWritePermission (const juce::File& folder)
{
   #if JUCE_WINDOWS
    folder.setReadOnly (false, false);
   #else
    // Changed through the opened folder, so that what is changed is what was looked at.
    const int fd = ::open (folder.getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC);

    if (fd < 0)
        return;

    struct stat info {};

    if (::fstat (fd, &info) == 0 && S_ISDIR (info.st_mode) && info.st_uid == ::geteuid()
        && (info.st_mode & S_IWUSR) == 0)
        ::fchmod (fd, (info.st_mode & 07777) | S_IWUSR);

    ::close (fd);
   #endif
}
} // namespace

bool LocalDataManager::probeWriteAccess() const
{
    const auto probe = dataFolder.getChildFile (".tmp");

    for (int attempt = 0; attempt < 2; ++attempt)
    {
        if (attempt == 1)
            addOwnersWritePermission (dataFolder);

        if (probe.existsAsFile() || probe.create().wasOk())
        {
            probe.deleteFile();
            return true;
        }
    }

    return false;
}
