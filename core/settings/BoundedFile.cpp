#include "core/settings/BoundedFile.h"

#include "core/settings/BoundedXml.h"

#include <limits>
#include <optional>
#include <utility>

#if ! JUCE_WINDOWS
 #include <cerrno>
 #include <cstring>
 #include <fcntl.h>
 #include <sys/stat.h>
 #include <unistd.h>
#endif

namespace
{
using FileRefusal = BoundedFile::Refusal;
using RefusalKind = BoundedFile::Refusal::Kind;

FileRefusal tooLargeFor (std::size_t maxBytes)
{
    return { RefusalKind::tooLarge, "larger than " + BoundedXml::describeSize (maxBytes) };
}

// The most the limit may be and still leave room for the one byte past it.
juce::int64 readLimit (std::size_t maxBytes)
{
    return (juce::int64) juce::jmin (maxBytes, (std::size_t) std::numeric_limits<juce::int64>::max() - 1);
}

#if ! JUCE_WINDOWS
FileRefusal refusalForError (int error)
{
    switch (error)
    {
        case ENOENT:
        case ENOTDIR: return { RefusalKind::missing, "no such file" };
        case EISDIR:  return { RefusalKind::folder, "a folder, not a file" };
        // What opening a socket gives.
        case ENXIO:   return { RefusalKind::notAFile, "a socket, not a file" };
        default:      break;
    }

    return { RefusalKind::unreadable, "cannot be read: " + juce::String (std::strerror (error)) };
}

std::optional<FileRefusal> refusalForType (mode_t mode)
{
    if (S_ISREG (mode))
        return std::nullopt;

    if (S_ISDIR (mode))
        return FileRefusal { RefusalKind::folder, "a folder, not a file" };

    if (S_ISFIFO (mode))
        return FileRefusal { RefusalKind::notAFile, "a named pipe, not a file" };

    if (S_ISCHR (mode) || S_ISBLK (mode))
        return FileRefusal { RefusalKind::notAFile, "a device, not a file" };

    if (S_ISSOCK (mode))
        return FileRefusal { RefusalKind::notAFile, "a socket, not a file" };

    return FileRefusal { RefusalKind::notAFile, "not a regular file" };
}

// An open descriptor of a regular file, closed with it.
class RegularFile
{
public:
    explicit RegularFile (int descriptor) noexcept : fd (descriptor) {}
    RegularFile (RegularFile&& other) noexcept : fd (std::exchange (other.fd, -1)), size (other.size) {}
    RegularFile& operator= (RegularFile&&) = delete;
    ~RegularFile()
    {
        if (fd >= 0)
            ::close (fd);
    }

    // The size the file claimed when it was opened.
    juce::int64 getSize() const noexcept { return size; }
    void setSize (juce::int64 claimed) noexcept { size = claimed; }

