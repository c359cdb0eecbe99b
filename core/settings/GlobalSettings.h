#pragma once

#include "core/settings/XmlFileFormat.h"

#include <juce_core/juce_core.h>

#include <atomic>

// The process-wide settings of the product config file "KVL Brackwater.conf":
// one parsed XML tree shared by every instance in the process, addressed by
// section (a child element of the root "SableMoorLabs") and key (an attribute
// of that element), every value being text.
//
// The file is shared with other processes (other hosts, the other plug-in
// formats) and with the user preset operations, which rewrite the same file
// from their own parse. So every write of a setting re-reads the file under the
// shared-file lock, sets its one attribute in what it read and replaces the file
// whole, all without letting go of the lock: whatever another writer stored in
// the meantime survives. A setting whose write fails stays in memory and is
// written again with the next successful write; a change that would make the
// file more than its readers take is refused and left out. Every failure, and
// a file set aside, is told to the user (SettingsFileNotices). The file is read through the
// bounded reader (BoundedXml::settingsFile): a file nested too deep, too large,
// cut, binary or otherwise not XML reads as missing settings, never as a crash.
// Such a file, or one whose root is not "SableMoorLabs", is moved aside by the
// next write under a dated name in the same folder
// ("<name>.YYYY-MM-DD_hh-mm-ss.bak", logged with the reason) and a fresh file is
// started, so settings never vanish for good.
//
// When another process holds the file's lock past its short bound
// (SharedFileLock), the write does not happen: the file is read all the same,
// the value stays in memory and the user is told that settings could not be
// saved then; the next write that gets the lock saves it. While the data
// folder is claimed whole (DataFolderClaim: a local data import replacing its
// entries), a write is refused the same way at once, and the file is not read
// again until the claim has ended (it may be missing for a moment).
//
// Locks: the tree lock guards the tree for every get and set; the preset-file
// lock is taken inside it, never the other way round: the process's alone for
// a read, SharedFileLock (with the other processes') for a write. The host's
// and the message thread; the audio thread never touches settings.
class GlobalSettings
{
public:
    static constexpr const char* rootTag = XmlFileFormat::rootTag;
    static constexpr const char* productConfigFileName = "KVL Brackwater.conf";

    static juce::CriticalSection& getTreeLock();

    // Loads the tree from the named file of the data folder (path receives its
    // location), creating the folder when needed. A missing file gives an empty
    // root. A file that does not parse leaves the tree as it was. True when the
    // tree is loaded with the root "SableMoorLabs"; a document with another
    // root is kept for reading but reported as false.
    static bool loadFromFile (const juce::String& name, juce::File& path);

    // First section element of that exact name; its key, else its fallbackKey.
    static bool findAttribute (const juce::String& section, const juce::String& key,
                               const juce::String& fallbackKey, juce::String& out);

    // Sets the key in the first section element of that name, appending the
    // section as the last child when there is none. Memory only.
    static void setAttribute (const juce::String& section, const juce::String& key, const juce::String& value);

    // Drops the tree (the last processor of the process calls this). Settings
    // that could not be written yet are kept for the next write.
    static void release();

    //==============================================================================
    // Re-reads the file when its modification time differs from the last load
    // (or nothing is loaded yet, or it is another file).
    static void reloadIfChanged (const juce::File& file);

    // Reads one setting, loading the tree on first use.
    static bool getSetting (const juce::File& file, const juce::String& section, const juce::String& key,
                            const juce::String& fallbackKey, juce::String& out);

    // Stores one setting in the file. Nothing is written when the stored value
    // is already exactly this one and no change waits to be written (a value
    // set again after a write that did not happen is written). A file that does not parse or has another
    // root is moved aside first (see above). Returns false when the file could
    // not be written (no data folder, a file that could not be moved aside, a
    // write error); the value then stays in memory and goes out with the next
    // successful write. Also false, with the value left as it was, when the
    // file would then hold more than its readers take (BoundedXml limits).
    static bool setSetting (const juce::File& file, const juce::String& section, const juce::String& key,
                            const juce::String& value);

    // Raised after every load and every change; editors compare it each frame.
    static int getGeneration() noexcept { return generation.load(); }

    // Last-write time of the file at its last successful load (0 before).
    static juce::int64 getSettingsFileTime();

    // Number of settings changed in memory that have not reached the file.
    static int getNumUnwrittenSettings();

private:
    static std::atomic<int> generation;
};
