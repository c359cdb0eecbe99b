#pragma once

#include "core/settings/UserNotices.h"

#include <juce_core/juce_core.h>

#include <optional>
#include <string>

// What the user is told about a local data import that they did not see end
// (the program ended in the middle of it) and about a backup the plug-in
// kept rather than remove: posted as UserNotices, which the next editor
// shows. What was done to the data is kept on file as well
// (ImportNoticeFile, in the lock folder), so that it is told however the
// process that did it ended: by its own editor, or by the next editor of any
// process (postRecorded), once; whichever tells it removes the file. Each is
// something done: the same words again (a second import set right) are told
// again.
//
// Folders are their paths' bytes (PathBytes). Any thread.
namespace ImportNotices
{
// What a recovery did, to be told once its record goes: the notice, kept on
// file (notice.recordedIn) when it could be written. When the disk has no
// room for it, keepRecordAt names where the recovery keeps its record
// instead (DataFolderSwap::settleInto), which tells the same: the notice is
// kept there.
struct Recovered
{
    UserNotices::Notice notice;
    std::optional<std::string> keepRecordAt;
};

// The interrupted import was finished: the data folder holds the package,
// the previous data is in backupFolder. Kept on file, not posted yet: a
// recovery makes it before its record goes, then posts it (UserNotices::post)
// or, when the record stays after all, withdraws it.
[[nodiscard]] Recovered finished (const std::string& dataFolder, const std::string& backupFolder);

// The interrupted import was undone: the data folder holds what it held
// before. Kept on file and not posted yet, as finished.
[[nodiscard]] Recovered undone (const std::string& dataFolder);

// A notice made above that is not to be told after all: the file written
// for it removed (a record to be kept in its stead stays the record).
void withdraw (const Recovered& recovered);

// It could be neither (why): where the user's files are, and that nothing
// was removed. Told by this process only: every look at the folder finds
// the record again and tells it anew.
void notSetRight (const std::string& dataFolder, const juce::String& why, const juce::StringArray& places);
// It was set right since: the notice above is over.
void setRight (const std::string& dataFolder);

// The record of the interrupted import could not be used (why) and is kept as
// copy; the folders were left as they are. Kept on file and posted.
void recordSetAside (const std::string& dataFolder, const juce::String& why, const std::string& copy);

// A backup an import replaced held files that nothing else holds: kept as
// folder. Kept on file and posted.
void backupKept (const std::string& dataFolder, const std::string& folder);

// Every notice kept on file for dataFolder that no editor has told yet,
// posted for this process's editors (a damaged file is kept aside and told
// as such; one that cannot be kept aside is told once in this process). A
// file this process told and could not remove is not posted again here
// (UserNotices::toldButKept). The message thread of an editor that opens.
void postRecorded (const std::string& dataFolder);
} // namespace ImportNotices
