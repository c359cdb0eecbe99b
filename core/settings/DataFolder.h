#pragma once

#include <juce_core/juce_core.h>

// The per-user folder "Sable Moor Labs" that every instance and every
// deliverable of the plug-in shares for its settings and presets. On Linux it
// lives in $XDG_CONFIG_HOME when that is an absolute path, else in ~/.config.
// The location is worked out anew on every call, so a change of the
// environment (as the tests make) takes effect at once.
class DataFolder
{
public:
    static juce::File getFolder();

    // The folder's path, followed by the separator and name when name is not empty.
    static juce::String getPath (const juce::String& name = {});

    static juce::File getFile (const juce::String& name) { return juce::File (getPath (name)); }

    // Creates the folder when it is missing; true when it exists afterwards.
    static bool ensureExists();

    // Last-write time of a file in whole milliseconds since 1970-01-01 UTC,
    // 0 when the file is missing or its attributes cannot be read.
    static juce::int64 getFileTime (const juce::File& file);
};

// The data folder's path with an optional file name appended (see DataFolder::getPath).
inline juce::String getDataFolder (const juce::String& name = {}) { return DataFolder::getPath (name); }
