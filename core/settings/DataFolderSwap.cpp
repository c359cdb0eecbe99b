#include "core/settings/DataFolderSwap.h"

#include "core/settings/FolderMoves.h"
#include "core/settings/PathBytes.h"
#include "core/settings/VerifiedFileWriter.h"

#include <cerrno>
#include <cstring>
#include <ctime>
#include <set>

#include <sys/stat.h>
#include <unistd.h>

namespace
{
juce::String swapErrorText (int error)
{
    return juce::String::fromUTF8 (std::strerror (error));
}

juce::String quotedSwapPath (const std::string& path)
{
    return "\"" + PathBytes::readable (path) + "\"";
}

juce::File fileAt (const std::string& path)
{
    return PathBytes::toFileOrNowhere (path);
}

enum class There
{
    absent,
    present,
    unknown // it cannot be looked at (errno kept)
};

There lookAt (const std::string& path)
{
    struct stat info;

    if (::lstat (path.c_str(), &info) == 0)
        return There::present;

    return errno == ENOENT ? There::absent : There::unknown;
}

WriteResult cannotLookAt (const std::string& path)
{
    return WriteResult::failed (quotedSwapPath (path) + " cannot be looked at (" + swapErrorText (errno) + ")");
}

WriteResult moveEntry (const std::string& from, const std::string& to)
{
    return FolderMoves::move (fileAt (from), fileAt (to));
}

WriteResult makePrivate (const std::string& folder)
{
    if (FolderMoves::get().makeFolder (folder.c_str(), 0700) == 0 || errno == EEXIST)
        return WriteResult::written();

    return WriteResult::failed (quotedSwapPath (folder) + " could not be made (" + swapErrorText (errno) + ")");
}

std::string dateStamp()
{
    char stamp[64];
    const auto now = std::time (nullptr);
    struct tm local {};
    ::localtime_r (&now, &local);
    std::strftime (stamp, sizeof (stamp), "%Y-%m-%d_%H-%M-%S", &local);
    return stamp;
}

// A free name beside path: path + "." + the date and time + suffix (with a
// number when that is taken).
std::string freeDatedName (const std::string& path, const std::string& suffix)
{
    const auto stamp = dateStamp();

    for (int n = 1;; ++n)
    {
        std::string candidate (path);
        candidate.append (".").append (stamp);

        if (n > 1)
            candidate.append ("-").append (std::to_string (n));

        candidate.append (suffix);

        if (lookAt (candidate) == There::absent || n >= 1000)
            return candidate;
    }
}

// Something that stands where an entry of the swap is to go and is none of
// the swap's own: kept beside it under a dated name.
WriteResult keepAside (const std::string& path)
{
    return moveEntry (path, freeDatedName (path, ".bak"));
}

WriteResult syncFileSystems (std::initializer_list<const std::string*> folders)
{
    std::set<dev_t> synced;

    for (const auto* folder : folders)
    {
        struct stat info;

        if (folder->empty() || ::stat (folder->c_str(), &info) != 0 || ! synced.insert (info.st_dev).second)
            continue;

        if (auto result = VerifiedFileWriter::syncFileSystemOf (fileAt (*folder)); ! result)
            return result;
    }

    return WriteResult::written();
}

// Whether every regular file below folder (at any depth, links not
// followed) is in one of the others at the same place below them.
bool everyFileIsElsewhere (const std::string& folder, const std::string& relative,
                           const std::vector<std::string>& others, int depth)
{
    const auto here = relative.empty() ? folder : PathBytes::join (folder, relative);
    const auto listed = FolderMoves::namesIn (fileAt (here));

    if (depth > 64 || ! std::holds_alternative<juce::StringArray> (listed))
        return false;

    for (const auto& name : std::get<juce::StringArray> (listed))
    {
        const std::string bytes (name.toRawUTF8());
        const auto below = relative.empty() ? bytes : PathBytes::join (relative, bytes);
        struct stat info;

        if (::lstat (PathBytes::join (folder, below).c_str(), &info) != 0)
            return false;

        if (S_ISDIR (info.st_mode))
        {
            if (! everyFileIsElsewhere (folder, below, others, depth + 1))
                return false;

            continue;
        }

        bool found = false;

        for (const auto& other : others)
            found = found || lookAt (PathBytes::join (other, below)) == There::present;

        if (! found)
            return false;
    }

    return true;
}
} // namespace

