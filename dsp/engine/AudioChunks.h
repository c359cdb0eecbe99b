#pragma once

#include <cstddef>

// The engine's working buffers: at most 32 frames of a block are processed at
// a time, kept on the stack in fixed arrays with one spare place.
constexpr unsigned chunkCapacity = 33;
constexpr unsigned maxChunkFrames = 32;

// One left/right pair of samples.
struct StereoSample
{
    double left = 0.0;
    double right = 0.0;
};

// One channel of a chunk: `count` valid samples.
struct MonoChunk
{
    alignas (16) double samples[chunkCapacity] = {};
    unsigned count = 0;

    double* data() noexcept { return samples; }
    const double* data() const noexcept { return samples; }
    double& operator[] (std::size_t i) noexcept { return samples[i]; }
    double operator[] (std::size_t i) const noexcept { return samples[i]; }

    // Element-wise over this chunk's count; the other chunk must hold at least as many.
    MonoChunk& operator+= (const MonoChunk& other) noexcept;
    MonoChunk& operator-= (const MonoChunk& other) noexcept;
    MonoChunk& operator*= (double gain) noexcept;

    // This chunk becomes source × gain (count taken over).
    void copyScaled (const MonoChunk& source, double gain) noexcept;
    // This chunk becomes a − b (count taken from a).
    void copyDifference (const MonoChunk& a, const MonoChunk& b) noexcept;
    // Every sample of the count set to value.
    void fill (double value) noexcept;
};

// A chunk of stereo frames: `count` valid (left, right) pairs.
struct StereoChunk
{
    alignas (16) StereoSample frames[chunkCapacity] = {};
    unsigned count = 0;

    StereoSample& operator[] (std::size_t i) noexcept { return frames[i]; }
    const StereoSample& operator[] (std::size_t i) const noexcept { return frames[i]; }

    // Both channels of the count scaled.
    StereoChunk& operator*= (double gain) noexcept;
};
