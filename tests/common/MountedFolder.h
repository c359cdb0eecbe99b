#pragma once

#include "core/settings/FolderMoves.h"

#include <vector>

// Folders that behave as mount points (a tmpfs, an encrypted folder, a bind
// mount) for as long as this lives (it installs itself), as no test can
// mount: such a folder itself cannot be renamed or removed ("Device or
// resource busy"), and nothing is renamed from one file system to another
// ("Invalid cross-device link"), while what lies inside each is renamed and
// removed as usual. Files are made, written and removed as on the real disk.
class MountedFolder final : public FolderMoves
{
public:
    enum class Kind
    {
        ownFileSystem, // a tmpfs or an encrypted folder: a device of its own
        bindMount      // a folder of the same disk mounted there: the same device, and still an edge
    };

    explicit MountedFolder (std::vector<juce::File> mountPoints, Kind kind = Kind::ownFileSystem);

    int rename (const char* from, const char* to) override;
    int removeFolder (const char* path) override;
    int removeFile (const char* path) override;
    int makeFolder (const char* path, mode_t mode) override;
    bool onOneFileSystem (const char* folder, const char* otherFolder) override;

    // How often a mount point was asked to move or go: refused each time.
    int refused = 0;

private:
    bool isMountPoint (const juce::String& path) const;
    // The mount point whose file system holds path (empty: the disk's own).
    juce::String fileSystemOf (const juce::String& path) const;

    std::vector<juce::String> mountPoints;
    Kind kind;
    ScopedOverride scopedOverride;
};
