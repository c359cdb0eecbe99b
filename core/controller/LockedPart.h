#pragma once

#include <juce_core/juce_core.h>

// A part of the parameter controller reached under the controller lock. The
// lock is held from the moment the controller hands this out until it goes
// out of scope (for a temporary, the end of the full expression), so several
// reads through one handle see one state. The lock is recursive: the holder
// may call the controller's own operations meanwhile.
template <typename Part>
class [[nodiscard]] LockedPart
{
public:
    LockedPart (Part& partToUse, const juce::CriticalSection& lock) : hold (lock), part (partToUse) {}

    Part* operator->() const noexcept { return &part; }
    Part& operator*() const noexcept { return part; }

private:
    const juce::ScopedLock hold;
    Part& part;

    JUCE_DECLARE_NON_COPYABLE (LockedPart)
};
