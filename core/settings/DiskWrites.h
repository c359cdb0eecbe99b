#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>

#include <sys/stat.h>
#include <sys/types.h>

// What the writer of the user's data (VerifiedFileWriter) and the lock of its
// shared files (SharedFileLock) ask of the disk, behind one small interface:
// storing bytes, syncing a file or a whole file system, what the system knows
// of a file they opened (its owner, type and links) and giving a new file to
// the owner of the one it replaces. The system's calls unless a test puts a
// disk of its own in place, one that fills up after so many bytes, whose
// syncs fail, or that shows a file as another user's or may not give files
// away, so that a full disk or another user's files can be tested without a
// file system or a user of the test's own.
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

    // As fstat(2) on a file or folder this process opened: 0, or -1 with errno set.
    virtual int status (int fd, struct stat& info) = 0;

    // As fchown(2): 0, or -1 with errno set (EPERM when this process may not
    // give the file to that owner or group).
    virtual int changeOwner (int fd, uid_t owner, gid_t group) = 0;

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

// The system's calls; a test's disk overrides what it fakes.
class SystemDiskWrites : public DiskWrites
{
public:
    long write (int fd, const void* data, std::size_t size) override;
    int sync (int fd) override;
    int syncFileSystem (int fd) override;
    int status (int fd, struct stat& info) override;
    int changeOwner (int fd, uid_t owner, gid_t group) override;
};
