#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <string>

// The per-user folder "Sable Moor Labs" that every instance and every
// deliverable of the plug-in shares for its settings and presets. On Linux it
// lives in $XDG_CONFIG_HOME when that is an absolute path, else in ~/.config.
// The location is worked out anew on every call, so a change of the
// environment (as the tests make) takes effect at once.
//
// The path is the bytes of the environment as they are, whether or not they
// are UTF-8 (see PathBytes). Only bytes that juce::String cannot hold unchanged
// make the folder unusable: it is then named by a path in which nothing can
// be read or made, and prepare() says why (and tells the user, once).
//
// Any thread.
class DataFolder
{
public:
    static juce::File getFolder();

    // The bytes of the folder's path (also when the folder is unusable).
    static std::string getFolderBytes();

    // The folder's path, followed by the separator and name when name is not empty.
    static juce::String getPath (const juce::String& name = {});

    static juce::File getFile (const juce::String& name) { return juce::File (getPath (name)); }

    // Why the folder cannot be used at all (bytes of its path that juce::String
    // cannot hold), in words for the user; nothing when it can.
    static std::optional<juce::String> whyUnusable();

    // Makes the folder when it is missing, and sets right a local data import
    // that was cut short (ImportRecovery::ifInterrupted). The first time per
    // folder in this process it also removes the new files that interrupted
    // writes left in it (VerifiedFileWriter::removeAbandonedTemporaries) and
    // the leftovers of finished imports (ImportRecovery::removeLeftovers).
    // Nothing when the folder is there and may be used afterwards, else why
    // not, in words for the user (an unusable folder, or an interrupted import
    // that could not be set right, is also told to the user, once; an import
    // under way in another process holds the folder until it ends).
    [[nodiscard]] static std::optional<juce::String> prepare();

    // prepare(), as true when the folder is there afterwards.
    static bool ensureExists() { return ! prepare().has_value(); }

    // Last-write time of a file in whole milliseconds since 1970-01-01 UTC,
    // 0 when the file is missing or its attributes cannot be read.
    static juce::int64 getFileTime (const juce::File& file);
};

// The data folder's path with an optional file name appended (see DataFolder::getPath).
inline juce::String getDataFolder (const juce::String& name = {}) { return DataFolder::getPath (name); }
