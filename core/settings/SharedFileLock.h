#pragma once

#include <juce_core/juce_core.h>

// Serialises every read-modify-write of a shared file of the data folder, both
// between the instances in this process and between processes (several hosts,
// or the VST2 and VST3 deliverables side by side).
//
// Holding one means holding the process-wide preset-file lock (one critical
// section for all shared files) and an inter-process lock named after the
// file (and the user). Taking it from a thread that already holds one is fine.
// Lock order: controller lock and settings-tree lock come first, this one last.
class SharedFileLock
{
public:
    explicit SharedFileLock (const juce::File& file, int timeoutMs = defaultTimeoutMs);
    ~SharedFileLock();

    // False when the other process kept its lock for longer than the timeout;
    // the caller must then neither read-modify-write nor write the file.
    bool isLocked() const noexcept { return locked; }

    // The process-wide preset-file lock alone (re-entrant).
    static juce::CriticalSection& getProcessLock();

    // The name under which processes meet on the given file.
    static juce::String lockNameFor (const juce::File& file);

    static constexpr int defaultTimeoutMs = 10000;

private:
    juce::InterProcessLock* interProcessLock = nullptr;
    bool locked = false;

    JUCE_DECLARE_NON_COPYABLE (SharedFileLock)
};
