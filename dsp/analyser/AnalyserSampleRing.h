#pragma once

#include "dsp/analyser/AlignedAllocator.h"

#include <atomic>
#include <cstdint>
#include <vector>

// A single-producer / single-consumer ring of fixed-size sample cells between
// the audio thread and the analyser's worker. The producer never waits: when
// the ring is full, the chunk is dropped. One cell is always left empty, so a
// ring of `capacity` cells holds at most capacity - 1 chunks.
class AnalyserSampleRing
{
public:
    static constexpr int samplesPerCell = 33;
    static constexpr int defaultCapacity = 4096;

    struct SampleCell
    {
        float samples[samplesPerCell];
        int32_t count; // number of valid samples
    };

    static_assert (sizeof (SampleCell) == 136, "a cell is 33 samples and a count");

    explicit AnalyserSampleRing (int capacity = defaultCapacity);

    // Producer: stores up to samplesPerCell samples (converted to float) in
    // one cell. False when the ring was full and the chunk was dropped.
    template <typename SampleType>
    bool push (const SampleType* samples, int count) noexcept
    {
        const auto w = writeIndex.load (std::memory_order_relaxed);
        const auto next = (w + 1) % static_cast<uint32_t> (capacity);

        if (next == readIndex.load (std::memory_order_acquire))
            return false;

        auto& cell = cells[w];
        const int n = count < 0 ? 0 : (count > samplesPerCell ? samplesPerCell : count);

        for (int i = 0; i < n; ++i)
            cell.samples[i] = static_cast<float> (samples[i]);

        cell.count = n;
        writeIndex.store (next, std::memory_order_release);
        return true;
    }

    // Consumer: the first readable cell and the number of cells readable in
    // one piece from it (up to the end of the storage, at most maxCells).
    struct Span
    {
        uint32_t first;
        int count;
    };
    Span getReadable (int maxCells) const noexcept;

    const SampleCell& getCell (uint32_t index) const noexcept { return cells[index]; }

    // Consumer: hands `count` cells back to the producer.
    void release (int count) noexcept;

    int getCapacity() const noexcept { return capacity; }
    int getNumReady() const noexcept;

private:
    std::vector<SampleCell, AlignedAllocator<SampleCell, 32>> cells;
    std::atomic<uint32_t> writeIndex { 0 };
    int capacity;
    std::atomic<uint32_t> readIndex { 0 };
};
