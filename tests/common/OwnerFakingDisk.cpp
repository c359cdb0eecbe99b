#include "tests/common/OwnerFakingDisk.h"

#include <cerrno>

#include <sys/stat.h>

OwnerFakingDisk::OwnerFakingDisk (OwnerChanges mayChange) : ownerChanges (mayChange), scopedOverride (*this) {}

void OwnerFakingDisk::showAs (const std::string& path, uid_t owner, gid_t group)
{
    struct stat info;

    if (::stat (path.c_str(), &info) == 0)
        shown[{ info.st_dev, info.st_ino }] = { owner, group };
}

void OwnerFakingDisk::showEverythingElseAs (uid_t owner, gid_t group)
{
    everythingElse = std::make_pair (owner, group);
}

int OwnerFakingDisk::status (int fd, struct stat& info)
{
    if (::fstat (fd, &info) != 0)
        return -1;

    if (const auto found = shown.find ({ info.st_dev, info.st_ino }); found != shown.end())
        std::tie (info.st_uid, info.st_gid) = found->second;
    else if (everythingElse.has_value())
        std::tie (info.st_uid, info.st_gid) = *everythingElse;

    return 0;
}

int OwnerFakingDisk::changeOwner (int fd, uid_t owner, gid_t group)
{
    struct stat info;

    if (::fstat (fd, &info) != 0)
        return -1;

    changes.push_back ({ owner, group, (mode_t) (info.st_mode & 07777) });

    if (ownerChanges == OwnerChanges::refused)
    {
        errno = EPERM;
        return -1;
    }

    shown[{ info.st_dev, info.st_ino }] = { owner, group };
    return 0;
}
