#include "services/localdata/LocalDataManager.h"

#include "core/settings/BoundedFile.h"
#include "core/settings/DataFolder.h"
#include "core/settings/DataFolderClaim.h"
#include "core/settings/DataFolderSwap.h"
#include "core/settings/FileOwners.h"
#include "core/settings/FolderMoves.h"
#include "core/settings/ImportJournal.h"
#include "core/settings/ImportNotices.h"
#include "core/settings/ImportRecovery.h"
#include "core/settings/PathBytes.h"
#include "core/settings/VerifiedFileWriter.h"
#include "services/localdata/EntryCopies.h"
#include "services/localdata/FolderListing.h"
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
    : LocalDataManager (folder, PathBytes::toFileOrNowhere (ImportRecovery::workFolderOf (PathBytes::of (folder))),
                        PathBytes::toFileOrNowhere (ImportRecovery::backupFolderOf (PathBytes::of (folder))))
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

    const auto folder = PathBytes::of (dataFolder);

    if (auto what = DataFolderClaim::whatClaims (folder))
        return what;

    return FolderClaimFile::whatHolds (folder);
}

std::variant<std::unique_ptr<DataFolderClaim>, juce::String> LocalDataManager::claimForImport() const
{
    return DataFolderClaim::take (PathBytes::of (dataFolder), importUnderWay);
}

std::variant<std::unique_ptr<FolderClaimFile::Held>, juce::String>
    LocalDataManager::claimWhole (FolderClaimFile::Operation operation) const
{
    if (const auto why = whyUnavailable())
        return *why;

    const auto folder = PathBytes::of (dataFolder);

    // An import that was cut short is set right first: its entries may be
    // anywhere until then.
    if (const auto why = ImportRecovery::ifInterrupted (folder))
        return *why;

    auto taken = FolderClaimFile::take (folder, operation);

    if (const auto* refusal = std::get_if<FolderClaimFile::Refusal> (&taken))
    {
        // A claim nobody can take keeps no import out: there is none.
        if (! refusal->heldElsewhere)
            return std::unique_ptr<FolderClaimFile::Held>();

        return refusal->reason;
    }

    // Cut short again since (it is set right at the next look).
    if (ImportJournal::exists (folder))
        return juce::String ("an interrupted local data import has not been set right yet");

    return std::move (std::get<std::unique_ptr<FolderClaimFile::Held>> (taken));
}

std::optional<juce::File> LocalDataManager::getContentFolder() const
{
    if (const auto content = ImportRecovery::contentOf (PathBytes::of (dataFolder)))
        return PathBytes::toFileOrNowhere (*content);

    return std::nullopt;
}

std::variant<juce::Array<juce::File>, juce::String> LocalDataManager::collectFiles() const
{
    const auto content = getContentFolder();

    if (! content.has_value())
        return juce::Array<juce::File>();

    return FolderListing::filesBelow (*content, dataFolderTop());
}

//==============================================================================
LocalDataManager::ExportOutcome LocalDataManager::exportTo (const juce::File& target) const
{
    // No import, deletion or other export of any process changes the folder
    // while it is packed: whatever is not there is not there.
    const auto claim = claimWhole (FolderClaimFile::Operation::exporting);

    if (const auto* why = std::get_if<juce::String> (&claim))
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
        (void) FolderMoves::removeTree (work);

    // Nobody else may look at the package's files while they are unpacked and
    // checked: they get the data's own access before they take its place.
    return ! work.exists() && ! work.isSymbolicLink()
           && FileOwners::makeFolders (PathBytes::folderOf (PathBytes::of (work))) == 0
           && EntryCopies::makePrivateFolder (work) && work.isDirectory();
}

FolderListing::DataFolderTop LocalDataManager::dataFolderTop() const
{
    return { PathBytes::nameOf (PathBytes::of (dataFolder)) };
}

