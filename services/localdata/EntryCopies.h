#pragma once

#include "core/settings/WriteResult.h"
#include "services/localdata/FolderListing.h"
#include "services/localdata/ImportProgress.h"

#include <juce_core/juce_core.h>

#include <optional>

#include <sys/stat.h>

// The entries an import makes in the user's data (the unpacked package, a
// copied backup, a package copied in beside the data) given the access of
// what they stand for: each entry the permission bits, owner and group of
// the one it replaces or copies (its owner keeps reading and writing it), or,
// new, no more than the data folder gives; as far as the process may set
// them (root may; a user only a group of their own), and where the group is
// not the wanted one its members get no more than everybody else, so nobody
// can read what they could not read before.
//
// Functions only; any thread but the audio thread (file I/O).
namespace EntryCopies
{
// Makes a folder of our own that nobody else may look into while it is filled.
[[nodiscard]] WriteResult makePrivateFolder (const juce::File& folder);

// Copies from into to (made when missing), each file whole (VerifiedFileWriter,
// read through BoundedFile), none synced, each with its original's access; a
// folder it makes is opened to others only once it is filled. Links, named
// pipes, devices and sockets are left out, and so are the plug-in's own
// entries at the top when from is the data's folder (top; FolderListing):
// everything else is the user's and copied. Each file copied is told to
// progress.
[[nodiscard]] WriteResult copyTree (const juce::File& from, const juce::File& to, ImportProgress* progress,
                                    const std::optional<FolderListing::DataFolderTop>& top);

// made (a folder) given the access of original's.
void giveAccessOf (const juce::File& made, const juce::File& original);

// Every entry below made (an unpacked package) given the access of the entry
// it replaces at the same place below predecessors (none: a new folder), or,
// where there is none, what the data folder (its status) allows a new one.
void giveAccessOfPredecessors (const juce::File& made, const std::optional<juce::File>& predecessors,
                               const struct stat& dataFolder);

// One sync for each file system the folders lie on: the files of an import
// are written unsynced (a sync for each of thousands took seconds) and made
// safe here, all at once, before anything relies on them.
[[nodiscard]] WriteResult syncFileSystemsOf (std::initializer_list<juce::File> folders);
} // namespace EntryCopies