WriteResult DataFolderSwap::changeTo (ImportJournal::Phase phase)
{
    journal.phase = phase;
    return record();
}

WriteResult DataFolderSwap::copyInstead (const std::string& incomingWithin, const std::string& asideWithin)
{
    journal.backup = ImportJournal::Backup::copied;
    journal.phase = ImportJournal::Phase::copying;
    journal.incoming = incomingWithin;
    journal.aside = asideWithin;
    return record();
}

WriteResult DataFolderSwap::makeBackupFolder()
{
    const auto& backup = journal.backupFolder;
    const auto& replaced = journal.replacedBackup;

    // Set aside once: afterwards the backup folder is the new one.
    if (! replaced.empty())
    {
        const auto aside = lookAt (replaced);

        if (aside == There::unknown)
            return cannotLookAt (replaced);

        if (aside == There::absent)
        {
            const auto current = lookAt (backup);

            if (current == There::unknown)
                return cannotLookAt (backup);

            if (current == There::present)
            {
                if (auto moved = moveEntry (backup, replaced); ! moved)
                    return moved;
            }
            else
            {
                // Gone since the import looked: the record must not say there
                // is one, or the folder made now would pass for it
                // (backupHoldsTheSwaps).
                journal.replacedBackup.clear();

                if (auto recorded = record(); ! recorded)
                    return recorded;
            }
        }
    }

    return makePrivate (backup);
}

DataFolderSwap::Moved DataFolderSwap::moveOldOut()
{
    int moved = 0;

    if (auto made = makePrivate (journal.aside); ! made)
        return { made, moved };

    for (const auto& name : journal.oldNames)
    {
        const auto from = PathBytes::join (journal.content, name);
        const auto to = PathBytes::join (journal.aside, name);
        const auto out = lookAt (to);

        if (out == There::unknown)
            return { cannotLookAt (to), moved };

        if (out == There::present)
            continue; // moved before

        const auto in = lookAt (from);

        if (in == There::unknown)
            return { cannotLookAt (from), moved };

        // Gone meanwhile (removed by the user): nothing of it to keep.
        if (in == There::absent)
            continue;

        if (auto result = moveEntry (from, to); ! result)
            return { result, moved };

        ++moved;
    }

    return { WriteResult::written(), moved };
}

WriteResult DataFolderSwap::moveNewIn()
{
    for (const auto& name : journal.newNames)
    {
        const auto from = PathBytes::join (journal.incoming, name);
        const auto to = PathBytes::join (journal.content, name);
        const auto waiting = lookAt (from);

        if (waiting == There::unknown)
            return cannotLookAt (from);

        if (waiting == There::absent)
            continue; // moved in before

        const auto standing = lookAt (to);

        if (standing == There::unknown)
            return cannotLookAt (to);

        // The old entries are all out: whatever stands there came later.
        if (standing == There::present)
            if (auto kept = keepAside (to); ! kept)
                return kept;

        if (auto result = moveEntry (from, to); ! result)
            return result;
    }

    // The renames reach the disk before the import counts as done.
    if (auto synced = syncFileSystems ({ &journal.content, &journal.aside, &journal.backupFolder }); ! synced)
        return synced;

    for (const auto& name : journal.newNames)
        if (const auto path = PathBytes::join (journal.content, name); lookAt (path) != There::present)
            return WriteResult::failed (quotedSwapPath (path) + " is not in place");

    return WriteResult::written();
}

