#include "dsp/analyser/AnalyserSampleRing.h"

#include <gtest/gtest.h>

namespace
{
// Moves both indices to `position` on an empty ring.
void advanceEmptyRingTo (AnalyserSampleRing& ring, int position)
{
    const double sample = 0.0;

    for (int i = 0; i < position; ++i)
    {
        ASSERT_TRUE (ring.push (&sample, 1));
        ring.release (1);
    }
}

TEST (AnalyserSampleRing, HoldsCapacityMinusOneChunksThenDrops)
{
    AnalyserSampleRing ring;
    ASSERT_EQ (ring.getCapacity(), 4096);

    // readIndex 5, writeIndex 4 after the fill: full.
    advanceEmptyRingTo (ring, 5);
    const float chunk[32] = {};
    int stored = 0;

    while (ring.push (chunk, 32))
        ++stored;

    EXPECT_EQ (stored, 4095);
    EXPECT_EQ (ring.getNumReady(), 4095);
    EXPECT_FALSE (ring.push (chunk, 32));

    // One cell taken out makes room for exactly one chunk.
    ring.release (1);
    EXPECT_TRUE (ring.push (chunk, 32));
    EXPECT_FALSE (ring.push (chunk, 32));
}

TEST (AnalyserSampleRing, ReadsUpToTheEndOfStorageThenWrapsAround)
{
    AnalyserSampleRing ring;
    advanceEmptyRingTo (ring, 4000);

    for (int i = 0; i < 106; ++i) // writeIndex ends at 10
    {
        const double value = i;
        ASSERT_TRUE (ring.push (&value, 1));
    }

    auto span = ring.getReadable (128);
    EXPECT_EQ (span.first, 4000u);
    EXPECT_EQ (span.count, 96);
    EXPECT_EQ (ring.getCell (4095).samples[0], 95.0f);
    ring.release (span.count);

    span = ring.getReadable (128);
    EXPECT_EQ (span.first, 0u);
    EXPECT_EQ (span.count, 10);
    EXPECT_EQ (ring.getCell (0).samples[0], 96.0f);

    // The batch limit applies as well.
    EXPECT_EQ (ring.getReadable (4).count, 4);
}

TEST (AnalyserSampleRing, StoresSamplesAsFloatWithTheirCount)
{
    AnalyserSampleRing ring;
    const double chunk[3] = { 0.5, -0.25, 1.0e-3 };
    ASSERT_TRUE (ring.push (chunk, 3));

    const auto& cell = ring.getCell (ring.getReadable (1).first);
    EXPECT_EQ (cell.count, 3);
    EXPECT_EQ (cell.samples[0], 0.5f);
    EXPECT_EQ (cell.samples[1], -0.25f);
    EXPECT_EQ (cell.samples[2], (float) 1.0e-3);

    // A chunk longer than a cell is cut to the cell's size.
    double longChunk[40] = {};
    ASSERT_TRUE (ring.push (longChunk, 40));
    ring.release (1);
    EXPECT_EQ (ring.getCell (ring.getReadable (1).first).count, AnalyserSampleRing::samplesPerCell);
}
} // namespace
