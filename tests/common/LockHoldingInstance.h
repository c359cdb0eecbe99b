#pragma once

#include <juce_core/juce_core.h>

#include <sys/types.h>

#include <vector>

// Another instance of the plug-in, in a process of its own, that takes the
// locks of the given files of the data folder as the plug-in does
// (SharedFileLock) and then either hangs (asleep, holding them until this is
// destroyed) or works on for a while (running, holding them for workMs) and
// lets go. Forked from the test process; its end is waited for.
class LockHoldingInstance
{
public:
    enum class Then
    {
        hangs,
        worksOn
    };

    LockHoldingInstance (const std::vector<juce::File>& files, Then then, int workMs = 0);
    ~LockHoldingInstance();

    // True once the instance holds every lock.
    bool holdsAll() const noexcept { return holding; }

    // Waits for the instance to let go (after its work) and end.
    bool waitForEnd();

private:
    pid_t child = -1;
    int release = -1;
    bool holding = false;

    JUCE_DECLARE_NON_COPYABLE (LockHoldingInstance)
};
