#include "services/localdata/FolderMoves.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
std::atomic<FolderMoves*>& overridingMoves()
{
    static std::atomic<FolderMoves*> moves { nullptr };
    return moves;
}

juce::String quoted (const juce::File& file)
{
    return "\"" + file.getFullPathName() + "\"";
}
} // namespace

FolderMoves& FolderMoves::get()
{
    if (auto* moves = overridingMoves().load())
        return *moves;

    static SystemFolderMoves system;
    return system;
}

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
    errno = 0;

    while (const auto* entry = ::readdir (opened))
    {
        const auto name = juce::String::fromUTF8 (entry->d_name);

        if (name != "." && name != "..")
            names.add (name);

        errno = 0;
    }

    const auto error = errno;
    ::closedir (opened);

    if (error != 0)
        return quoted (folder) + " cannot be read whole (" + juce::String::fromUTF8 (std::strerror (error)) + ")";

    return names;
}

int SystemFolderMoves::rename (const char* from, const char* to)
{
    return std::rename (from, to);
}

int SystemFolderMoves::removeFolder (const char* path)
{
    return ::rmdir (path);
}

bool SystemFolderMoves::onOneFileSystem (const char* folder, const char* otherFolder)
{
    struct stat a {}, b {};
    return ::stat (folder, &a) == 0 && ::stat (otherFolder, &b) == 0 && a.st_dev == b.st_dev;
}
