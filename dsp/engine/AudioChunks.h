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

// Asks a chunk not to clear its samples: for temporaries that are written
// before they are read (clearing them cost as much as a small filter).
struct Uninitialised
{
};
inline constexpr Uninitialised uninitialised {};

// One channel of a chunk: `count` valid samples.
struct MonoChunk
{
    alignas (16) double samples[chunkCapacity];
    unsigned count = 0;

    MonoChunk() noexcept : samples {} {}
    explicit MonoChunk (Uninitialised) noexcept {}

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
    // In a union, so that an uninitialised chunk does not run the pairs'
    // own initialisers.
    union
    {
        alignas (16) StereoSample frames[chunkCapacity];
    };
    unsigned count = 0;

    StereoChunk() noexcept : frames {} {}
    explicit StereoChunk (Uninitialised) noexcept {}

    StereoSample& operator[] (std::size_t i) noexcept { return frames[i]; }
    const StereoSample& operator[] (std::size_t i) const noexcept { return frames[i]; }

    // Both channels of the count scaled.
    StereoChunk& operator*= (double gain) noexcept;
};
