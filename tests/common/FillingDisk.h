#pragma once

#include "core/settings/DiskWrites.h"

#include <cstdint>

// A disk with so many bytes free, for as long as it lives (it installs
// itself): writes take what is left and then fail with "No space left on
// device", as a full or nearly full disk does, so no file system of the
// test's own is needed. Syncs are counted (and skipped: the tests need no
// durability), and fail on request.
class FillingDisk final : public SystemDiskWrites
{
public:
    explicit FillingDisk (std::int64_t bytesFreeToStart = unlimited);

    long write (int fd, const void* data, std::size_t size) override;
    int sync (int fd) override;
    int syncFileSystem (int fd) override;

    static constexpr std::int64_t unlimited = INT64_MAX;

    std::int64_t bytesFree;
    std::int64_t bytesWritten = 0;
    int writes = 0, syncs = 0, fileSystemSyncs = 0;
    // Syncs fail with an input/output error, as a failing disk's do.
    bool syncsFail = false;

private:
    // Counts a sync in count; fails it when syncs fail.
    int countSync (int& count) const;

    ScopedOverride scopedOverride;
};
