#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <string>

#include <sys/stat.h>
#include <sys/types.h>

// Who the files and folders of the user's data belong to, and keeping them
// so when the plug-in replaces or adds one. What the system knows of a file
// and every change of owner go through DiskWrites, which tests replace.
//
// Functions only; any thread.
namespace FileOwners
{
// What the system knows of the file or folder at path (links followed),
// looked at without opening it for reading; nothing when there is none.
[[nodiscard]] std::optional<struct stat> statusOf (const std::string& path);

// The name of a user or group ("nobody"), or its number when it has none.
[[nodiscard]] juce::String userName (uid_t user);
[[nodiscard]] juce::String groupName (gid_t group);

// For fd, a file this process has just made to replace one whose status was
// old: gives it the old file's owner and group where they differ. Nothing
// when it has them afterwards, or when whoever it could not be given to
// loses nothing by it (only the group differs and that group may do no more
// than anyone else, or the old owner is root, who may read anything). Else
// why the new file must not take the old one's place, in words for the user.
[[nodiscard]] std::optional<juce::String> keepOwnerOf (int fd, const struct stat& old);

// For fd, a file or folder this process has just made in the folder whose
// status is folder: when it belongs to root and the folder to another user (a
// host run with sudo in the user's folders), it is given to the folder's owner
// and group, so that the user's own sessions can go on replacing it. Best
// effort: nothing else changes when that fails.
void handOver (int fd, const struct stat& folder);

// Makes the folder at path and every missing one above it, as mkdir -p does
// (0777 less the umask), each new one handed over as above: 0 when it is a
// folder afterwards (links followed), else the errno of the step that failed.
[[nodiscard]] int makeFolders (const std::string& path);
} // namespace FileOwners
