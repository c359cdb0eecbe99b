#pragma once

#include <atomic>
#include <cstdint>

// What a frame timer drives: an editor that runs one frame on the message
// thread each time its timer thread delivers one. Each client carries a serial
// number of its own, so a frame message that outlives its client can never
// reach another client that was later built at the same address.
class FrameClient
{
public:
    FrameClient() noexcept;
    virtual ~FrameClient() = default;

    // One frame. Message thread.
    virtual void deliverFrame() = 0;

    uint64_t getFrameSerial() const noexcept { return serial; }

    // Frames of this client running on the message thread right now; written
    // by the live-editor registry only, under its lock.
    int getFramesInDelivery() const noexcept { return framesInDelivery.load(); }

private:
    friend class LiveEditorRegistry;

    const uint64_t serial;
    std::atomic<int> framesInDelivery { 0 };
};
