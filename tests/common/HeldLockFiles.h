#pragma once

#include <juce_core/juce_core.h>

#include <vector>

// Another process of this user (a hung instance, another host) holding the
// locks of the given files of the data folder until it lets go or is
// destroyed. The lock files are opened anew here: an flock belongs to the
// open file, so this one shuts out SharedFileLock in this process, and the
// plug-ins a test loads, as another process's would.
class HeldLockFiles
{
public:
    explicit HeldLockFiles (const std::vector<juce::File>& files);
    ~HeldLockFiles();

    // True when every lock is held.
    bool holdsAll() const noexcept { return holding; }

    void letGo();

private:
    std::vector<int> descriptors;
    bool holding = false;

    JUCE_DECLARE_NON_COPYABLE (HeldLockFiles)
};
