#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>

// What the writer of the user's data (VerifiedFileWriter) asks of the disk,
// behind one small interface: storing bytes, and syncing a file or a whole
// file system. The system's calls unless a test puts a disk of its own in
// place, one that fills up after so many bytes or whose syncs fail, so that
// a full disk can be tested without a file system of its own.
//
// Any thread; the one in use is process-wide.
class DiskWrites
{
public:
    virtual ~DiskWrites() = default;

    // As write(2): the number of bytes stored, which a nearly full disk makes
    // fewer than asked for, or -1 with errno set.
    virtual long write (int fd, const void* data, std::size_t size) = 0;

    // As fsync(2): 0, or -1 with errno set.
    virtual int sync (int fd) = 0;

    // Every buffered change of the file system that holds fd's file or
    // folder, in one go (syncfs(2)): 0, or -1 with errno set.
    virtual int syncFileSystem (int fd) = 0;

    // The disk in use: the system's unless a test installed another.
    static DiskWrites& get();

    class ScopedOverride
    {
    public:
        explicit ScopedOverride (DiskWrites& replacement);
        ~ScopedOverride();

    private:
        DiskWrites* previous;
        JUCE_DECLARE_NON_COPYABLE (ScopedOverride)
    };
};

// The system's calls.
class SystemDiskWrites final : public DiskWrites
{
public:
    long write (int fd, const void* data, std::size_t size) override;
    int sync (int fd) override;
    int syncFileSystem (int fd) override;
};
