#pragma once

#include "core/settings/WriteResult.h"

#include <juce_core/juce_core.h>

// The one way the local data manager removes what it no longer needs: a file,
// or a folder with everything in it, never following a link (a link is
// removed as a link). juce::File::deleteRecursively takes a socket for a
// folder and cannot remove it, which failed a whole import or deletion.
//
// A replaced import backup of thousands of files keeps the disk busy for
// about a second while it is unlinked; the message thread need not wait for
// that once nothing refers to the folder any more. Such a folder (and the
// previous entries an import into a mount point put aside inside it, of
// which the backup holds a copy) is handed to removeLater and removed on a
// thread of its own ("Folder removal"). The last
// processor of the process waits for that thread (through
// LastInstanceRelease), so no removal is still running when the plug-in's
// code is unloaded; a removal cut short by the process ending leaves a folder
// that the next import hands over again.
namespace FolderRemoval
{
// Any thread but the audio thread (file I/O). Written when nothing is left
// at that path (also when nothing was there); otherwise as much as could go
// is gone, and the first thing that could not be removed is named with the
// system's words. Folders are removed through FolderMoves.
[[nodiscard]] WriteResult removeNow (const juce::File& fileOrFolder);

// Any thread but the audio thread. The folder, already renamed to a name of
// its own that nothing else uses, is removed soon on the removal thread.
void removeLater (const juce::File& folder);

// Any thread but the audio thread and the removal thread: waits until every
// folder handed over so far is removed.
void finish();
} // namespace FolderRemoval
