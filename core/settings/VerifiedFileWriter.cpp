#include "core/settings/VerifiedFileWriter.h"

#include "core/settings/BoundedFile.h"
#include "core/settings/DiskWrites.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <optional>

#include <fcntl.h>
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
std::optional<mode_t> permissionsToKeep (const juce::File& target)
{
    struct stat info;

    if (::stat (target.getFullPathName().toRawUTF8(), &info) != 0 || ! S_ISREG (info.st_mode))
        return std::nullopt;

    return (mode_t) ((info.st_mode & 0777) | S_IRUSR | S_IWUSR);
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

    return juce::File (juce::String::fromUTF8 (resolved));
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

int openFolder (const juce::File& folder)
{
    return ::open (folder.getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}
} // namespace

VerifiedFileWriter::VerifiedFileWriter (const juce::File& targetFile, Sync syncMode)
    : target (fileBehindLinks (targetFile)), sync (syncMode)
{
    if (target == juce::File())
    {
        problem = "no file was named";
        return;
    }

    if (const auto thing = notAFileAt (target))
    {
        problem = "\"" + target.getFullPathName() + "\" is " + *thing + ", not a file, and is left as it is";
        return;
    }

    const auto keep = permissionsToKeep (target);
    juce::Random random;

    // A name nobody else uses: made exclusively, a few tries in case one is taken.
    for (int attempt = 0; attempt < 16 && fd < 0; ++attempt)
    {
        temporary = target.getSiblingFile ("." + target.getFileName() + "."
                                           + juce::String::toHexString (random.nextInt64()) + ".tmp");
        fd = ::open (temporary.getFullPathName().toRawUTF8(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0644);

        if (fd < 0 && errno != EEXIST)
            break;
    }

    if (fd < 0)
    {
        problem = "the new file could not be made (" + lastSystemError() + ")";
        temporary = juce::File();
        return;
    }

    if (keep.has_value())
        ::fchmod (fd, *keep);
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

bool VerifiedFileWriter::isTemporaryName (const juce::String& fileName)
{
    if (! fileName.startsWithChar ('.') || ! fileName.endsWith (".tmp"))
        return false;

    const auto stem = fileName.dropLastCharacters (4);
    const auto dot = stem.lastIndexOfChar ('.');

    // "." + a name of at least one character + "." + 1 to 16 hex digits.
    if (dot < 2)
        return false;

    const auto hex = stem.substring (dot + 1);
    return hex.isNotEmpty() && hex.length() <= 16 && hex.containsOnly ("0123456789abcdef");
}

void VerifiedFileWriter::removeTemporary()
{
    if (fd >= 0)
    {
        ::close (fd);
        fd = -1;
    }

    if (temporary != juce::File())
    {
        ::unlink (temporary.getFullPathName().toRawUTF8());
        temporary = juce::File();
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

    // Some file systems (network ones) report a failed write only here.
    const int closed = ::close (fd);
    fd = -1;

    if (closed != 0)
        return failed ("the disk could not complete it (" + lastSystemError() + ")");

    if (::rename (temporary.getFullPathName().toRawUTF8(), target.getFullPathName().toRawUTF8()) != 0)
        return failed ("it could not replace the old file (" + lastSystemError() + ")");

    temporary = juce::File();

    // The rename itself reaches the disk with the folder. The new file is in
    // place and whole either way, so a folder that cannot be synced is no
    // failure of this write.
    if (sync == Sync::now)
    {
        if (const int folder = openFolder (target.getParentDirectory()); folder >= 0)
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
    const int fd = openFolder (folder);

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
