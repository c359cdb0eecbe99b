#pragma once

#include "core/settings/WriteResult.h"

#include <juce_core/juce_core.h>

// A folder the local data manager no longer needs, removed off the thread
// that worked with it (each removal through FolderMoves::removeTree, which
// never follows a link).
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
// whose name says what it is, which the next start removes
// (ImportRecovery::removeLeftovers).
namespace FolderRemoval
{
// Any thread but the audio thread. The folder, already renamed to a name of
// its own that nothing else uses, is removed soon on the removal thread.
void removeLater (const juce::File& folder);

// Any thread but the audio thread and the removal thread: waits until every
// folder handed over so far is removed.
void finish();
} // namespace FolderRemoval
