#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <string>

// A local data import cut short (a killed host, a power cut) set right at
// the next look at the data folder by any instance in any process: its
// record (ImportJournal) is found, and the swap it names is finished (the
// package was whole on the disk and the old entries were going out) or
// undone (the backup was still being copied, or the import was undoing a
// failure), before anything reads or writes the folder. DataFolder::prepare
// (at every processor's construction, and before settings are read) and
// every shared file's lock (SharedFileLock, before a write) ask for it, as
// do the local data operations before they start. The user is told what was
// done (ImportNotices): kept on file before the record goes, so that a
// process that opens no editor (a host's plug-in scanner) or ends right
// after leaves it for the next editor of any process.
//
// It holds the data folder's claim for an import (FolderClaimFile) while it
// works, with the writes of every process closed, so it never runs beside a
// live import, another recovery, a deletion or an export; it waits for
// nothing but writers at work (briefly).
//
// Also the leftovers of imports that were done (their own folders in the
// data's folder, a replaced backup whose removal was cut short, one the
// previous release left) are removed, once per process and at each import,
// except a replaced backup that holds files nothing else holds: it is kept
// under a dated name and the user told.
//
// Paths are bytes (PathBytes). Any thread but the audio thread.
namespace ImportRecovery
{
// Nothing when the folder may be used now (no import was cut short, it was
// set right now, or its record could not be used and was set aside and
// told); else why not, in words for the user: another holder of the claim
// is at work on it, or setting it right failed (told as well, and tried
// again at the next call).
[[nodiscard]] std::optional<juce::String> ifInterrupted (const std::string& dataFolder);

// The same for the caller that holds the data folder's claim for an import
// with the writes closed (an import about to start).
[[nodiscard]] std::optional<juce::String> whileClaimed (const std::string& dataFolder);

// The leftovers of imports that were done, removed (see above) when no
// record is there. removeLeftovers takes the claim without waiting (and
// does nothing when it cannot); the other is for the claim's holder.
void removeLeftovers (const std::string& dataFolder);
void removeLeftoversWhileClaimed (const std::string& dataFolder);

// The folder the data is in: dataFolder, or where it leads when it is a
// symbolic link (followed to its end). None when the links go round in a circle.
[[nodiscard]] std::optional<std::string> contentOf (const std::string& dataFolder);

// The folders an import of dataFolder uses beside it: the work folder the
// package is unpacked into, and the backup folder.
[[nodiscard]] std::string workFolderOf (const std::string& dataFolder);
[[nodiscard]] std::string backupFolderOf (const std::string& dataFolder);
} // namespace ImportRecovery