WriteResult DataFolderSwap::moveBack()
{
    auto result = WriteResult::written();
    const auto keep = [&result] (WriteResult step)
    {
        if (! step && result)
            result = step;
    };

    // While the backup is copied nothing of the data's folder has moved.
    // Nothing moves back from where the old entries went unless it is the
    // swap's own place: an undo cut short after the earlier backup came back
    // to the backup folder's name, taken again, would move that backup's
    // entries over the user's.
    if (journal.phase != ImportJournal::Phase::copying && asideHoldsTheSwaps())
    {
        const std::set<std::string> old (journal.oldNames.begin(), journal.oldNames.end());

        // The package's entries back where they waited: an entry of the
        // package's name in the data's folder is the package's once the old
        // one of that name is out (or there was none).
        for (const auto& name : journal.newNames)
        {
            const auto waiting = PathBytes::join (journal.incoming, name);
            const auto in = PathBytes::join (journal.content, name);
            const bool oldOneOut = old.count (name) == 0
                                   || lookAt (PathBytes::join (journal.aside, name)) == There::present;

            if (oldOneOut && lookAt (waiting) == There::absent && lookAt (in) == There::present)
            {
                keep (makePrivate (journal.incoming));
                keep (moveEntry (in, waiting));
            }
        }

        // The old entries back in.
        for (const auto& name : journal.oldNames)
        {
            const auto out = PathBytes::join (journal.aside, name);
            const auto in = PathBytes::join (journal.content, name);

            if (lookAt (out) != There::present)
                continue;

            if (lookAt (in) == There::present)
                keep (keepAside (in));

            keep (moveEntry (out, in));
        }
    }

    if (! result)
        return result;

    if (auto synced = syncFileSystems ({ &journal.content }); ! synced)
        return synced;

    // The data is whole again. The backup folder the import made goes (empty,
    // or a copy of the data); the one it set aside comes back.
    const auto& backup = journal.backupFolder;
    const auto& replaced = journal.replacedBackup;
    const bool backupIsOurs = backupHoldsTheSwaps();

    if (journal.backup == ImportJournal::Backup::copied)
    {
        if (lookAt (journal.aside) == There::present && FolderMoves::get().removeFolder (journal.aside.c_str()) != 0)
            return WriteResult::failed (quotedSwapPath (journal.aside) + " could not be removed (" + swapErrorText (errno)
                                        + ")");

        if (backupIsOurs)
            if (auto removed = FolderMoves::removeTree (fileAt (backup)); ! removed)
                return removed;
    }
    else if (backupIsOurs && lookAt (backup) == There::present
             && FolderMoves::get().removeFolder (backup.c_str()) != 0)
    {
        return WriteResult::failed (quotedSwapPath (backup) + " could not be removed (" + swapErrorText (errno) + ")");
    }

    if (! replaced.empty() && lookAt (replaced) == There::present && lookAt (backup) == There::absent)
        if (auto back = moveEntry (replaced, backup); ! back)
            return back;

    // What is left of the package.
    return FolderMoves::removeTree (fileAt (journal.incoming));
}

bool DataFolderSwap::backupHoldsTheSwaps() const
{
    // One rename sets the earlier backup aside and one brings it back: while
    // it is away, the backup folder's name is the import's; before and after,
    // it is the earlier backup's.
    return journal.replacedBackup.empty() || lookAt (journal.replacedBackup) == There::present;
}

bool DataFolderSwap::asideHoldsTheSwaps() const
{
    // A copied backup puts the old entries in a folder of the import's own.
    return journal.backup == ImportJournal::Backup::copied || backupHoldsTheSwaps();
}

WriteResult DataFolderSwap::settle()
{
    return ImportJournal::remove (journal.dataFolder);
}

WriteResult DataFolderSwap::settleInto (const std::string& path)
{
    return ImportJournal::keepAs (journal.dataFolder, path);
}

DataFolderSwap::Leftovers DataFolderSwap::leftovers() const
{
    Leftovers left;

    if (lookAt (journal.incoming) == There::present)
        left.toRemove.push_back (fileAt (journal.incoming));

    if (journal.backup == ImportJournal::Backup::copied && lookAt (journal.aside) == There::present)
        left.toRemove.push_back (fileAt (journal.aside));

    if (! journal.replacedBackup.empty() && lookAt (journal.replacedBackup) == There::present)
    {
        left.keptBackup = keepIfNeeded (fileAt (journal.replacedBackup), fileAt (journal.backupFolder),
                                        fileAt (journal.content));

        if (! left.keptBackup.has_value())
            left.toRemove.push_back (fileAt (journal.replacedBackup));
    }

    return left;
}

std::optional<juce::File> DataFolderSwap::keepIfNeeded (const juce::File& replaced, const juce::File& backupFolder,
                                                        const juce::File& content)
{
    const auto path = PathBytes::of (replaced);

    if (everyFileIsElsewhere (path, {}, { PathBytes::of (backupFolder), PathBytes::of (content) }, 0))
        return std::nullopt;

    const auto kept = freeDatedName (PathBytes::of (backupFolder), "");

    if (moveEntry (path, kept))
        return fileAt (kept);

    return replaced;
}
