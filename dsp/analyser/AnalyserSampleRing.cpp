/*
 * Consumer side of the ring: getReadable offers one unbroken run of filled cells, the consumer
 * reads them with getCell, then release moves the read index past them so the producer may reuse
 * them; getNumReady counts all filled cells.
 */
#include "dsp/analyser/AnalyserSampleRing.h"

#include <algorithm>

// At least two cells, since one always stays empty.
AnalyserSampleRing::AnalyserSampleRing (int capacityToUse)
    : cells (static_cast<size_t> (std::max (2, capacityToUse))),
      capacity (std::max (2, capacityToUse))
{
    for (auto& cell : cells)
        cell.count = 0;
}

AnalyserSampleRing::Span AnalyserSampleRing::getReadable (int maxCells) const noexcept
{
    const auto r = readIndex.load (std::memory_order_relaxed);
    const auto w = writeIndex.load (std::memory_order_acquire);

    // Only up to the end of the storage; the rest follows on the next read.
    const auto available = w < r ? static_cast<uint32_t> (capacity) - r : w - r;
    // With capacity 8, r = 6 and w = 2, available is 2 (cells 6 and 7).
    return { r, static_cast<int> (std::min<uint32_t> (available, static_cast<uint32_t> (std::max (0, maxCells)))) };
}

void AnalyserSampleRing::release (int count) noexcept
{
    const auto r = readIndex.load (std::memory_order_relaxed);
    readIndex.store ((r + static_cast<uint32_t> (count)) % static_cast<uint32_t> (capacity),
                     std::memory_order_release);
}

int AnalyserSampleRing::getNumReady() const noexcept
{
    const auto r = readIndex.load (std::memory_order_acquire);
    const auto w = writeIndex.load (std::memory_order_acquire);
    // With capacity 8, w = 2 and r = 6, this gives (2 + 8 - 6) % 8 = 4.
    return static_cast<int> ((w + static_cast<uint32_t> (capacity) - r) % static_cast<uint32_t> (capacity));
}
