/*
 * Implements the chunk arithmetic with JUCE's vector operations over `count` samples, with count
 * converted to int for their signatures.
 */
#include "dsp/engine/AudioChunks.h"

#include <juce_audio_basics/juce_audio_basics.h>

using VectorOps = juce::FloatVectorOperations;

MonoChunk& MonoChunk::operator+= (const MonoChunk& other) noexcept
{
    VectorOps::add (samples, other.samples, (int) count);
    return *this;
}

MonoChunk& MonoChunk::operator-= (const MonoChunk& other) noexcept
{
    VectorOps::subtract (samples, other.samples, (int) count);
    return *this;
}

MonoChunk& MonoChunk::operator*= (double gain) noexcept
{
    VectorOps::multiply (samples, gain, (int) count);
    return *this;
}

void MonoChunk::copyScaled (const MonoChunk& source, double gain) noexcept
{
    // count is set first, so the copy runs over the source's length.
    count = source.count;
    VectorOps::copyWithMultiply (samples, source.samples, gain, (int) count);
}

void MonoChunk::copyDifference (const MonoChunk& a, const MonoChunk& b) noexcept
{
    // count is taken from a; b must hold at least that many samples.
    count = a.count;
    VectorOps::subtract (samples, a.samples, b.samples, (int) count);
}

void MonoChunk::fill (double value) noexcept
{
    VectorOps::fill (samples, value, (int) count);
}

StereoChunk& StereoChunk::operator*= (double gain) noexcept
{
    // The pairs are contiguous doubles, so both channels scale as one run.
    static_assert (sizeof (StereoSample) == 2 * sizeof (double));
    // count frames are 2 × count doubles: 32 frames are 64 values.
    VectorOps::multiply (reinterpret_cast<double*> (frames), gain, (int) (2 * count));
    return *this;
}
