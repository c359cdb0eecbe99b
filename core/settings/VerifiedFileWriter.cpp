#include "core/settings/VerifiedFileWriter.h"

#include "core/settings/BoundedFile.h"
#include "core/settings/DiskWrites.h"
#include "core/settings/FileOwners.h"
#include "core/settings/PathBytes.h"
#include "core/settings/TemporaryNames.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <optional>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
juce::String systemError (int error)
{
    return juce::String::fromUTF8 (std::strerror (error));
}

juce::String lastSystemError()
{
    return systemError (errno);
}

// The permission bits a new file takes: the old file's (so that a user's own
// choice survives the rewrite), readable and writable by its owner.
mode_t permissionsToKeep (const struct stat& old)
{
    return (mode_t) ((old.st_mode & 0777) | S_IRUSR | S_IWUSR);
}

// The file at path when it is a regular one (links followed): what the new
// file takes over from it.
std::optional<struct stat> regularFileAt (const std::string& path)
{
    auto info = FileOwners::statusOf (path);
    return info.has_value() && S_ISREG (info->st_mode) ? info : std::nullopt;
}

bool sameFile (const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// True when path still names the file open as fd (a link is never followed).
bool namesOpenFile (const std::string& path, int fd)
{
    struct stat named, open;
    return ::lstat (path.c_str(), &named) == 0 && ::fstat (fd, &open) == 0 && sameFile (named, open);
}

// Where the new bytes belong. A settings file the user keeps elsewhere behind
// a link (a synced folder) stays a link: the file it leads to is replaced, not
// the link. A link that leads nowhere is replaced as it is (and one that
// leads to anything but a regular file is refused, see notAFileAt).
juce::File fileBehindLinks (const juce::File& named)
{
    struct stat info;

    if (::lstat (named.getFullPathName().toRawUTF8(), &info) != 0 || ! S_ISLNK (info.st_mode))
        return named;

    char resolved[PATH_MAX];

    if (::realpath (named.getFullPathName().toRawUTF8(), resolved) == nullptr
        || ::stat (resolved, &info) != 0 || ! S_ISREG (info.st_mode))
        return named;

    return PathBytes::toFile (resolved).value_or (named);
}

// What stands at target (links followed) when it is neither nothing nor a
// regular file, in a few words. Such a thing is no file of the user's data to
// replace: renamed over, a device node of the system or a named pipe another
// program reads from would be gone.
std::optional<juce::String> notAFileAt (const juce::File& target)
{
    struct stat info;

    if (::stat (target.getFullPathName().toRawUTF8(), &info) != 0 || S_ISREG (info.st_mode))
        return std::nullopt;

    if (S_ISDIR (info.st_mode))
        return "a folder";

    if (S_ISFIFO (info.st_mode))
        return "a named pipe";

    if (S_ISCHR (info.st_mode) || S_ISBLK (info.st_mode))
        return "a device";

    return S_ISSOCK (info.st_mode) ? "a socket" : "something other than a file";
}

int openFolder (const std::string& folder)
{
    return ::open (folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}
} // namespace

VerifiedFileWriter::VerifiedFileWriter (const juce::File& targetFile, Sync syncMode)
    : target (fileBehindLinks (targetFile)), sync (syncMode), targetPath (PathBytes::of (target))
{
    if (target == juce::File())
    {
        problem = "no file was named";
        return;
    }

    if (const auto thing = notAFileAt (target))
    {
        problem = "\"" + PathBytes::readable (target) + "\" is " + *thing + ", not a file, and is left as it is";
        return;
    }

    const auto old = regularFileAt (targetPath);

    if (! makeTemporary (old.has_value()))
    {
        problem = "the new file could not be made (" + lastSystemError() + ")";
        return;
    }

    if (old.has_value())
    {
        if (auto refusal = FileOwners::keepOwnerOf (fd, *old))
        {
            problem = *refusal;
            removeTemporary();
            return;
        }

        // After the owner: a change of owner may clear bits, never the other way round.
        ::fchmod (fd, permissionsToKeep (*old));
    }
    else if (const auto folder = FileOwners::statusOf (PathBytes::folderOf (targetPath)))
    {
        FileOwners::handOver (fd, *folder);
    }
}

bool VerifiedFileWriter::makeTemporary (bool replacing)
{
    const auto folder = PathBytes::folderOf (targetPath);
    const auto name = PathBytes::nameOf (targetPath);
    // A name nobody else uses: made exclusively, a few tries in case one is
    // taken. Replacing a file, the new one is its maker's alone until it has
    // the old one's owner and permissions.
    for (int attempt = 0; attempt < 16; ++attempt)
    {
        temporaryPath = PathBytes::join (folder, TemporaryNames::make (name, TemporaryNames::Kind::write));
        fd = ::open (temporaryPath.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, replacing ? 0600 : 0644);

        if (fd < 0)
        {
            if (errno == EEXIST)
                continue;

            temporaryPath.clear();
            return false;
        }

        // Locked at once, and still under its name once locked: another
        // process's sweep of abandoned files may have taken it in between, and
        // then removes it (a new name is tried). A file system without locks
        // has no sweep either: the file is written unlocked there.
        const bool locked = ::flock (fd, LOCK_EX | LOCK_NB) == 0;

        if ((locked || errno != EWOULDBLOCK) && namesOpenFile (temporaryPath, fd))
            return true;

        ::close (fd);
        fd = -1;
    }

    temporaryPath.clear();
    errno = EEXIST;
    return false;
}

VerifiedFileWriter::~VerifiedFileWriter()
{
    if (! finished)
        removeTemporary();
}

void VerifiedFileWriter::fail (const juce::String& why)
{
    if (problem.isEmpty())
        problem = why;
}

int VerifiedFileWriter::removeAbandonedTemporaries (const std::string& folder)
{
    const int folderFd = openFolder (folder);

    if (folderFd < 0)
        return 0;

    // The listing gets a descriptor of its own; folderFd stays for the *at calls.
    DIR* listing = ::fdopendir (::dup (folderFd));

    if (listing == nullptr)
    {
        ::close (folderFd);
        return 0;
    }

    int removed = 0;

    while (const auto* entry = ::readdir (listing))
    {
        const std::string name (entry->d_name);

        // What an interrupted write of a settings file left, by the one rule
        // for the plug-in's own (TemporaryNames::ownEntry): the plug-ins
        // write nothing else in the data folder. Every other name is the
        // user's (".notes.txt.sml-write-<hex>.tmp" included).
        if (TemporaryNames::ownEntryIn (folder, name, PathBytes::nameOf (folder)) != TemporaryNames::Kind::write)
            continue;

        // A regular file of this user's, looked at without following a link
        // nor opening anything else (a device's open may act).
        struct stat named;

        if (::fstatat (folderFd, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0 || ! S_ISREG (named.st_mode))
            continue;

        const int fd = ::openat (folderFd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);

        if (fd < 0)
            continue;

        struct stat opened;

        // Abandoned when no write holds it: its writer's lock went with the
        // writer. The name must still lead to the file locked here.
        if (DiskWrites::get().status (fd, opened) == 0 && S_ISREG (opened.st_mode) && sameFile (named, opened)
            && opened.st_uid == ::geteuid() && ::flock (fd, LOCK_EX | LOCK_NB) == 0
            && ::fstatat (folderFd, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 && sameFile (named, opened)
            && ::unlinkat (folderFd, name.c_str(), 0) == 0)
            ++removed;

        ::close (fd);
    }

    ::closedir (listing);
    ::close (folderFd);
    return removed;
}

void VerifiedFileWriter::removeTemporary()
{
    // Removed while still locked, so no sweep takes it for abandoned.
    if (! temporaryPath.empty())
    {
        ::unlink (temporaryPath.c_str());
        temporaryPath.clear();
    }

    if (fd >= 0)
    {
        ::close (fd);
        fd = -1;
    }
}

bool VerifiedFileWriter::write (const void* data, size_t numBytes)
{
    if (problem.isNotEmpty() || finished)
        return false;

    const auto* bytes = static_cast<const char*> (data);

    // The system may store fewer bytes than asked for; the rest is asked for
    // again, and a disk that then takes none (or fails) ends the write.
    while (numBytes > 0)
    {
        const auto stored = DiskWrites::get().write (fd, bytes, numBytes);

        if (stored < 0 && errno == EINTR)
            continue;

        if (stored <= 0)
        {
            fail (stored == 0 ? juce::String ("the disk took no more bytes") : lastSystemError());
            return false;
        }

        bytes += stored;
        numBytes -= (size_t) stored;
        position += stored;
    }

    return true;
}

juce::String VerifiedFileWriter::compareWith (const void* expected) const
{
    constexpr juce::int64 chunk = 65536;
    juce::HeapBlock<char> buffer ((size_t) chunk);
    const auto* wanted = static_cast<const char*> (expected);

    for (juce::int64 offset = 0; offset < position;)
    {
        const auto length = (size_t) juce::jmin (chunk, position - offset);
        const auto got = ::pread (fd, buffer.get(), length, (off_t) offset);

        if (got < 0 && errno == EINTR)
            continue;

        if (got <= 0)
            return "it could not be read back (" + (got < 0 ? lastSystemError() : juce::String ("it ends early")) + ")";

        if (std::memcmp (buffer.get(), wanted + offset, (size_t) got) != 0)
            return "it did not read back as it was written";

        offset += got;
    }

    return {};
}

WriteResult VerifiedFileWriter::finish (const void* expected)
{
    if (finished)
        return WriteResult::failed ("it was already committed");

    finished = true;

    const auto failed = [this] (const juce::String& why)
    {
        fail (why);
        removeTemporary();
        return WriteResult::failed (problem);
    };

    if (problem.isNotEmpty())
        return failed (problem);

    if (sync == Sync::now && DiskWrites::get().sync (fd) != 0)
        return failed ("the disk could not sync it (" + lastSystemError() + ")");

    struct stat info;

    if (::fstat (fd, &info) != 0)
        return failed ("its size could not be checked (" + lastSystemError() + ")");

    if ((juce::int64) info.st_size != position)
        return failed ("the disk holds " + juce::String ((juce::int64) info.st_size) + " of its "
                       + juce::String (position) + " bytes");

    if (expected != nullptr)
        if (const auto mismatch = compareWith (expected); mismatch.isNotEmpty())
            return failed (mismatch);

    // Some file systems (network ones) report a failed write only here. A
    // second descriptor keeps the lock (it belongs to the open file, not the
    // descriptor) until the new file has its place.
    const int holder = ::dup (fd);
    const int closed = ::close (fd);
    const int closeError = errno;
    fd = holder;

    if (closed != 0)
    {
        errno = closeError;
        return failed ("the disk could not complete it (" + lastSystemError() + ")");
    }

    if (::rename (temporaryPath.c_str(), targetPath.c_str()) != 0)
        return failed ("it could not replace the old file (" + lastSystemError() + ")");

    temporaryPath.clear();

    if (fd >= 0)
    {
        ::close (fd);
        fd = -1;
    }

    // The rename itself reaches the disk with the folder. The new file is in
    // place and whole either way, so a folder that cannot be synced is no
    // failure of this write.
    if (sync == Sync::now)
    {
        if (const int folder = openFolder (PathBytes::folderOf (targetPath)); folder >= 0)
        {
            (void) DiskWrites::get().sync (folder);
            ::close (folder);
        }
    }

    return WriteResult::written();
}

WriteResult VerifiedFileWriter::commit()
{
    return finish (nullptr);
}

WriteResult VerifiedFileWriter::replaceFile (const juce::File& target, const void* data, size_t numBytes, Sync sync)
{
    VerifiedFileWriter writer (target, sync);
    (void) writer.write (data, numBytes);
    return writer.finish (data);
}

WriteResult VerifiedFileWriter::copyFile (const juce::File& source, const juce::File& target, Sync sync,
                                          std::size_t maxBytes)
{
    // The source is outside input like any file of the data folder: a named
    // pipe or device put there must not stall the copy, nor one that never ends.
    auto opened = BoundedFile::open (source, maxBytes);

    if (const auto* refusal = BoundedFile::getRefusal (opened))
        return WriteResult::failed ("\"" + source.getFullPathName() + "\" could not be read (" + refusal->reason + ")");

    auto& in = *std::get<std::unique_ptr<juce::InputStream>> (opened);
    VerifiedFileWriter writer (target, sync);
    constexpr int chunk = 65536;
    juce::HeapBlock<char> buffer ((size_t) chunk);
    int got = 0;

    // A file that grows meanwhile (a log) is taken as far as it went when its
    // end was reached; what was read is what the writer checks.
    while ((got = in.read (buffer.get(), chunk)) > 0)
        if (! writer.write (buffer.get(), (size_t) got))
            break;

    if (writer.problem.isEmpty() && got < 0)
        writer.fail ("\"" + source.getFullPathName() + "\" could not be read whole");
    else if (writer.problem.isEmpty() && in.getPosition() > (juce::int64) maxBytes)
        writer.fail ("\"" + source.getFullPathName() + "\" is larger than "
                     + juce::File::descriptionOfSizeInBytes ((juce::int64) maxBytes));

    auto result = writer.commit();

    if (result)
        target.setLastModificationTime (source.getLastModificationTime());

    return result;
}

WriteResult VerifiedFileWriter::syncFileSystemOf (const juce::File& folder)
{
    const int fd = openFolder (PathBytes::of (folder));

    if (fd < 0)
        return WriteResult::failed ("\"" + folder.getFullPathName() + "\" could not be opened to sync it ("
                                    + lastSystemError() + ")");

    const int synced = DiskWrites::get().syncFileSystem (fd);
    const auto error = errno;
    ::close (fd);

    if (synced != 0)
        return WriteResult::failed ("the disk of \"" + folder.getFullPathName() + "\" could not be synced ("
                                    + systemError (error) + ")");

    return WriteResult::written();
}
