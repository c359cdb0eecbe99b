#include "services/localdata/EntryCopies.h"

#include "core/settings/FolderMoves.h"
#include "core/settings/PathBytes.h"
#include "core/settings/VerifiedFileWriter.h"
#include "services/localdata/FolderListing.h"

#include <cerrno>
#include <cstring>
#include <set>
#include <variant>

#include <sys/stat.h>
#include <unistd.h>

namespace
{
// The most read of one file copied: far past anything the plug-ins keep, so
// only a file that never ends reaches it.
constexpr std::size_t copiedFileLimit = std::size_t (1) << 30;

juce::String copyQuotedPath (const juce::File& file)
{
    return "\"" + PathBytes::readable (file) + "\"";
}

juce::File copyEntryIn (const juce::File& folder, const juce::String& name)
{
    return PathBytes::childOf (folder, name.toRawUTF8());
}

juce::String copyErrorText (int error)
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
} // namespace

namespace EntryCopies
{
WriteResult makePrivateFolder (const juce::File& folder)
{
    if (::mkdir (folder.getFullPathName().toRawUTF8(), 0700) == 0)
        return WriteResult::written();

    const auto error = errno;
    return WriteResult::failed (copyQuotedPath (folder) + " could not be made (" + copyErrorText (error) + ")");
}


WriteResult copyTree (const juce::File& from, const juce::File& to, ImportProgress* progress,
                      const std::optional<FolderListing::DataFolderTop>& top)
{
    const auto listed = FolderListing::childrenOf (from, top);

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
        const auto file = copyEntryIn (from, name);
        const auto copy = copyEntryIn (to, name);

        if (auto copied = VerifiedFileWriter::copyFile (file, copy, VerifiedFileWriter::Sync::later, copiedFileLimit); ! copied)
            return WriteResult::failed (copyQuotedPath (copy) + " could not be written (" + copied.getProblem() + ")");

        if (const auto source = statOf (file))
            giveAccess (copy, accessLike (*source));

        if (progress != nullptr)
            progress->fileWritten();
    }

    // Nothing below the data's top is the plug-in's own.
    for (const auto& name : children.folders)
        if (auto copied = copyTree (copyEntryIn (from, name), copyEntryIn (to, name), progress, std::nullopt); ! copied)
            return copied;

    // Opened to others (as far as the original is) only once it is filled.
    if (const auto source = statOf (from); made && source.has_value())
        giveAccess (to, accessLike (*source));

    return WriteResult::written();
}

void giveAccessOf (const juce::File& made, const juce::File& original)
{
    if (const auto info = statOf (original))
        giveAccess (made, accessLike (*info));
}

void giveAccessOfPredecessors (const juce::File& made, const std::optional<juce::File>& predecessors,
                               const struct stat& dataFolder)
{
    const auto listed = FolderMoves::namesIn (made);
    const auto* names = std::get_if<juce::StringArray> (&listed);

    if (names == nullptr)
        return;

    for (const auto& name : *names)
    {
        const auto entry = copyEntryIn (made, name);
        const auto info = statOf (entry);

        if (! info.has_value() || S_ISLNK (info->st_mode))
            continue;

        const bool folder = S_ISDIR (info->st_mode);
        const auto predecessor = predecessors.has_value() ? std::optional (copyEntryIn (*predecessors, name))
                                                          : std::nullopt;
        // Of the same kind, and no link (whose target is none of this folder's).
        const auto old = predecessor.has_value() ? statOf (*predecessor) : std::nullopt;
        const bool replaces = old.has_value() && (folder ? S_ISDIR (old->st_mode) : S_ISREG (old->st_mode));

        if (folder)
            giveAccessOfPredecessors (entry, replaces ? predecessor : std::nullopt, dataFolder);

        giveAccess (entry, replaces ? accessLike (*old) : accessWithin (*info, dataFolder));
    }
}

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
} // namespace EntryCopies
