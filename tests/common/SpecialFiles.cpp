#include "tests/common/SpecialFiles.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

namespace
{
const char* rawPath (const juce::File& file)
{
    return file.getFullPathName().toRawUTF8();
}

bool makeNamedPipe (const juce::File& path)
{
    return ::mkfifo (rawPath (path), 0600) == 0;
}

bool makeDevice (const juce::File& path)
{
    // The same device as /dev/zero.
    if (::mknod (rawPath (path), S_IFCHR | 0600, makedev (1, 5)) == 0)
        return true;

    return path.getParentDirectory().exists() && ::symlink ("/dev/zero", rawPath (path)) == 0;
}

bool makeFolder (const juce::File& path)
{
    return path.createDirectory().wasOk() && path.getChildFile ("kept.txt").replaceWithText ("kept");
}

bool makeSocket (const juce::File& path)
{
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    const auto name = path.getFullPathName().toStdString();

    if (name.size() >= sizeof (address.sun_path))
        return false;

    std::memcpy (address.sun_path, name.c_str(), name.size() + 1);
    const int fd = ::socket (AF_UNIX, SOCK_STREAM, 0);

    if (fd < 0)
        return false;

    // The socket's node stays after the descriptor is closed.
    const bool bound = ::bind (fd, reinterpret_cast<const sockaddr*> (&address), sizeof (address)) == 0;
    ::close (fd);
    return bound;
}

bool makeLink (const juce::File& path, const juce::File& target)
{
    return ::symlink (rawPath (target), rawPath (path)) == 0;
}

using Maker = bool (*) (const juce::File&);

SpecialFiles::Case direct (const char* what, Maker maker)
{
    return { what, [maker] (const juce::File& path, const juce::File&) { return maker (path); },
             juce::String ("a ") + what + ", not a file" };
}

SpecialFiles::Case linked (const char* what, Maker maker)
{
    return { std::string ("link to a ") + what, [maker, what] (const juce::File& path, const juce::File& scratch)
             {
                 const auto target = scratch.getNonexistentChildFile (juce::String (what).replaceCharacter (' ', '-'), "");
                 return scratch.createDirectory().wasOk() && maker (target) && makeLink (path, target);
             },
             juce::String ("a ") + what + ", not a file" };
}
} // namespace

namespace SpecialFiles
{
std::vector<Case> cases()
{
    return {
        direct ("named pipe", makeNamedPipe),
        direct ("device", makeDevice),
        direct ("folder", makeFolder),
        direct ("socket", makeSocket),
        linked ("named pipe", makeNamedPipe),
        linked ("device", makeDevice),
        linked ("folder", makeFolder),
        linked ("socket", makeSocket),
        { "link to /dev/urandom", [] (const juce::File& path, const juce::File&)
          { return makeLink (path, juce::File ("/dev/urandom")); }, "a device, not a file" },
        // A regular file that claims 0 bytes and holds 8 bytes for each page
        // of the process's address space: hundreds of gigabytes. It is read in
        // records of 8 bytes only, so the byte one past a limit comes as a
        // read error rather than as a byte.
        { "link to a regular file that claims 0 bytes and never ends", [] (const juce::File& path, const juce::File&)
          { return makeLink (path, juce::File ("/proc/self/pagemap")); }, "cannot be read: Invalid argument" },
    };
}

std::string describe (const juce::File& path)
{
    struct stat info {};

    if (::lstat (rawPath (path), &info) != 0)
        return "nothing";

    // A link is described by what it finally leads to (links followed to the end).
    const bool isLink = S_ISLNK (info.st_mode);

    if (isLink && ::stat (rawPath (path), &info) != 0)
        return "link to nothing";

    std::string what;

    if (S_ISFIFO (info.st_mode))
        what = "named pipe";
    else if (S_ISCHR (info.st_mode) || S_ISBLK (info.st_mode))
        what = "device";
    else if (S_ISSOCK (info.st_mode))
        what = "socket";
    else if (S_ISDIR (info.st_mode))
        what = "folder holding "
               + std::to_string (path.getNumberOfChildFiles (juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles));
    else
        what = "file of " + std::to_string ((long long) info.st_size) + " bytes";

    return isLink ? "link to " + what : what;
}

GrowingFile::GrowingFile (const juce::File& path, std::string chunk)
    : file (path)
{
    file.replaceWithText ({});
    const int fd = ::open (rawPath (file), O_WRONLY | O_APPEND | O_CLOEXEC);

    writer = std::thread ([this, fd, chunk = std::move (chunk)]
    {
        // Paced and capped, so that a slow reader cannot fill the disk.
        constexpr std::size_t cap = 256u << 20;

        for (std::size_t written = 0; fd >= 0 && ! stop.load() && written < cap; written += chunk.size())
        {
            if (::write (fd, chunk.data(), chunk.size()) < 0)
                break;

            std::this_thread::sleep_for (std::chrono::microseconds (200));
        }

        if (fd >= 0)
            ::close (fd);
    });
}

GrowingFile::~GrowingFile()
{
    stop = true;
    writer.join();
}

bool GrowingFile::holdsMoreThan (juce::int64 bytes) const
{
    const auto deadline = std::chrono::steady_clock::now() + WaitLimits::hang();

    while (file.getSize() <= bytes)
    {
        if (std::chrono::steady_clock::now() > deadline)
            return file.getSize() > bytes;

        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }

    return true;
}

HangWatch::HangWatch (std::string what, std::chrono::milliseconds base)
    : watcher ([this, what = std::move (what), bound = WaitLimits::hang (base)]
    {
        std::unique_lock<std::mutex> lock (mutex);

        if (ended.wait_for (lock, bound, [this] { return done; }))
            return;

        std::fprintf (stderr, "%s did not return within %lld ms: a host would hang on it\n", what.c_str(),
                      (long long) bound.count());
        std::fflush (stderr);
        std::_Exit (EXIT_FAILURE);
    })
{
}

HangWatch::~HangWatch()
{
    {
        const std::lock_guard<std::mutex> lock (mutex);
        done = true;
    }

    ended.notify_all();
    watcher.join();
}
} // namespace SpecialFiles
