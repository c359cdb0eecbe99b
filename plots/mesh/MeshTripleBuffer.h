#pragma once

#include "plots/mesh/MeshBuffer.h"

#include <array>
#include <atomic>

// Hands mesh versions from one builder thread to one drawing thread without
// locks or copies. Three buffers rotate: the builder fills its own, then
// swaps it into the middle slot; the drawer swaps the middle slot with its own
// buffer only when the middle holds a version it has not taken yet. The
// "fresh" mark travels in the same atomic word as the middle index, so testing
// and clearing it is part of the exchange.
//
// Threads: writeBuffer and publish belong to the builder; takeNewest and
// current to the drawer. Each side must be one thread at a time.
class MeshTripleBuffer
{
public:
    // The builder's buffer; fill it, then publish.
    [[nodiscard]] MeshBuffer& writeBuffer() noexcept { return buffers[(size_t) writeIndex]; }

    // Makes the builder's buffer the newest version; the builder continues with
    // the buffer that waited in the middle (a superseded version, or an old one
    // that the drawer returned).
    void publish() noexcept
    {
        writeIndex = middle.exchange (writeIndex | freshMark, std::memory_order_acq_rel) & indexMask;
    }

    // Drawer: takes the newest version when one was published since the last
    // call; true when current() now holds it.
    bool takeNewest() noexcept
    {
        if ((middle.load (std::memory_order_acquire) & freshMark) == 0)
            return false;

        // Only the builder changes the middle meanwhile, and it only ever puts
        // fresh versions there, so the exchange returns a fresh one.
        readIndex = middle.exchange (readIndex, std::memory_order_acq_rel) & indexMask;
        return true;
    }

    // Drawer: the last version taken (empty before the first).
    [[nodiscard]] const MeshBuffer& current() const noexcept { return buffers[(size_t) readIndex]; }

    // Whether a published version waits for the drawer.
    [[nodiscard]] bool hasNewVersion() const noexcept
    {
        return (middle.load (std::memory_order_acquire) & freshMark) != 0;
    }

private:
    static constexpr int freshMark = 4;
    static constexpr int indexMask = 3;

    std::array<MeshBuffer, 3> buffers;
    int writeIndex = 0;
    std::atomic<int> middle { 1 };
    int readIndex = 2;
};