    // Up to count bytes at offset (0 at the end of the file), or the error.
    std::variant<std::size_t, int> readAt (void* dest, std::size_t count, juce::int64 offset) const noexcept
    {
        for (;;)
        {
            const auto got = ::pread (fd, dest, count, (off_t) offset);

            if (got >= 0)
                return (std::size_t) got;

            if (errno != EINTR)
                return errno;
        }
    }

private:
    int fd;
    juce::int64 size = 0;
};

std::variant<RegularFile, FileRefusal> openRegularFile (const juce::File& file, std::size_t maxBytes)
{
    const auto path = file.getFullPathName();

    if (path.isEmpty())
        return FileRefusal { RefusalKind::missing, "no such file" };

    // The path is looked at first so that nothing but a regular file is ever
    // opened (opening a device can do something of its own), and what was
    // opened is looked at again, since the path may lead elsewhere by then.
    struct stat info {};

    if (::stat (path.toRawUTF8(), &info) != 0)
        return refusalForError (errno);

    if (auto refusal = refusalForType (info.st_mode))
        return *refusal;

    int fd = -1;

    do
        fd = ::open (path.toRawUTF8(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);

    if (fd < 0)
        return refusalForError (errno);

    RegularFile opened (fd);

    if (::fstat (fd, &info) != 0)
        return refusalForError (errno);

    if (auto refusal = refusalForType (info.st_mode))
        return *refusal;

    if (info.st_size < 0 || (juce::uint64) info.st_size > (juce::uint64) readLimit (maxBytes))
        return tooLargeFor (maxBytes);

    opened.setSize ((juce::int64) info.st_size);
    return opened;
}

// Reads from the descriptor at its own position; see BoundedFile::open.
class RegularFileStream final : public juce::InputStream
{
public:
    RegularFileStream (RegularFile openedFile, juce::int64 limit) : file (std::move (openedFile)), maxBytes (limit) {}

    juce::int64 getTotalLength() override { return file.getSize(); }

    // Known once a read found the end, not from the size: the file may have
    // grown or shrunk since it was opened (a reader that asks until this
    // says so reads once more and stops).
    bool isExhausted() override { return ended || position > maxBytes; }

    int read (void* dest, int count) override
    {
        if (ended || count <= 0 || position > maxBytes)
            return 0;

        const auto wanted = (std::size_t) juce::jmin ((juce::int64) count, maxBytes + 1 - position);
        const auto got = file.readAt (dest, wanted, position);
        const auto* bytes = std::get_if<std::size_t> (&got);
        ended = bytes == nullptr || *bytes == 0;

        if (ended)
            return bytes == nullptr ? -1 : 0;

        position += (juce::int64) *bytes;
        return (int) *bytes;
    }

    juce::int64 getPosition() override { return position; }

    bool setPosition (juce::int64 newPosition) override
    {
        position = juce::jmax ((juce::int64) 0, newPosition);
        ended = false;
        return true;
    }

private:
    RegularFile file;
    const juce::int64 maxBytes;
    juce::int64 position = 0;
    bool ended = false;
};
#endif
} // namespace

namespace BoundedFile
{
#if ! JUCE_WINDOWS
Stream open (const juce::File& file, std::size_t maxBytes)
{
    auto opened = openRegularFile (file, maxBytes);

    if (auto* refusal = std::get_if<Refusal> (&opened))
        return *refusal;

    return std::make_unique<RegularFileStream> (std::move (std::get<RegularFile> (opened)), readLimit (maxBytes));
}

Bytes read (const juce::File& file, std::size_t maxBytes)
{
    auto opened = openRegularFile (file, maxBytes);

    if (auto* refusal = std::get_if<Refusal> (&opened))
        return *refusal;

    const auto& regular = std::get<RegularFile> (opened);
    const auto limit = readLimit (maxBytes);
    juce::MemoryBlock bytes;
    juce::int64 total = 0;

    for (;;)
    {
        // Room for what the file claims and the one byte that would be too
        // many, in steps of at least 64 KB (some system files are read in
        // whole records only).
        if ((juce::int64) bytes.getSize() == total)
            bytes.setSize ((std::size_t) juce::jmin (limit + 1, juce::jmax (regular.getSize() + 1, total * 2, total + 65536)));

        const auto room = bytes.getSize() - (std::size_t) total;
        const auto got = regular.readAt (static_cast<char*> (bytes.getData()) + total, room, total);

        if (const auto* error = std::get_if<int> (&got))
            return refusalForError (*error);

        if (std::get<std::size_t> (got) == 0)
            break;

        total += (juce::int64) std::get<std::size_t> (got);

        if (total > limit)
            return tooLargeFor (maxBytes);
    }

    bytes.setSize ((std::size_t) total);
    return bytes;
}
#else
// No named pipes or devices among the files of a folder here; the limits hold all the same.
Stream open (const juce::File& file, std::size_t maxBytes)
{
    if (file.isDirectory())
        return Refusal { RefusalKind::folder, "a folder, not a file" };

    if (! file.existsAsFile())
        return Refusal { RefusalKind::missing, "no such file" };

    if ((juce::uint64) juce::jmax ((juce::int64) 0, file.getSize()) > (juce::uint64) readLimit (maxBytes))
        return tooLargeFor (maxBytes);

    auto stream = std::make_unique<juce::FileInputStream> (file);

    if (stream->failedToOpen())
        return Refusal { RefusalKind::unreadable, "cannot be read: " + stream->getStatus().getErrorMessage() };

    return stream;
}

Bytes read (const juce::File& file, std::size_t maxBytes)
{
    auto opened = open (file, maxBytes);

    if (auto* refusal = std::get_if<Refusal> (&opened))
        return *refusal;

    juce::MemoryBlock bytes;
    std::get<std::unique_ptr<juce::InputStream>> (opened)->readIntoMemoryBlock (bytes, (ssize_t) readLimit (maxBytes) + 1);

    if ((juce::int64) bytes.getSize() > readLimit (maxBytes))
        return tooLargeFor (maxBytes);

    return bytes;
}
#endif
} // namespace BoundedFile
