#include "tests/common/MountedFolder.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include <sys/stat.h>
#include <unistd.h>

MountedFolder::MountedFolder (std::vector<juce::File> folders, Kind k) : kind (k), scopedOverride (*this)
{
    for (const auto& folder : folders)
        mountPoints.push_back (folder.getFullPathName());
}

bool MountedFolder::isMountPoint (const juce::String& path) const
{
    return std::find (mountPoints.begin(), mountPoints.end(), path) != mountPoints.end();
}

juce::String MountedFolder::fileSystemOf (const juce::String& path) const
{
    juce::String deepest;

    for (const auto& mountPoint : mountPoints)
        if (path.startsWith (mountPoint + "/") && mountPoint.length() > deepest.length())
            deepest = mountPoint;

    return deepest;
}

int MountedFolder::rename (const char* from, const char* to)
{
    const auto source = juce::String::fromUTF8 (from), target = juce::String::fromUTF8 (to);

    if (isMountPoint (source) || isMountPoint (target))
    {
        ++refused;
        errno = EBUSY;
        return -1;
    }

    if (fileSystemOf (source) != fileSystemOf (target))
    {
        errno = EXDEV;
        return -1;
    }

    return std::rename (from, to);
}

bool MountedFolder::onOneFileSystem (const char* folder, const char* otherFolder)
{
    // A mount point's own file system is the one mounted there.
    const auto of = [this] (const juce::String& path) { return isMountPoint (path) ? path : fileSystemOf (path); };
    return kind == Kind::bindMount || of (juce::String::fromUTF8 (folder)) == of (juce::String::fromUTF8 (otherFolder));
}

int MountedFolder::removeFolder (const char* path)
{
    if (isMountPoint (juce::String::fromUTF8 (path)))
    {
        ++refused;
        errno = EBUSY;
        return -1;
    }

    return ::rmdir (path);
}

int MountedFolder::removeFile (const char* path)
{
    return ::unlink (path);
}

int MountedFolder::makeFolder (const char* path, mode_t mode)
{
    return ::mkdir (path, mode);
}
