#include "core/settings/DiskWrites.h"

#include <atomic>

#include <unistd.h>

namespace
{
std::atomic<DiskWrites*>& overridingDisk()
{
    static std::atomic<DiskWrites*> disk { nullptr };
    return disk;
}
} // namespace

DiskWrites& DiskWrites::get()
{
    if (auto* disk = overridingDisk().load())
        return *disk;

    static SystemDiskWrites system;
    return system;
}

DiskWrites::ScopedOverride::ScopedOverride (DiskWrites& replacement)
    : previous (overridingDisk().exchange (&replacement))
{
}

DiskWrites::ScopedOverride::~ScopedOverride()
{
    overridingDisk().store (previous);
}

long SystemDiskWrites::write (int fd, const void* data, std::size_t size)
{
    return (long) ::write (fd, data, size);
}

int SystemDiskWrites::sync (int fd)
{
    return ::fsync (fd);
}

int SystemDiskWrites::syncFileSystem (int fd)
{
   #if JUCE_LINUX
    return ::syncfs (fd);
   #else
    // No call for one file system: the file's own sync, and everything else.
    ::sync();
    return ::fsync (fd);
   #endif
}

int SystemDiskWrites::status (int fd, struct stat& info)
{
    return ::fstat (fd, &info);
}

int SystemDiskWrites::changeOwner (int fd, uid_t owner, gid_t group)
{
    return ::fchown (fd, owner, group);
}
