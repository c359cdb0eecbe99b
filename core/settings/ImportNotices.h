#pragma once

#include <juce_core/juce_core.h>

// What the user is told about a local data import that they did not see end
// (the program ended in the middle of it) and about a backup the plug-in
// kept rather than remove: posted as UserNotices, which the next editor
// shows. Any thread.
namespace ImportNotices
{
// The interrupted import was finished: the data folder holds the package,
// the previous data is in backupFolder.
void finished (const juce::File& dataFolder, const juce::File& backupFolder);

// The interrupted import was undone: the data folder holds what it held before.
void undone (const juce::File& dataFolder);

// It could be neither (why): where the user's files are, and that nothing was removed.
void notSetRight (const juce::File& dataFolder, const juce::String& why, const juce::StringArray& places);
// It was set right since: the notice above is over.
void setRight (const juce::File& dataFolder);

// The record of the interrupted import could not be used (why) and is kept as
// copy; the folders were left as they are.
void recordSetAside (const juce::File& dataFolder, const juce::String& why, const juce::String& copy);

// A backup an import replaced held files that nothing else holds: kept as folder.
void backupKept (const juce::File& folder);
} // namespace ImportNotices
