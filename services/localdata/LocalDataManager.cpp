#include "services/localdata/LocalDataManager.h"

#include "core/settings/BoundedFile.h"
#include "core/settings/DataFolder.h"
#include "core/settings/DataFolderClaim.h"
#include "core/settings/FileOwners.h"
#include "core/settings/PathBytes.h"
#include "core/settings/VerifiedFileWriter.h"
#include "services/localdata/FolderListing.h"
#include "services/localdata/FolderMoves.h"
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
    struct stat info {};
    return ::lstat (PathBytes::of (child).c_str(), &info) == 0 && S_ISDIR (info.st_mode);
}

// A path for the user: a folder named in Latin-1 reads as the text it is.
juce::String quotedPath (const juce::File& file)
{
    return "\"" + PathBytes::readable (file) + "\"";
}

// The entry named name inside folder, joined on the bytes.
juce::File entryIn (const juce::File& folder, const juce::String& name)
{
    return PathBytes::childOf (folder, name.toRawUTF8());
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

juce::String systemError (int error)
{
    return juce::String::fromUTF8 (std::strerror (error));
}

std::optional<struct stat> statOf (const juce::File& file)
{
    struct stat info {};

    if (::lstat (file.getFullPathName().toRawUTF8(), &info) != 0)
        return std::nullopt;

    return info;
}

// Makes a folder of our own that nobody else may look into while it is filled.
WriteResult makePrivateFolder (const juce::File& folder)
{
    if (::mkdir (folder.getFullPathName().toRawUTF8(), 0700) == 0)
        return WriteResult::written();

    const auto error = errno;
    return WriteResult::failed (quotedPath (folder) + " could not be made (" + systemError (error) + ")");
}

// Who may read and change an entry of the data: its permission bits, its
// owner and its group.
struct Access
{
    mode_t mode;
    uid_t owner;
    gid_t group;
};

// What an entry like old had, its owner's own access kept (the plug-ins read
// and rewrite their files, and look into their folders).
Access accessLike (const struct stat& old)
{
    const bool folder = S_ISDIR (old.st_mode);
    return { (mode_t) ((old.st_mode & (folder ? 07777 : 0777)) | (folder ? S_IRWXU : S_IRUSR | S_IWUSR)), old.st_uid,
             old.st_gid };
}

// What a new entry without a predecessor may have in the data folder: no more
// than it was made with (the process's umask), nor than the folder gives
// anyone; the folder's owner and group.
Access accessWithin (const struct stat& made, const struct stat& dataFolder)
{
    const bool folder = S_ISDIR (made.st_mode);
    const auto allowed = (mode_t) (dataFolder.st_mode & (folder ? 0777 : 0666));
    return { (mode_t) ((made.st_mode & allowed & 0777) | (folder ? S_IRWXU | (dataFolder.st_mode & S_ISGID)
                                                                  : S_IRUSR | S_IWUSR)),
             dataFolder.st_uid, dataFolder.st_gid };
}

// Gives made the access as far as the process may: the owner and group where
// it may set them (root may; a user only a group of their own). Where the
// group is not the wanted one, its members get no more than everybody else,
// so nobody can read what they could not read before.
void giveAccess (const juce::File& made, Access wanted)
{
    const auto& path = made.getFullPathName();
    auto now = statOf (made);

    if (! now.has_value() || S_ISLNK (now->st_mode))
        return;

    const bool ownerChanges = now->st_uid != wanted.owner || now->st_gid != wanted.group;

    if (ownerChanges)
    {
        // Failing that, the group alone; failing that too, it stays (and its bits are cut below).
        if (::lchown (path.toRawUTF8(), wanted.owner, wanted.group) != 0
            && ::lchown (path.toRawUTF8(), (uid_t) -1, wanted.group) != 0)
        {
        }

        now = statOf (made);

        if (! now.has_value())
            return;
    }

    if (now->st_gid != wanted.group)
        wanted.mode = (mode_t) ((wanted.mode & ~(mode_t) 070) | (wanted.mode & ((wanted.mode & 07) << 3)));

    // A change of owner clears the set-user and set-group bits: then always set.
    if (ownerChanges || (now->st_mode & 07777) != (wanted.mode & 07777))
        ::chmod (path.toRawUTF8(), wanted.mode & 07777);
}

// Every entry below made (an unpacked package) given the access of the entry
// it replaces at the same place below predecessors (none: a new folder), or,
// where there is none, what the data folder allows a new one.
void giveAccessOfPredecessors (const juce::File& made, const std::optional<juce::File>& predecessors,
                               const struct stat& dataFolder)
{
    const auto listed = FolderMoves::namesIn (made);
    const auto* names = std::get_if<juce::StringArray> (&listed);

    if (names == nullptr)
        return;

    for (const auto& name : *names)
    {
        const auto entry = entryIn (made, name);
        const auto info = statOf (entry);

        if (! info.has_value() || S_ISLNK (info->st_mode))
            continue;

        const bool folder = S_ISDIR (info->st_mode);
        const auto predecessor = predecessors.has_value() ? std::optional (entryIn (*predecessors, name))
                                                          : std::nullopt;
        // Of the same kind, and no link (whose target is none of this folder's).
        const auto old = predecessor.has_value() ? statOf (*predecessor) : std::nullopt;
        const bool replaces = old.has_value() && (folder ? S_ISDIR (old->st_mode) : S_ISREG (old->st_mode));

        if (folder)
            giveAccessOfPredecessors (entry, replaces ? predecessor : std::nullopt, dataFolder);

        giveAccess (entry, replaces ? accessLike (*old) : accessWithin (*info, dataFolder));
    }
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

LocalDataManager::LocalDataManager() : LocalDataManager (DataFolder::getFolder())
{
    if (const auto why = DataFolder::whyUnusable())
        unusable = "the local data folder cannot be used: " + *why;
}

LocalDataManager::LocalDataManager (const juce::File& folder)
    : LocalDataManager (folder, PathBytes::siblingOf (folder, PathBytes::nameOf (folder) + ".temp"),
                        PathBytes::siblingOf (folder, PathBytes::nameOf (folder) + ".old"))
{
}

LocalDataManager::LocalDataManager (const juce::File& folder, const juce::File& work, const juce::File& backup)
    : dataFolder (folder), workFolder (work), backupFolder (backup)
{
}

std::optional<juce::String> LocalDataManager::whyUnavailable() const
{
    if (unusable.has_value())
        return unusable;

    return DataFolderClaim::whatClaims (PathBytes::of (dataFolder));
}

std::unique_ptr<DataFolderClaim> LocalDataManager::claimForImport() const
{
    return DataFolderClaim::take (PathBytes::of (dataFolder), importUnderWay);
}

std::optional<juce::File> LocalDataManager::getContentFolder() const
{
    auto folder = PathBytes::of (dataFolder);

    // As many hops as the system itself follows before it gives up.
    for (int hops = 0; hops < 40; ++hops)
    {
        const auto target = PathBytes::linkTarget (folder);

        if (! target.has_value())
            return PathBytes::toFileOrNowhere (folder);

        folder = *target;
    }

    return std::nullopt;
}

std::variant<juce::Array<juce::File>, juce::String> LocalDataManager::collectFiles() const
{
    const auto content = getContentFolder();

    if (! content.has_value())
        return juce::Array<juce::File>();

    return FolderListing::filesBelow (*content);
}

//==============================================================================
LocalDataManager::ExportOutcome LocalDataManager::exportTo (const juce::File& target) const
{
    if (const auto why = whyUnavailable())
        return { ExportResult::unavailable, *why };

    const auto content = getContentFolder();

    if (! content.has_value() || ! PathBytes::childOf (*content, markerFileName).exists())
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

    const auto contentPath = PathBytes::of (*content);

    // Each entry named by the bytes of its path below the folder.
    for (const auto& file : files)
        if (const auto name = PathBytes::relativeTo (PathBytes::of (file), contentPath))
            builder.addEntry (new FileOpenedWhenRead (file, unreadable), stored, PathBytes::asString (*name),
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
bool LocalDataManager::makeFresh (const juce::File& work)
{
    // Whatever an interrupted run left there must not reach the data folder.
    if (work.exists() || work.isSymbolicLink())
        (void) FolderRemoval::removeNow (work);

    // Nobody else may look at the package's files while they are unpacked and
    // checked: they get the data's own access before they take its place.
    return ! work.exists() && ! work.isSymbolicLink()
           && FileOwners::makeFolders (PathBytes::folderOf (PathBytes::of (work))) == 0 && makePrivateFolder (work)
           && work.isDirectory();
}

juce::File LocalDataManager::ownEntryIn (const juce::File& content, const char* what) const
{
    std::string name (".");
    name.append (PathBytes::nameOf (dataFolder)).append (".").append (what).append (".");
    name.append (juce::String::toHexString (juce::Random().nextInt64()).toRawUTF8()).append (".tmp");
    return PathBytes::childOf (content, name);
}

LocalDataManager::ImportOutcome LocalDataManager::unpackAndCheck (const juce::File& package,
                                                                  const juce::File& folder,
                                                                  ImportProgress& progress) const
{
    using Kind = LocalDataPackage::Refusal::Kind;

    if (! makeFresh (folder))
        return { ImportResult::unpackFailed, "The work folder " + quotedPath (folder) + " could not be made." };

    LocalDataPackage::UnpackWatch watch;
    watch.entriesFound = [&progress] (int entries) { progress.begin (ImportProgress::Step::unpacking, entries); };
    watch.entryUnpacked = [&progress] { progress.fileWritten(); };
    const auto refusal = LocalDataPackage::unpackChecked (package, folder, {}, watch);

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

WriteResult LocalDataManager::copyTree (const juce::File& from, const juce::File& to, ImportProgress* progress)
{
    const auto listed = FolderListing::childrenOf (from);

    if (const auto* problem = std::get_if<juce::String> (&listed))
        return WriteResult::failed (*problem);

    const bool made = ! to.isDirectory();

    if (made)
        if (auto folder = makePrivateFolder (to); ! folder)
            return folder;

    const auto& children = std::get<FolderListing::Children> (listed);

    // Every copy whole, none synced: the caller syncs once for all of them.
    for (const auto& name : children.files)
    {
        const auto file = entryIn (from, name);
        const auto copy = entryIn (to, name);

        if (auto copied = VerifiedFileWriter::copyFile (file, copy, VerifiedFileWriter::Sync::later, copiedFileLimit); ! copied)
            return WriteResult::failed (quotedPath (copy) + " could not be written (" + copied.getProblem() + ")");

        if (const auto source = statOf (file))
            giveAccess (copy, accessLike (*source));

        if (progress != nullptr)
            progress->fileWritten();
    }

    for (const auto& name : children.folders)
        if (auto copied = copyTree (entryIn (from, name), entryIn (to, name), progress); ! copied)
            return copied;

    // Opened to others (as far as the original is) only once it is filled.
    if (const auto source = statOf (from); made && source.has_value())
        giveAccess (to, accessLike (*source));

    return WriteResult::written();
}

LocalDataManager::Moved LocalDataManager::moveAll (const juce::File& from, const juce::File& to,
                                                   const juce::StringArray& names)
{
    for (int i = 0; i < names.size(); ++i)
    {
        if (auto moved = FolderMoves::move (entryIn (from, names[i]), entryIn (to, names[i])); ! moved)
        {
            // Back where they were, the last first.
            auto back = WriteResult::written();

            while (--i >= 0)
                if (auto undone = FolderMoves::move (entryIn (to, names[i]), entryIn (from, names[i]));
                    ! undone && back)
                    back = undone;

            if (! back)
                return { WriteResult::failed (moved.getProblem() + "; " + back.getProblem()), false };

            return { moved, true };
        }
    }

    return { WriteResult::written(), true };
}

WriteResult LocalDataManager::moveBack (const juce::File& from, const juce::File& to)
{
    const auto listed = FolderMoves::namesIn (from);

    if (const auto* problem = std::get_if<juce::String> (&listed))
        return WriteResult::failed (*problem);

    // Each one that can go back goes back; the first that cannot is the reason.
    auto result = WriteResult::written();

    for (const auto& name : std::get<juce::StringArray> (listed))
        if (auto moved = FolderMoves::move (entryIn (from, name), entryIn (to, name)); ! moved && result)
            result = moved;

    if (result && FolderMoves::get().removeFolder (from.getFullPathName().toRawUTF8()) != 0)
    {
        const auto error = errno;
        result = WriteResult::failed (quotedPath (from) + " could not be removed (" + systemError (error) + ")");
    }

    return result;
}

WriteResult LocalDataManager::removeEntries (const juce::File& folder, const juce::StringArray& names)
{
    auto result = WriteResult::written();

    for (const auto& name : names)
        if (auto removed = FolderRemoval::removeNow (entryIn (folder, name)); ! removed && result)
            result = removed;

    return result;
}

WriteResult LocalDataManager::restore (const juce::File& content, const juce::File& holder, const juce::StringArray& kept)
{
    const auto listed = FolderMoves::namesIn (content);

    if (const auto* problem = std::get_if<juce::String> (&listed))
        return WriteResult::failed (*problem);

    auto taken = std::get<juce::StringArray> (listed);

    for (const auto& name : kept)
        taken.removeString (name);

    auto result = removeEntries (content, taken);

    if (result)
        result = moveBack (holder, content);

    if (result)
        result = syncFileSystemsOf ({ content });

    return result;
}

std::optional<juce::File> LocalDataManager::moveOldBackupAside() const
{
    // Replaced backups whose removal the end of a process cut short.
    const auto replacedName = PathBytes::nameOf (backupFolder) + ".replaced.";
    const auto parent = PathBytes::parentOf (backupFolder);

    if (const auto listed = FolderMoves::namesIn (parent); std::holds_alternative<juce::StringArray> (listed))
        for (const auto& name : std::get<juce::StringArray> (listed))
            if (const std::string bytes (name.toRawUTF8()); bytes.compare (0, replacedName.size(), replacedName) == 0)
                if (const auto left = entryIn (parent, name); isPlainFolder (left))
                    FolderRemoval::removeLater (left);

    if (! backupFolder.exists() && ! backupFolder.isSymbolicLink())
        return juce::File();

    const auto aside = PathBytes::siblingOf (backupFolder, replacedName
                                                               + juce::String::toHexString (juce::Random().nextInt64())
                                                                     .toStdString());

    if (FolderMoves::move (backupFolder, aside))
        return aside;

    // A backup that cannot be moved is removed, as a new backup replaces it anyway.
    if (FolderRemoval::removeNow (backupFolder))
        return juce::File();

    return std::nullopt;
}

LocalDataManager::Backup LocalDataManager::makeBackup (const juce::File& content, const juce::File& unpacked,
                                                      ImportProgress& progress) const
{
    if (auto made = makePrivateFolder (backupFolder); ! made)
        return { made, Backup::Kind::none };

    const auto finished = [&] (Backup::Kind kind)
    {
        if (const auto info = statOf (content))
            giveAccess (backupFolder, accessLike (*info));

        return Backup { WriteResult::written(), kind };
    };

    const auto listed = FolderMoves::namesIn (content);

    if (const auto* problem = std::get_if<juce::String> (&listed))
    {
        (void) FolderRemoval::removeNow (backupFolder);
        return { WriteResult::failed (*problem), Backup::Kind::none };
    }

    // The data's entries themselves become the backup, each renamed: nothing
    // is copied, so nothing can be missing from it, and nothing of the
    // user's is deleted.
    auto names = std::get<juce::StringArray> (listed);
    names.removeString (PathBytes::asString (PathBytes::nameOf (unpacked)));
    const auto moved = moveAll (content, backupFolder, names);

    if (moved.result)
        return finished (Backup::Kind::entriesMoved);

    if (! moved.undone)
        return { moved.result, Backup::Kind::split };

    // Entries that cannot leave their file system (the data folder is a mount
    // point, or lies on another disk than the backup): copied, every file
    // checked, then synced.
    const auto toCopy = FolderListing::filesBelow (content);
    progress.begin (ImportProgress::Step::backingUp,
                    std::holds_alternative<juce::Array<juce::File>> (toCopy)
                        ? std::get<juce::Array<juce::File>> (toCopy).size() : 0);
    auto copied = copyTree (content, backupFolder, &progress);

    if (copied)
        copied = syncFileSystemsOf ({ backupFolder });

    if (! copied)
    {
        (void) FolderRemoval::removeNow (backupFolder);
        return { copied, Backup::Kind::none };
    }

    return finished (Backup::Kind::copied);
}

LocalDataManager::ImportOutcome LocalDataManager::putInPlace (const juce::File& content,
                                                              const juce::File& unpacked,
                                                              ImportProgress& progress) const
{
    progress.begin (ImportProgress::Step::replacing);

    // The data folder is empty (but for what was unpacked in it): its entries are the backup now.
    const auto listed = FolderMoves::namesIn (unpacked);
    auto put = std::holds_alternative<juce::String> (listed)
                   ? Moved { WriteResult::failed (std::get<juce::String> (listed)), true }
                   : moveAll (unpacked, content, std::get<juce::StringArray> (listed));

    // The work folder on another file system than the data: copied in.
    if (! put.result && put.undone)
        put.result = copyTree (unpacked, content, &progress);

    if (put.result)
        put.result = syncFileSystemsOf ({ content, backupFolder });

    if (put.result)
        return { ImportResult::done, {} };

    const auto restored = restore (content, backupFolder, { PathBytes::asString (PathBytes::nameOf (unpacked)) });

    return { restored ? ImportResult::swapRestored : ImportResult::swapFailed,
             put.result.getProblem() + (restored ? juce::String() : "; " + restored.getProblem()) };
}

LocalDataManager::ImportOutcome LocalDataManager::replaceWithin (const juce::File& content,
                                                                 const juce::File& unpacked,
                                                                 ImportProgress& progress) const
{
    progress.begin (ImportProgress::Step::replacing);

    // Beside the data's entries, in its own folder and so on its own file
    // system (where the package may have been unpacked already).
    const bool unpackedWithin = PathBytes::folderOf (PathBytes::of (unpacked)) == PathBytes::of (content);
    const auto incoming = unpackedWithin ? unpacked : ownEntryIn (content, "incoming");
    const auto replaced = ownEntryIn (content, "replaced");

    // Nothing is changed until the new entries are there whole; a failure
    // before then leaves the data as it was, and the backup copy goes.
    const auto unchanged = [&] (const WriteResult& why)
    {
        (void) FolderRemoval::removeNow (incoming);
        (void) FolderRemoval::removeNow (replaced);
        (void) FolderRemoval::removeNow (backupFolder);
        return ImportOutcome { ImportResult::swapRestored, why.getProblem() };
    };

    const auto listed = FolderMoves::namesIn (content);

    if (const auto* problem = std::get_if<juce::String> (&listed))
        return unchanged (WriteResult::failed (*problem));

    auto oldNames = std::get<juce::StringArray> (listed);
    oldNames.removeString (PathBytes::asString (PathBytes::nameOf (incoming)));

    // The unpacked package, renamed in where it can be, else copied and synced.
    if (! unpackedWithin && ! FolderMoves::move (unpacked, incoming))
    {
        auto staged = copyTree (unpacked, incoming, &progress);

        if (staged)
            staged = syncFileSystemsOf ({ incoming });

        if (! staged)
            return unchanged (staged);
    }

    if (auto made = makePrivateFolder (replaced); ! made)
        return unchanged (made);

    const auto listedNew = FolderMoves::namesIn (incoming);

    if (const auto* problem = std::get_if<juce::String> (&listedNew))
        return unchanged (WriteResult::failed (*problem));

    // Old and new change places by renames, none of which removes anything.
    const auto out = moveAll (content, replaced, oldNames);

    if (! out.result)
    {
        if (out.undone)
            return unchanged (out.result);

        return { ImportResult::swapFailed, out.result.getProblem() + "; some of the previous local data is in "
                                               + quotedPath (replaced) };
    }

    auto in = moveAll (incoming, content, std::get<juce::StringArray> (listedNew)).result;

    // The renames reach the disk before the import is done.
    if (in)
        in = syncFileSystemsOf ({ content });

    if (! in)
    {
        if (const auto restored = restore (content, replaced, { PathBytes::asString (PathBytes::nameOf (incoming)),
                                                                 PathBytes::asString (PathBytes::nameOf (replaced)) });
            ! restored)
            return { ImportResult::swapFailed, in.getProblem() + "; " + restored.getProblem() };

        return unchanged (in);
    }

    (void) FolderMoves::get().removeFolder (incoming.getFullPathName().toRawUTF8());

    // A whole copy is in the backup: the disk may take its time.
    FolderRemoval::removeLater (replaced);
    return { ImportResult::done, {} };
}

namespace
{
// The settings and preset files directly in folder (by name), whose locks
// the writers of the plug-ins take.
juce::StringArray settingsFileNamesIn (const juce::File& folder)
{
    juce::StringArray names;
    const auto listed = FolderMoves::namesIn (folder);

    if (const auto* all = std::get_if<juce::StringArray> (&listed))
        for (const auto& name : *all)
            if (name.endsWith (".conf") && ! VerifiedFileWriter::isTemporaryName (name))
                names.add (name);

    return names;
}
} // namespace

LocalDataManager::ImportOutcome LocalDataManager::importFrom (const juce::File& package) const
{
    if (const auto why = whyUnavailable())
        return { ImportResult::unavailable, *why };

    const auto claim = claimForImport();

    if (claim == nullptr)
        return { ImportResult::unavailable, whyUnavailable().value_or (importUnderWay) };

    ImportProgress progress;
    return importFrom (package, *claim, progress);
}

LocalDataManager::ImportOutcome LocalDataManager::importFrom (const juce::File& package, DataFolderClaim& claim,
                                                              ImportProgress& progress) const
{
    // The backup that was there before, moved out of the way: removed once a
    // new backup is in place, put back otherwise.
    std::optional<juce::File> oldBackup;
    juce::File unpacked;

    // The claim is the caller's: only a path that cannot be used stops it.
    if (unusable.has_value())
        return { ImportResult::unavailable, *unusable };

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

        // The folder whose entries are replaced stays (a link, a mount point
        // and their folder's access with it); a first import makes it.
        if (const int error = FileOwners::makeFolders (PathBytes::of (*content)); error != 0)
            return { ImportResult::backupFailed, quotedPath (*content) + " could not be made (" + systemError (error)
                                                     + ")" };

        // Unpacked where its entries can be renamed into the data folder: the
        // work folder, or, when the data folder lies on a file system of its
        // own (a mount point, a link to another disk), a folder of ours in
        // it, named as the writer's temporary files, which nothing packs or
        // backs up and the next import takes along with the rest.
        unpacked = FolderMoves::get().onOneFileSystem (PathBytes::folderOf (PathBytes::of (workFolder)).c_str(),
                                                       PathBytes::of (*content).c_str())
                       ? workFolder
                       : ownEntryIn (*content, "incoming");

        if (auto checked = unpackAndCheck (package, unpacked, progress); checked.result != ImportResult::done)
            return checked;

        if (const auto info = statOf (*content))
            giveAccessOfPredecessors (unpacked, *content, *info);

        // Every unpacked file reaches the disk, with one sync, before
        // anything is replaced with them.
        if (const auto synced = syncFileSystemsOf ({ unpacked }); ! synced)
            return { ImportResult::unpackFailed, "The unpacked package could not be made safe on the disk: "
                                                     + synced.getProblem() + "." };

        // From here on the data folder's entries change: no other process
        // writes a settings file meanwhile (this one's writers the claim
        // refuses already).
        progress.begin (ImportProgress::Step::starting);
        auto lockNames = settingsFileNamesIn (*content);
        lockNames.addArray (settingsFileNamesIn (unpacked));
        lockNames.removeDuplicates (false);

        if (const auto held = claim.holdLocks (lockNames))
            return { ImportResult::busy, *held };

        progress.begin (ImportProgress::Step::backingUp);
        oldBackup = moveOldBackupAside();

        if (! oldBackup.has_value())
            return { ImportResult::backupFailed, "the backup kept there before could not be moved out of the way" };

        const auto backup = makeBackup (*content, unpacked, progress);

        switch (backup.kind)
        {
            case Backup::Kind::none:         return { ImportResult::backupFailed, backup.result.getProblem() };
            case Backup::Kind::split:        return { ImportResult::swapFailed, backup.result.getProblem() };
            case Backup::Kind::entriesMoved: return putInPlace (*content, unpacked, progress);
            case Backup::Kind::copied:       break;
        }

        return replaceWithin (*content, unpacked, progress);
    }();

    // Empty once its entries are in place; what a failure left of the package.
    (void) FolderRemoval::removeNow (workFolder);

    if (unpacked != juce::File() && unpacked != workFolder)
        (void) FolderRemoval::removeNow (unpacked);

    if (oldBackup.has_value() && *oldBackup != juce::File())
    {
        // Nothing refers to it any more: the disk may take its time.
        if (backupFolder.exists())
            FolderRemoval::removeLater (*oldBackup);
        else
            (void) FolderMoves::move (*oldBackup, backupFolder);
    }

    return outcome;
}

//==============================================================================
LocalDataManager::DeleteOutcome LocalDataManager::deleteAll() const
{
    if (const auto why = whyUnavailable())
        return { DeleteResult::unavailable, *why };

    const auto content = getContentFolder();

    if (! content.has_value())
        return { DeleteResult::failed, "the local data folder " + quotedPath (dataFolder)
                                           + " is a link that leads round in a circle" };

    if (! content->exists())
        return { DeleteResult::nothingToDelete, {} };

    if (! isPlainFolder (*content))
        return { DeleteResult::notAFolder, {} };

    // Emptied first; links inside are removed as links, never followed.
    const auto listed = FolderMoves::namesIn (*content);

    if (const auto* problem = std::get_if<juce::String> (&listed))
        return { DeleteResult::failed, *problem };

    if (auto removed = removeEntries (*content, std::get<juce::StringArray> (listed)); ! removed)
        return { DeleteResult::failed, removed.getProblem() };

    // A linked data folder (a synced folder) stays, as an import keeps it,
    // and so does one that is a mount point: empty, either of them.
    if (*content == dataFolder && FolderMoves::get().removeFolder (dataFolder.getFullPathName().toRawUTF8()) != 0)
    {
        const auto error = errno;

        if (error != EBUSY && error != ENOENT)
            return { DeleteResult::failed, quotedPath (dataFolder) + " could not be removed (" + systemError (error) + ")" };
    }

    return { DeleteResult::deleted, {} };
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

LocalDataManager::ProbeOutcome LocalDataManager::probeWriteAccess() const
{
    // An import under way leaves the folder as writable as it was.
    if (unusable.has_value())
        return { ProbeResult::unusable, *unusable };

    const auto folder = PathBytes::of (dataFolder);
    const auto probe = PathBytes::join (folder, ".tmp");

    for (int attempt = 0; attempt < 2; ++attempt)
    {
        if (attempt == 1)
            addOwnersWritePermission (dataFolder);

        if (FileOwners::makeFolders (folder) != 0)
            continue;

        // One left by an earlier probe counts as made.
        struct stat info {};

        if (::lstat (probe.c_str(), &info) == 0 && S_ISREG (info.st_mode))
        {
            ::unlink (probe.c_str());
            return { ProbeResult::writable, {} };
        }

        if (const int fd = ::open (probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600); fd >= 0)
        {
            ::close (fd);
            ::unlink (probe.c_str());
            return { ProbeResult::writable, {} };
        }
    }

    return { ProbeResult::notWritable, {} };
}
