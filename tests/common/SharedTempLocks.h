#pragma once

#include <juce_core/juce_core.h>

#include <string>
#include <utility>
#include <vector>

// Locks in the system's shared temp folder ("/var/tmp", else "/tmp") that
// someone else holds: lock files named after the user and a file of the data
// folder ("SableMoorLabs.<uid>.<file name>.lock"), made beforehand by another
// local user, who may make any file there, and write-locked (fcntl) on the
// whole file for as long as this lives (hold them briefly: programs that
// still meet there wait meanwhile). Lock files it made are removed again.
class SharedTempLocks
{
public:
    explicit SharedTempLocks (const std::vector<juce::File>& files);
    ~SharedTempLocks();

    bool holdsAll() const noexcept { return holding; }

private:
    std::vector<std::pair<std::string, int>> locks; // the path when made here, and the descriptor
    bool holding = true;

    JUCE_DECLARE_NON_COPYABLE (SharedTempLocks)
};
