#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <vector>

class ParamController;

/**
    Pushes parameter changes from the parameter model to the product's signal
    path: every parameter whose signal-path change bit is set reaches the
    signal path's push(index) once, its bit cleared first (a change made
    during the push raises it again and is pushed next time).

    - From the audio thread, after each processed chunk (tick): the priority
      parameters (flag 0x200), then one further parameter per 32 samples in
      turn, so a burst of changes costs at most one push per chunk and every
      parameter is visited once per 32 × count samples. It never waits.
    - From the audio thread, at the start of each block (startBlock), right
      after the process entry has read the host's bypass switch for the
      block: the bypass parameter (flag 0x1000). A signal path may act on
      the entry's reading and on its pushed copy together (the product's is
      bypassed while either says so); a copy that waited for its turn would
      let one edge of the switch act at once and the other up to a whole
      turn (32 × count samples) after the block that carries it.
    - From the message thread under the processor's callback lock, which
      keeps the audio thread out (flushChanged, or tryFlush when the lock is
      free at once): the priority parameters, then up to three passes over
      all, bounded to block size / 32 pushes while audio runs; then the
      controller's change bits are cleared. flushAll waits for the lock and
      pushes every pending parameter.
    - While a remote link carries the signal path (setRemote), the message
      thread pushes nothing.

    Threads: tick, startBlock and what they call on the audio thread; the
    flushes on the message thread (flushPriority on the caller's);
    restartTurn on the thread that prepares processing.
*/
class ParameterFlusher
{
public:
    // The product's signal path, and what bounds a message-thread flush.
    struct SignalPath
    {
        virtual ~SignalPath() = default;
        // Pushes parameter `index` into the signal path (audio thread, or
        // message thread under the callback lock).
        virtual void push (int index) = 0;
        virtual bool isAudioRunning() const = 0;
        virtual int getBlockSize() const = 0;
    };

    ParameterFlusher (ParamController& controller, const juce::CriticalSection& callbackLock, SignalPath& signalPath);

    static constexpr int interval = 32; // samples per turn of the round robin
    static constexpr int counterLimit = 1000000000;

    void tick (int numSamples);
    // A block starts and its entry has read the bypass switch (audio thread):
    // a pending change of the bypass parameter reaches the signal path now.
    // Read first, pushed second: a change that lands between the two is
    // pushed as well, so the signal path never holds a switch older than
    // the entry's reading. Never waits.
    void startBlock();
    void flushPriority();
    // The caller holds the callback lock.
    void flushChanged();
    void flushAll();
    void tryFlush();

    // Processing starts again: the turn restarts at the first parameter.
    void restartTurn() noexcept { counter = 0; }
    int getCounter() const noexcept { return counter; }

    void setRemote (bool isRemote) noexcept { remote = isRemote; }

    // True while tick pushes on the audio thread, for what a push sets in
    // motion (it must not ask JUCE which thread it is on: that takes a lock).
    bool isPushingOnAudioThread() const noexcept { return pushingOnAudioThread.load (std::memory_order_relaxed); }

private:
    bool pushIfPending (int index);
    // Pushes on the audio thread, marked as such for what a push sets in motion.
    template <typename Pushes>
    void pushOnAudioThread (Pushes&& pushes);

    ParamController& controller;
    const juce::CriticalSection& callbackLock;
    SignalPath& signalPath;
    const std::vector<int> priorityIndices;
    const std::vector<int> bypassIndices;
    int counter = 0;
    std::atomic<bool> pushingOnAudioThread { false };
    std::atomic<bool> remote { false };

    JUCE_DECLARE_NON_COPYABLE (ParameterFlusher)
};
