#pragma once

#include <juce_core/juce_core.h>

// What the user is told about the settings files of the data folder (the
// product's config file, which holds the user presets too, and
// "global.conf"): posted as UserNotices, keyed by the file, so that each
// problem is told once until it is over. Any thread.
namespace SettingsFileNotices
{
// The file is there but cannot be read (why): its settings, and presets, are not in use.
void cannotRead (const juce::File& file, const juce::String& why);
// The file was read.
void readFine (const juce::File& file);

// The file could not be read (why) and is kept as copy; a fresh one was started.
void setAside (const juce::File& file, const juce::File& copy, const juce::String& why);

// Settings could not be written into the file (why); they stay in use in memory.
void notSaved (const juce::File& file, const juce::String& why);
// A change was turned away (why): the file would hold what the plug-in cannot read back.
void refused (const juce::File& file, const juce::String& why);
// The file was written: whatever could not be saved before is now.
void savedFine (const juce::File& file);

// The data folder cannot be used at all (why): nothing is read from it or
// saved to it. Told instead of every file's own notice.
void folderUnusable (const juce::File& folder, const juce::String& why);
} // namespace SettingsFileNotices
