#include "tests/common/FillingDisk.h"

#include <algorithm>
#include <cerrno>

#include <unistd.h>

FillingDisk::FillingDisk (std::int64_t bytesFreeToStart) : bytesFree (bytesFreeToStart), scopedOverride (*this) {}

long FillingDisk::write (int fd, const void* data, std::size_t size)
{
    ++writes;

    if (size > 0 && bytesFree <= 0)
    {
        errno = ENOSPC;
        return -1;
    }

    const auto allowed = (std::size_t) std::min<std::int64_t> ((std::int64_t) size, bytesFree);
    const auto stored = ::write (fd, data, allowed);

    if (stored > 0)
    {
        bytesFree -= stored;
        bytesWritten += stored;
    }

    return (long) stored;
}

int FillingDisk::countSync (int& count) const
{
    ++count;

    if (syncsFail)
    {
        errno = EIO;
        return -1;
    }

    return 0;
}

int FillingDisk::sync (int)
{
    return countSync (syncs);
}

int FillingDisk::syncFileSystem (int)
{
    return countSync (fileSystemSyncs);
}