juce::File LocalDataManager::newOwnFolderIn (const juce::File& content, TemporaryNames::Kind kind) const
{
    return PathBytes::childOf (content, TemporaryNames::make (PathBytes::nameOf (dataFolder), kind));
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
    const auto refusal = LocalDataPackage::unpackChecked (package, folder, dataFolderTop().dataFolderName, {}, watch);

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

namespace
{
// The names of a folder's entries as the swap records them (bytes). In the
// data's folder (top), an import's own folders stay where they are (the
// package may wait in one, the old entries go to the other), as the one
// rule for the plug-in's own tells them (TemporaryNames::ownEntry); every
// other entry moves, a file of the user's named like them included, and
// the new files interrupted writes left too: the data is the package's
// alone afterwards.
std::variant<std::vector<std::string>, juce::String> entryNamesIn (const juce::File& folder,
                                                                  const std::optional<FolderListing::DataFolderTop>& top)
{
    const auto listed = FolderMoves::namesIn (folder);

    if (const auto* problem = std::get_if<juce::String> (&listed))
        return *problem;

    std::vector<std::string> names;
    const auto path = PathBytes::of (folder);

    for (const auto& name : std::get<juce::StringArray> (listed))
    {
        const std::string bytes (name.toRawUTF8());
        const auto own = top.has_value() ? TemporaryNames::ownEntryIn (path, bytes, top->dataFolderName) : std::nullopt;

        if (own != TemporaryNames::Kind::incoming && own != TemporaryNames::Kind::aside)
            names.push_back (bytes);
    }

    return names;
}

// The settings and preset files directly in folder (by name), whose locks
// the writers of the plug-ins take.
juce::StringArray settingsFileNamesIn (const juce::File& folder)
{
    juce::StringArray names;
    const auto listed = FolderMoves::namesIn (folder);

    if (const auto* all = std::get_if<juce::StringArray> (&listed))
        for (const auto& name : *all)
            if (name.endsWith (".conf"))
                names.add (name);

    return names;
}

bool somethingAt (const juce::File& path)
{
    struct stat info {};
    return ::lstat (PathBytes::of (path).c_str(), &info) == 0;
}
} // namespace

LocalDataManager::ImportOutcome LocalDataManager::swapIn (const juce::File& content, const juce::File& unpacked,
                                                          ImportProgress& progress) const
{
    progress.begin (ImportProgress::Step::backingUp);

    const auto oldNames = entryNamesIn (content, dataFolderTop());
    // Every entry of the unpacked package is the user's (unpacked without the plug-in's own).
    const auto newNames = entryNamesIn (unpacked, std::nullopt);

    if (const auto* problem = std::get_if<juce::String> (&oldNames))
        return { ImportResult::backupFailed, *problem };

    if (const auto* problem = std::get_if<juce::String> (&newNames))
        return { ImportResult::unpackFailed, *problem };

    // The old entries themselves become the backup, each renamed: nothing is
    // copied, so nothing can be missing from it, and nothing of the user's is
    // deleted. The package's entries are renamed in where they wait.
    ImportJournal plan;
    plan.dataFolder = PathBytes::of (dataFolder);
    plan.content = PathBytes::of (content);
    plan.incoming = PathBytes::of (unpacked);
    plan.aside = plan.backupFolder = PathBytes::of (backupFolder);
    plan.oldNames = std::get<std::vector<std::string>> (oldNames);
    plan.newNames = std::get<std::vector<std::string>> (newNames);

    if (somethingAt (backupFolder))
        plan.replacedBackup = PathBytes::join (PathBytes::folderOf (plan.backupFolder),
                                               TemporaryNames::replacedBackup (PathBytes::nameOf (plan.backupFolder)));

    DataFolderSwap swap (std::move (plan));

    // Written and synced before anything moves: a cut from here on is set
    // right at the next start.
    if (auto recorded = swap.record(); ! recorded)
        return { ImportResult::backupFailed, "the steps of the import could not be recorded: " + recorded.getProblem() };

    // Everything back as it was; the outcome the failure (why) comes to when
    // that worked.
    const auto undo = [&swap] (ImportResult ifUndone, const WriteResult& why) -> ImportOutcome
    {
        auto back = swap.changeTo (ImportJournal::Phase::undoing);

        if (back)
            back = swap.moveBack();

        if (back)
            back = swap.settle();

        if (back)
            return { ifUndone, why.getProblem() };

        return { ImportResult::swapFailed, why.getProblem() + "; " + back.getProblem() };
    };

    if (auto made = swap.makeBackupFolder(); ! made)
        return undo (ImportResult::backupFailed, made);

    const auto out = swap.moveOldOut();

    if (! out.result && out.moved > 0)
        return undo (ImportResult::swapRestored, out.result);

    if (! out.result)
    {
        // Entries that cannot leave their file system (the data folder is a
        // mount point, or lies on another disk than the backup): the backup is
        // a copy, every file checked, then synced; the package waits beside
        // the data's entries, inside its folder, and they change places by
        // renames there.
        const bool within = PathBytes::folderOf (PathBytes::of (unpacked)) == PathBytes::of (content);
        const auto incoming = within ? unpacked : newOwnFolderIn (content, TemporaryNames::Kind::incoming);

        if (auto copying = swap.copyInstead (PathBytes::of (incoming),
                                             PathBytes::of (newOwnFolderIn (content, TemporaryNames::Kind::aside)));
            ! copying)
            return undo (ImportResult::backupFailed, copying);

        const auto toCopy = FolderListing::filesBelow (content, dataFolderTop());
        progress.begin (ImportProgress::Step::backingUp, std::holds_alternative<juce::Array<juce::File>> (toCopy)
                                                             ? std::get<juce::Array<juce::File>> (toCopy).size()
                                                             : 0);
        auto copied = EntryCopies::copyTree (content, backupFolder, &progress, dataFolderTop());

        if (copied)
            copied = EntryCopies::syncFileSystemsOf ({ backupFolder });

        if (! copied)
            return undo (ImportResult::backupFailed, copied);

        EntryCopies::giveAccessOf (backupFolder, content);

        // The package in beside the data, renamed where it can be, else copied and synced.
        if (! within && ! FolderMoves::move (unpacked, incoming))
        {
            auto staged = EntryCopies::copyTree (unpacked, incoming, &progress, std::nullopt);

            if (staged)
                staged = EntryCopies::syncFileSystemsOf ({ incoming });

            if (! staged)
                return undo (ImportResult::swapRestored, staged);
        }

        if (auto swapping = swap.changeTo (ImportJournal::Phase::swapping); ! swapping)
            return undo (ImportResult::swapRestored, swapping);

        progress.begin (ImportProgress::Step::replacing);

        if (const auto aside = swap.moveOldOut(); ! aside.result)
            return undo (ImportResult::swapRestored, aside.result);
    }
    else
    {
        EntryCopies::giveAccessOf (backupFolder, content);
        progress.begin (ImportProgress::Step::replacing);
    }

    // Every entry of the package in place, the renames on the disk.
    if (auto in = swap.moveNewIn(); ! in)
        return undo (ImportResult::swapRestored, in);

    // Done: what is left over (the old entries put aside beside a copy of
    // them, the backup replaced) is no longer needed, and the disk may take
    // its time. A record that cannot be removed is found again, all done.
    if (auto settled = swap.settle(); ! settled)
        juce::Logger::writeToLog ("The record of a finished import could not be removed: " + settled.getProblem());

    // The package's own folder is empty by now; the old entries put aside and
    // the replaced backup may be thousands of files.
    const auto left = swap.leftovers();
    const auto waited = PathBytes::toFileOrNowhere (swap.getPlan().incoming);

    for (const auto& folder : left.toRemove)
    {
        if (folder == waited)
            (void) FolderMoves::removeTree (folder);
        else
            FolderRemoval::removeLater (folder);
    }

    if (left.keptBackup.has_value())
        ImportNotices::backupKept (PathBytes::of (dataFolder), PathBytes::of (*left.keptBackup));

    return { ImportResult::done, {} };
}

LocalDataManager::ImportOutcome LocalDataManager::importFrom (const juce::File& package) const
{
    if (const auto why = whyUnavailable())
        return { ImportResult::unavailable, *why };

    auto claim = claimForImport();

    if (const auto* why = std::get_if<juce::String> (&claim))
        return { ImportResult::unavailable, *why };

    ImportProgress progress;
    return importFrom (package, *std::get<std::unique_ptr<DataFolderClaim>> (claim), progress);
}

LocalDataManager::ImportOutcome LocalDataManager::importFrom (const juce::File& package, DataFolderClaim& claim,
                                                              ImportProgress& progress) const
{
    juce::File unpacked;

    // The claim is the caller's: only a path that cannot be used stops it.
    if (unusable.has_value())
        return { ImportResult::unavailable, *unusable };

    const auto data = PathBytes::of (dataFolder);

    const auto outcome = [&]() -> ImportOutcome
    {
        // No writer of any process is at work in the folder from here on.
        if (const auto busy = claim.closeWrites())
            return { ImportResult::busy, *busy };

        // This process's removals of what an earlier import left end first;
        // an import that was cut short is set right before anything is
        // touched (its package may wait in the work folder), and what
        // finished ones left goes.
        FolderRemoval::finish();

        if (const auto why = ImportRecovery::whileClaimed (data))
            return { ImportResult::unavailable, *why };

        ImportRecovery::removeLeftoversWhileClaimed (data);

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
        // own (a mount point, a link to another disk), a folder of the
        // import's own in it (TemporaryNames), which nothing packs or backs
        // up.
        unpacked = FolderMoves::get().onOneFileSystem (PathBytes::folderOf (PathBytes::of (workFolder)).c_str(),
                                                       PathBytes::of (*content).c_str())
                       ? workFolder
                       : newOwnFolderIn (*content, TemporaryNames::Kind::incoming);

        if (auto checked = unpackAndCheck (package, unpacked, progress); checked.result != ImportResult::done)
            return checked;

        if (struct stat info {}; ::lstat (PathBytes::of (*content).c_str(), &info) == 0)
            EntryCopies::giveAccessOfPredecessors (unpacked, *content, info);

        // Every unpacked file reaches the disk, with one sync, before
        // anything is replaced with them.
        if (const auto synced = EntryCopies::syncFileSystemsOf ({ unpacked }); ! synced)
            return { ImportResult::unpackFailed, "The unpacked package could not be made safe on the disk: "
                                                     + synced.getProblem() + "." };

        // From here on the data folder's entries change: no program of an
        // earlier release writes a settings file meanwhile either.
        progress.begin (ImportProgress::Step::starting);
        auto lockNames = settingsFileNamesIn (*content);
        lockNames.addArray (settingsFileNamesIn (unpacked));
        lockNames.removeDuplicates (false);

        if (const auto held = claim.holdLocks (lockNames))
            return { ImportResult::busy, *held };

        return swapIn (*content, unpacked, progress);
    }();

    // What is left of the package, unless an interrupted swap's record still
    // names it: the next look at the folder moves it.
    if (! ImportJournal::exists (data))
    {
        (void) FolderMoves::removeTree (workFolder);

        if (unpacked != juce::File() && unpacked != workFolder)
            (void) FolderMoves::removeTree (unpacked);
    }

    return outcome;
}

//==============================================================================
LocalDataManager::DeleteOutcome LocalDataManager::deleteAll() const
{
    const auto claim = claimWhole (FolderClaimFile::Operation::deletion);

    if (const auto* why = std::get_if<juce::String> (&claim))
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

    // Everything that can go goes; the first thing that cannot is the reason.
    auto removed = WriteResult::written();

    for (const auto& name : std::get<juce::StringArray> (listed))
        if (auto gone = FolderMoves::removeTree (entryIn (*content, name)); ! gone && removed)
            removed = gone;

    if (! removed)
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
