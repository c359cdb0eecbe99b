/*
 * Routes the moves, removals and folder creation of the local data code through one replaceable
 * FolderMoves, the system's unless a ScopedOverride has installed another. move is a bare rename
 * that reports failure in the user's words; namesIn lists a folder without following links and
 * refuses names juce::String cannot keep byte for byte; removeTree descends with lstat, removes
 * children before their folder, and treats an entry already gone as removed. errno is saved
 * straight after each failing call, before any string is built.
 */
#include "core/settings/FolderMoves.h"

#include "core/settings/PathBytes.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// Null while no override is installed; atomic so that get may be called from any thread while a
// test swaps it.
std::atomic<FolderMoves*>& overridingMoves()
{
    static std::atomic<FolderMoves*> moves { nullptr };
    return moves;
}

juce::String quoted (const juce::File& file)
{
    return "\"" + PathBytes::readable (file) + "\"";
}
} // namespace

FolderMoves& FolderMoves::get()
{
    if (auto* moves = overridingMoves().load())
        return *moves;

    static SystemFolderMoves system;
    return system;
}

// The displaced pointer is kept so that nested overrides restore one another in reverse order as
// they go out of scope.
FolderMoves::ScopedOverride::ScopedOverride (FolderMoves& replacement)
    : previous (overridingMoves().exchange (&replacement))
{
}

FolderMoves::ScopedOverride::~ScopedOverride()
{
    overridingMoves().store (previous);
}

WriteResult FolderMoves::move (const juce::File& from, const juce::File& to)
{
    if (get().rename (from.getFullPathName().toRawUTF8(), to.getFullPathName().toRawUTF8()) == 0)
        return WriteResult::written();

    const auto error = errno;
    return WriteResult::failed (quoted (from) + " could not be moved to " + quoted (to) + " ("
                                + juce::String::fromUTF8 (std::strerror (error)) + ")");
}

std::variant<juce::StringArray, juce::String> FolderMoves::namesIn (const juce::File& folder)
{
    auto* opened = ::opendir (folder.getFullPathName().toRawUTF8());

    if (opened == nullptr)
    {
        const auto error = errno;
        return quoted (folder) + " cannot be read (" + juce::String::fromUTF8 (std::strerror (error)) + ")";
    }

    juce::StringArray names;
    // readdir returns null both at the end and on an error; only a zero errno beforehand tells the
    // two apart.
    errno = 0;

    std::string unnamable; // the first name juce::String cannot hold as it is

    while (const auto* entry = ::readdir (opened))
    {
        const std::string name (entry->d_name);

        if (name != "." && name != "..")
        {
            if (PathBytes::canCarry (name))
                names.add (PathBytes::asString (name));
            else if (unnamable.empty())
                unnamable = name;
        }

        // Reset after each entry, since the string work above may leave errno set and would then
        // read as a listing error.
        errno = 0;
    }

    const auto error = errno;
    ::closedir (opened);

    // Such a name would be read as another one (an overlong UTF-8 form): the
    // entry could be neither moved nor copied nor removed as itself.
    if (! unnamable.empty())
        return quoted (folder) + " holds an entry whose name the plug-in cannot keep as it is (\""
               + PathBytes::readable (unnamable) + "\")";

    if (error != 0)
        return quoted (folder) + " cannot be read whole (" + juce::String::fromUTF8 (std::strerror (error)) + ")";

    return names;
}

WriteResult FolderMoves::removeTree (const juce::File& file)
{
    const auto path = file.getFullPathName();
    const auto failed = [&file] (int error)
    {
        return WriteResult::failed (quoted (file) + " could not be removed ("
                                    + juce::String::fromUTF8 (std::strerror (error)) + ")");
    };

    struct stat info {};

    // lstat, not stat: a link is looked at as itself and never followed, so a link to a folder is
    // removed as a file below.
    if (::lstat (path.toRawUTF8(), &info) != 0)
        return errno == ENOENT ? WriteResult::written() : failed (errno);

    if (! S_ISDIR (info.st_mode))
        return get().removeFile (path.toRawUTF8()) == 0 || errno == ENOENT ? WriteResult::written() : failed (errno);

    const auto listed = namesIn (file);

    // Gone meanwhile (removed by another hand): nothing is left, as asked.
    if (const auto* problem = std::get_if<juce::String> (&listed))
        return ::lstat (path.toRawUTF8(), &info) != 0 && errno == ENOENT ? WriteResult::written()
                                                                        : WriteResult::failed (*problem);

    // Everything that can go goes; the first thing that cannot is the reason.
    auto result = WriteResult::written();

    // Every child is tried even after a failure; only the first failure is kept, e.g. with a, b
    // and c where b and c fail, b's reason is returned.
    for (const auto& name : std::get<juce::StringArray> (listed))
        if (auto removed = removeTree (PathBytes::childOf (file, name.toRawUTF8())); ! removed && result)
            result = removed;

    // rmdir fails on a folder a child could not leave, but the child's reason is already in result
    // and stays the one reported.
    if (get().removeFolder (path.toRawUTF8()) != 0 && errno != ENOENT && result)
        result = failed (errno);

    return result;
}

int SystemFolderMoves::rename (const char* from, const char* to)
{
    return std::rename (from, to);
}

int SystemFolderMoves::removeFolder (const char* path)
{
    return ::rmdir (path);
}

int SystemFolderMoves::removeFile (const char* path)
{
    return ::unlink (path);
}

int SystemFolderMoves::makeFolder (const char* path, mode_t mode)
{
    return ::mkdir (path, mode);
}

bool SystemFolderMoves::onOneFileSystem (const char* folder, const char* otherFolder)
{
    struct stat a {}, b {};
    // stat follows links, so each folder is compared by the device of what it finally names.
    return ::stat (folder, &a) == 0 && ::stat (otherFolder, &b) == 0 && a.st_dev == b.st_dev;
}
