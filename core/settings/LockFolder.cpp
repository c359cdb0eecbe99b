/*
 * Keeps small files in a hidden folder beside a given folder (see `of`), and makes, reads,
 * replaces, renames and removes them. Every call opens that folder anew through `openLockFolder`.
 * That function makes the folder when it is missing and refuses it unless this user owns it and no
 * one else may write it. All later steps work through the folder's descriptor rather than its
 * path. Files in it are opened by `openInLockFolder`, which refuses links, anything that is not a
 * regular file, foreign owners and extra hard links. `Fd` owns one descriptor and closes it when
 * it goes.
 */
#include "core/settings/LockFolder.h"

#include "core/settings/DiskWrites.h"
#include "core/settings/FileOwners.h"
#include "core/settings/PathBytes.h"

#include <cerrno>
#include <cstring>
#include <utility>

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

namespace
{
juce::String lockFolderErrorText (int error)
{
    return juce::String::fromUTF8 (std::strerror (error));
}

juce::String quotedLockFolderPath (const std::string& path)
{
    return "\"" + PathBytes::readable (path) + "\"";
}

// The lock folder, made when missing and checked: its descriptor and
// status, or why it is refused.
struct OpenedLockFolder
{
    LockFolder::Fd fd;
    struct stat info;
};

// The home folder is opened once and the lock folder is reached by name inside it, so `mkdirat`
// and `openat` act on the same folder even if a path above it is renamed meanwhile. `EEXIST` is
// accepted: a folder already there is used as it is, once the checks below pass.
std::variant<OpenedLockFolder, juce::String> openLockFolder (const std::string& folder)
{
    const auto home = PathBytes::folderOf (folder);
    const auto name = PathBytes::nameOf (folder);

    if (const int error = FileOwners::makeFolders (home); error != 0)
        return "the folder " + quotedLockFolderPath (home) + " could not be made (" + lockFolderErrorText (error) + ")";

    const LockFolder::Fd homeFd (::open (home.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    struct stat homeInfo;

    if (homeFd.get() < 0 || DiskWrites::get().status (homeFd.get(), homeInfo) != 0)
        return "the folder " + quotedLockFolderPath (home) + " could not be opened (" + lockFolderErrorText (errno) + ")";

    const bool made = ::mkdirat (homeFd.get(), name.c_str(), 0700) == 0;

    if (! made && errno != EEXIST)
        return "the lock folder " + quotedLockFolderPath (folder) + " could not be made (" + lockFolderErrorText (errno)
               + ")";

    // `O_NOFOLLOW` makes a link standing at the lock folder's name fail to open, and `O_DIRECTORY`
    // does the same for a plain file there, so neither is ever used as the folder.
    LockFolder::Fd folderFd (::openat (homeFd.get(), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));

    if (folderFd.get() < 0)
        return "the lock folder " + quotedLockFolderPath (folder) + " is no folder (" + lockFolderErrorText (errno) + ")";

    // Only a folder this call made has its mode and owner set. One found already there is only
    // checked below, never changed.
    if (made)
    {
        ::fchmod (folderFd.get(), 0700); // whatever the umask
        FileOwners::handOver (folderFd.get(), homeInfo);
    }

    struct stat info;

    if (DiskWrites::get().status (folderFd.get(), info) != 0)
        return "the lock folder " + quotedLockFolderPath (folder) + " could not be checked (" + lockFolderErrorText (errno)
               + ")";

    if (! LockFolder::isOwnedHere (info.st_uid, homeInfo))
        return "the lock folder " + quotedLockFolderPath (folder) + " belongs to " + FileOwners::userName (info.st_uid);

    // Any write bit for group or others refuses the folder: mode 0775 fails here, 0755 passes.
    if ((info.st_mode & (S_IWGRP | S_IWOTH)) != 0)
        return "the lock folder " + quotedLockFolderPath (folder) + " may be written by other users";

    return OpenedLockFolder { std::move (folderFd), info };
}

// The file named path in its lock folder opened and checked (made when make
// is set and it is missing); an empty Fd when it is missing and not made.
std::variant<LockFolder::Fd, juce::String> openInLockFolder (const std::string& path, bool make)
{
    auto folder = openLockFolder (PathBytes::folderOf (path));

    if (auto* refusal = std::get_if<juce::String> (&folder))
        return *refusal;

    const auto& lockFolder = std::get<OpenedLockFolder> (folder);
    const auto name = PathBytes::nameOf (path);

    // `O_EXCL` makes `made` true only when this call created the file. Only on `EEXIST` is the
    // name opened again as an existing file. Any other failure to create is reported with its own
    // `errno`.
    int opened = make ? ::openat (lockFolder.fd.get(), name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600)
                      : -1;
    const bool made = opened >= 0;

    // `O_NONBLOCK` keeps the open from waiting when a FIFO sits at the name. The `S_ISREG` check
    // below then refuses it.
    if (! made && (! make || errno == EEXIST))
        opened = ::openat (lockFolder.fd.get(), name.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);

    LockFolder::Fd fd (opened);

    if (fd.get() < 0)
    {
        // A missing file that was not to be made is no error: the empty `Fd` (descriptor -1) is
        // what `readFile` turns into `Absent`.
        if (! make && errno == ENOENT)
            return LockFolder::Fd();

        // With `O_NOFOLLOW`, a link as the last part of the path fails with `ELOOP`, which is
        // named as such.
        return errno == ELOOP ? "the lock file " + quotedLockFolderPath (path) + " is a link"
                              : "the lock file " + quotedLockFolderPath (path) + " could not be opened ("
                                    + lockFolderErrorText (errno) + ")";
    }

    // Ownership is handed over only for a file made just now, so an existing file is never
    // changed, only checked.
    if (made)
        FileOwners::handOver (fd.get(), lockFolder.info);

    struct stat info;

    if (DiskWrites::get().status (fd.get(), info) != 0)
        return "the lock file " + quotedLockFolderPath (path) + " could not be checked (" + lockFolderErrorText (errno)
               + ")";

    if (! S_ISREG (info.st_mode))
        return "the lock file " + quotedLockFolderPath (path) + " is no file";

    if (! LockFolder::isOwnedHere (info.st_uid, lockFolder.info))
        return "the lock file " + quotedLockFolderPath (path) + " belongs to " + FileOwners::userName (info.st_uid);

    // Another name of the same file could be anywhere, and be held by anyone.
    if (info.st_nlink != 1)
        return "the lock file " + quotedLockFolderPath (path) + " has other names besides";

    return fd;
}

// Syncs the folder itself, so that a rename or unlink in it outlasts a power cut.
WriteResult syncedFolder (int folderFd, const std::string& path)
{
    if (::fsync (folderFd) != 0)
        return WriteResult::failed ("the lock folder of " + quotedLockFolderPath (path) + " could not be synced ("
                                    + lockFolderErrorText (errno) + ")");

    return WriteResult::written();
}
} // namespace

namespace LockFolder
{
// Closes only a held descriptor, so an empty `Fd` (-1) or one given up by `release` closes
// nothing.
Fd::~Fd()
{
    if (fd >= 0)
        ::close (fd);
}

// The self check matters: without it the descriptor would be closed and then taken back as its
// own.
Fd& Fd::operator= (Fd&& other) noexcept
{
    if (this != &other)
    {
        if (fd >= 0)
            ::close (fd);

        fd = other.release();
    }

    return *this;
}

int Fd::release() noexcept
{
    return std::exchange (fd, -1);
}

// For `/a/b/Data` this gives `/a/b/.Data.locks`: a hidden sibling named after the last part of the
// folder.
std::string of (const std::string& folder)
{
    std::string name (".");
    name.append (PathBytes::nameOf (folder)).append (".locks");
    return PathBytes::join (PathBytes::folderOf (folder), name);
}

// When running as root, a file owned by the folder's owner is also accepted. For example, with
// euid 0, owner 501 passes when the folder's `st_uid` is 501.
bool isOwnedHere (uid_t owner, const struct stat& folder)
{
    const auto self = ::geteuid();
    return owner == self || (self == 0 && owner == folder.st_uid);
}

std::variant<Fd, juce::String> openFile (const std::string& path)
{
    return openInLockFolder (path, true);
}

std::variant<Fd, juce::String> openExisting (const std::string& path)
{
    return openInLockFolder (path, false);
}

// Refuses any permission bit for group or others (0640 fails, 0600 passes). It reads in 64 KiB
// chunks, retrying on `EINTR`, and fails once the bytes read exceed `maxBytes`. So a file of
// exactly `maxBytes` is read whole, and one byte more is refused.
std::variant<Absent, std::string, juce::String> readFile (const std::string& path, std::size_t maxBytes)
{
    auto opened = openInLockFolder (path, false);

    if (auto* refusal = std::get_if<juce::String> (&opened))
        return *refusal;

    const auto& fd = std::get<Fd> (opened);

    if (fd.get() < 0)
        return Absent {};

    struct stat info;

    if (DiskWrites::get().status (fd.get(), info) != 0)
        return "the file " + quotedLockFolderPath (path) + " could not be checked (" + lockFolderErrorText (errno) + ")";

    if ((info.st_mode & 077) != 0)
        return "the file " + quotedLockFolderPath (path) + " may be read or written by other users";

    std::string bytes;
    char buffer[65536];

    for (;;)
    {
        const auto got = ::read (fd.get(), buffer, sizeof (buffer));

        if (got < 0 && errno == EINTR)
            continue;

        if (got < 0)
            return "the file " + quotedLockFolderPath (path) + " cannot be read (" + lockFolderErrorText (errno) + ")";

        if (got == 0)
            return bytes;

        bytes.append (buffer, (std::size_t) got);

        if (bytes.size() > maxBytes)
            return "the file " + quotedLockFolderPath (path) + " is larger than the plug-in ever writes it";
    }
}

// The `lstat` check comes before `openLockFolder`, which would otherwise make the folder just to
// list it. Any refusal gives an empty list, so callers cannot tell "none" from "could not look".
std::vector<std::string> namesStartingWith (const std::string& folder, const std::string& prefix)
{
    std::vector<std::string> names;

    // Never made here: no folder, nothing in it.
    if (struct stat info; ::lstat (folder.c_str(), &info) != 0)
        return names;

    auto opened = openLockFolder (folder);

    if (! std::holds_alternative<OpenedLockFolder> (opened))
        return names;

    // The listing gets a descriptor of its own.
    DIR* listing = ::fdopendir (::dup (std::get<OpenedLockFolder> (opened).fd.get()));

    // `closedir` closes the descriptor `fdopendir` was given; a copy from `dup` keeps the `Fd`
    // from closing it a second time. A failed `dup` (-1) also ends up here as null.
    if (listing == nullptr)
        return names;

    while (const auto* entry = ::readdir (listing))
        if (const std::string name (entry->d_name); name.compare (0, prefix.size(), prefix) == 0)
            names.push_back (name);

    ::closedir (listing);
    return names;
}

// A single unlink decides the outcome. If two processes take the same file, only one gets `Taken`
// and the other gets `Absent`. Unlike `removeFile`, the folder is not synced afterwards.
std::variant<Taken, Absent, juce::String> takeFile (const std::string& path)
{
    auto folder = openLockFolder (PathBytes::folderOf (path));

    if (auto* refusal = std::get_if<juce::String> (&folder))
        return *refusal;

    if (::unlinkat (std::get<OpenedLockFolder> (folder).fd.get(), PathBytes::nameOf (path).c_str(), 0) == 0)
        return Taken {};

    if (errno == ENOENT)
        return Absent {};

    return lockFolderErrorText (errno);
}

// The bytes go to `<name>.new`, are synced, and are then renamed over the name. A reader therefore
// sees either the old file or the new one, each whole. A stale `.new` is removed first so that the
// `O_EXCL` create can succeed.
WriteResult replaceFile (const std::string& path, const std::string& bytes, BytesTo to)
{
    auto folder = openLockFolder (PathBytes::folderOf (path));

    if (auto* refusal = std::get_if<juce::String> (&folder))
        return WriteResult::failed (*refusal);

    const auto& lockFolder = std::get<OpenedLockFolder> (folder);
    const auto name = PathBytes::nameOf (path);
    // One writer at a time (the claim's holder): a fixed name, made anew.
    const auto fresh = name + ".new";
    // `errno` is read before `unlinkat`, which may change it, so the message gives the cause of
    // the failed step.
    const auto failed = [&] (const juce::String& what)
    {
        const auto why = lockFolderErrorText (errno);
        ::unlinkat (lockFolder.fd.get(), fresh.c_str(), 0);
        return WriteResult::failed (quotedLockFolderPath (path) + " could not be " + what + " (" + why + ")");
    };

    ::unlinkat (lockFolder.fd.get(), fresh.c_str(), 0);
    const Fd fd (::openat (lockFolder.fd.get(), fresh.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));

    if (fd.get() < 0)
        return failed ("made");

    FileOwners::handOver (fd.get(), lockFolder.info);

    for (std::size_t done = 0; done < bytes.size();)
    {
        const auto* data = bytes.data() + done;
        const auto size = bytes.size() - done;
        // Writes may be short; the loop goes on from `done`. A write that stores nothing is
        // reported as `ENOSPC`, since it sets no `errno` of its own.
        const auto stored = to == BytesTo::diskInUse ? DiskWrites::get().write (fd.get(), data, size)
                                                     : (long) ::write (fd.get(), data, size);

        if (stored < 0 && errno == EINTR)
            continue;

        if (stored <= 0)
        {
            if (stored == 0)
                errno = ENOSPC;

            return failed ("written");
        }

        done += (std::size_t) stored;
    }

    if (::fsync (fd.get()) != 0)
        return failed ("synced");

    if (::renameat (lockFolder.fd.get(), fresh.c_str(), lockFolder.fd.get(), name.c_str()) != 0)
        return failed ("put in place");

    return syncedFolder (lockFolder.fd.get(), path);
}

// A file already gone counts as removed. Either way the folder is synced.
WriteResult removeFile (const std::string& path)
{
    auto folder = openLockFolder (PathBytes::folderOf (path));

    if (auto* refusal = std::get_if<juce::String> (&folder))
        return WriteResult::failed (*refusal);

    const auto& lockFolder = std::get<OpenedLockFolder> (folder);

    if (::unlinkat (lockFolder.fd.get(), PathBytes::nameOf (path).c_str(), 0) != 0 && errno != ENOENT)
        return WriteResult::failed (quotedLockFolderPath (path) + " could not be removed (" + lockFolderErrorText (errno)
                                    + ")");

    return syncedFolder (lockFolder.fd.get(), path);
}

// `newName` is a bare name in the same lock folder. The file keeps its folder and only its name
// changes.
WriteResult renameFile (const std::string& path, const std::string& newName)
{
    auto folder = openLockFolder (PathBytes::folderOf (path));

    if (auto* refusal = std::get_if<juce::String> (&folder))
        return WriteResult::failed (*refusal);

    const auto& lockFolder = std::get<OpenedLockFolder> (folder);

    if (::renameat (lockFolder.fd.get(), PathBytes::nameOf (path).c_str(), lockFolder.fd.get(), newName.c_str()) != 0)
        return WriteResult::failed (quotedLockFolderPath (path) + " could not be set aside (" + lockFolderErrorText (errno)
                                    + ")");

    return syncedFolder (lockFolder.fd.get(), path);
}
} // namespace LockFolder
