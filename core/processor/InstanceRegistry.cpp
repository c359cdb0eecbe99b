/*
 * Keeps the process-wide set of live processors behind one critical section. The add, remove and
 * size functions lock it themselves; getInstances returns the set without locking, so callers hold
 * getLock() across their whole read.
 */
#include "core/processor/InstanceRegistry.h"

juce::CriticalSection& InstanceRegistry::getLock()
{
    static juce::CriticalSection lock;
    return lock;
}

std::set<SableMoorLabsAudioProcessor*>& InstanceRegistry::instances()
{
    static std::set<SableMoorLabsAudioProcessor*> registered;
    return registered;
}

void InstanceRegistry::add (SableMoorLabsAudioProcessor* processor)
{
    const juce::ScopedLock lock (getLock());
    instances().insert (processor);
}

bool InstanceRegistry::remove (SableMoorLabsAudioProcessor* processor)
{
    const juce::ScopedLock lock (getLock());
    instances().erase (processor);
    // This emptiness check runs under the same lock as the erase, so no add can slip in between
    // the two.
    return instances().empty();
}

int InstanceRegistry::size()
{
    const juce::ScopedLock lock (getLock());
    return (int) instances().size();
}

const std::set<SableMoorLabsAudioProcessor*>& InstanceRegistry::getInstances()
{
    return instances();
}
