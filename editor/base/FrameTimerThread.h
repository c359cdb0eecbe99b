#pragma once

#include "editor/base/FrameClient.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <cstdint>

// The thread that paces one editor's frames. Each round it waits the frame
// wait, waits 2 ms more when some editor of the process finished a frame in
// the same or the previous millisecond (so the editors' frames spread out),
// posts one FrameMessage and waits for its delivery in steps of 10 ms, at most
// 50 steps. A slow message thread therefore lowers the frame rate instead of
// flooding the queue.
//
// setClient and the thread control run on the message thread; run on the thread.
class FrameTimerThread final : public juce::Thread
{
public:
    static constexpr int deliveryStepMs = 10;
    static constexpr int deliverySteps = 50;
    static constexpr int spacingMs = 2;

    FrameTimerThread() : juce::Thread ({}) {}
    ~FrameTimerThread() override { stop(); }

    // Waits for the thread however long it takes and never kills it: a thread
    // killed in the middle of a frame leaves the locks it held and the memory
    // it was writing behind. Its waits, the one for a frame's delivery too,
    // look for the request to exit at least every delivery step, so the wait
    // is short even when the message thread, which delivers, is the one
    // stopping it.
    void stop() { stopThread (-1); }

    // Only while the thread is stopped.
    void setClient (FrameClient* newClient, int newWaitMs) noexcept;

    int getWaitMs() const noexcept { return waitMs; }
    FrameClient* getClient() const noexcept { return client; }

    void run() override;

    // The millisecond counter at the end of the newest delivered (or given up)
    // frame of any editor of the process.
    static uint32_t getLastFrameTime() noexcept { return lastFrameTime.load(); }

private:
    // False when the thread was asked to exit during the waits.
    bool waitForFrameSlot();
    void deliverOneFrame();

    FrameClient* client = nullptr;
    int waitMs = 0;

    static std::atomic<uint32_t> lastFrameTime;
};

// One frame on its way to the message thread. It runs the client's frame only
// while the client is live, then hands JUCE the window events waiting in its
// queue (WaitingWindowEvents), and always sets its event, which wakes the timer
// thread. The thread and the message queue each hold a reference.
class FrameMessage final : public juce::MessageManager::MessageBase
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<FrameMessage>;

    explicit FrameMessage (uint64_t clientSerial) noexcept : serial (clientSerial) {}

    void messageCallback() override;

    juce::WaitableEvent delivered;

private:
    const uint64_t serial;
};
