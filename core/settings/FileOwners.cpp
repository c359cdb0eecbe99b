#include "core/settings/FileOwners.h"

#include "core/settings/DiskWrites.h"
#include "core/settings/PathBytes.h"

#include <cerrno>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <unistd.h>

namespace
{
juce::String ownerErrorText (int error)
{
    return juce::String::fromUTF8 (std::strerror (error));
}
} // namespace

namespace FileOwners
{
std::optional<struct stat> statusOf (const std::string& path)
{
    // O_PATH: a file this user may not read (another's, 0600) is looked at all the same.
    const int fd = ::open (path.c_str(), O_PATH | O_CLOEXEC);

    if (fd < 0)
        return std::nullopt;

    struct stat info;
    const bool known = DiskWrites::get().status (fd, info) == 0;
    ::close (fd);
    return known ? std::optional<struct stat> (info) : std::nullopt;
}

juce::String userName (uid_t user)
{
    std::vector<char> buffer (16384);
    struct passwd entry;
    struct passwd* found = nullptr;

    if (::getpwuid_r (user, &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr)
        return juce::String::fromUTF8 (found->pw_name);

    return juce::String ((juce::int64) user);
}

juce::String groupName (gid_t group)
{
    std::vector<char> buffer (16384);
    struct group entry;
    struct group* found = nullptr;

    if (::getgrgid_r (group, &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr)
        return juce::String::fromUTF8 (found->gr_name);

    return juce::String ((juce::int64) group);
}

std::optional<juce::String> keepOwnerOf (int fd, const struct stat& old)
{
    auto& disk = DiskWrites::get();
    struct stat made;

    if (disk.status (fd, made) != 0)
        return "the new file's owner could not be checked (" + ownerErrorText (errno) + ")";

    if (made.st_uid == old.st_uid && made.st_gid == old.st_gid)
        return std::nullopt;

    // As root this always works (a host run with sudo keeps the user's files
    // the user's); a user may only pick among their own groups.
    if (disk.changeOwner (fd, old.st_uid, old.st_gid) == 0)
        return std::nullopt;

    const auto why = ownerErrorText (errno);

    if (made.st_uid != old.st_uid && old.st_uid != 0)
        return "it belongs to " + userName (old.st_uid) + ", and the new file could not be given to them (" + why
               + "): it would have shut them out, so the file was left as it is";

    const auto groupBits = (old.st_mode >> 3) & 07;
    const auto othersBits = old.st_mode & 07;

    // The new file keeps the old one's permission bits: with a group of its
    // own, that group would gain what the old one loses.
    if (made.st_gid != old.st_gid && (groupBits & ~othersBits) != 0)
        return "its group " + groupName (old.st_gid) + " may use it, and the new file could not be given to that group ("
               + why + "): the group would have lost it, so the file was left as it is";

    return std::nullopt;
}

void handOver (int fd, const struct stat& folder)
{
    auto& disk = DiskWrites::get();
    struct stat made;

    if (disk.status (fd, made) != 0 || made.st_uid != 0 || folder.st_uid == 0)
        return;

    (void) disk.changeOwner (fd, folder.st_uid, folder.st_gid);
}

int makeFolders (const std::string& path)
{
    struct stat info;

    if (::stat (path.c_str(), &info) == 0)
        return S_ISDIR (info.st_mode) ? 0 : ENOTDIR;

    if (errno != ENOENT)
        return errno;

    const auto parent = PathBytes::folderOf (path);

    if (parent != path && parent != "/" && parent != ".")
        if (const int error = makeFolders (parent); error != 0)
            return error;

    if (::mkdir (path.c_str(), 0777) != 0)
    {
        // Another process may have made it meanwhile.
        const int error = errno;
        return ::stat (path.c_str(), &info) == 0 && S_ISDIR (info.st_mode) ? 0 : error;
    }

    const auto parentStatus = statusOf (parent);
    const int fd = ::open (path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);

    if (fd >= 0)
    {
        if (parentStatus.has_value())
            handOver (fd, *parentStatus);

        ::close (fd);
    }

    return 0;
}
} // namespace FileOwners
