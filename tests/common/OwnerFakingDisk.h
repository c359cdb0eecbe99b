#pragma once

#include "core/settings/DiskWrites.h"

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// A disk on which chosen files and folders belong to other users than they
// do, for as long as it lives (it installs itself), so that another user's
// files, or a process running as another user (root under sudo), can be
// tested without root. Giving a file to another owner is either allowed, as
// root may (recorded, and shown from then on, though the real disk does not
// change), or not permitted (EPERM), as for a user.
class OwnerFakingDisk final : public SystemDiskWrites
{
public:
    enum class OwnerChanges
    {
        allowed,
        refused
    };

    explicit OwnerFakingDisk (OwnerChanges mayChange);

    // From now on the file or folder at path (links followed) shows as owner's and group's.
    void showAs (const std::string& path, uid_t owner, gid_t group);

    // Every file and folder not shown as someone's shows as owner's and
    // group's: as the files a process running as that user makes.
    void showEverythingElseAs (uid_t owner, gid_t group);

    int status (int fd, struct stat& info) override;
    int changeOwner (int fd, uid_t owner, gid_t group) override;

    struct Change
    {
        uid_t owner;
        gid_t group;
        mode_t modeMeanwhile; // the file's permission bits when it was asked for
    };

    // Every change of owner asked for.
    std::vector<Change> changes;

private:
    using Inode = std::pair<dev_t, ino_t>;

    std::map<Inode, std::pair<uid_t, gid_t>> shown;
    std::optional<std::pair<uid_t, gid_t>> everythingElse;
    OwnerChanges ownerChanges;
    ScopedOverride scopedOverride;
};
