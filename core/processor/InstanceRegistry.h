#pragma once

#include <juce_core/juce_core.h>

#include <set>

class SableMoorLabsAudioProcessor;

// The process-wide set of live processors, ordered by address, with the lock
// that also guards every processor's instance name. The lock is recursive:
// renaming calls itself while holding it.
class InstanceRegistry
{
public:
    static juce::CriticalSection& getLock();

    // Each of these takes the lock itself.
    static void add (SableMoorLabsAudioProcessor* processor);

    // Removes the processor; true when no processor is left. The caller may
    // hold the lock to act on the result before another instance registers.
    static bool remove (SableMoorLabsAudioProcessor* processor);

    static int size();

    // The live processors; read only while holding getLock().
    static const std::set<SableMoorLabsAudioProcessor*>& getInstances();

private:
    static std::set<SableMoorLabsAudioProcessor*>& instances();
};
