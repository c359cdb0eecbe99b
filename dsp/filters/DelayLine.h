#pragma once

#include "dsp/engine/AudioChunks.h"

#include <cstddef>
#include <memory>

// A delay of a whole number of samples. The buffer is 16-byte aligned, zeroed
// when made, and its capacity is rounded up to a multiple of 8. Length 0 means
// no delay. A change of length keeps the most recent history.
class DelayLine
{
public:
    DelayLine() = default;
    DelayLine (const DelayLine& other);
    DelayLine& operator= (const DelayLine& other);
    DelayLine (DelayLine&&) noexcept = default;
    DelayLine& operator= (DelayLine&&) noexcept = default;

    // Length ceil(seconds × sampleRate) + extra. A product that lies within
    // rounding noise of a whole number counts as that number, so a length
    // passed as samples / rate comes back as exactly those samples.
    // New places beyond the kept history take `fill`. Allocates when the length changes.
    void setLength (double seconds, double sampleRate, unsigned extra, double fill);

    // Length given directly in samples.
    void setLengthInSamples (unsigned samples, double fill);

    unsigned getLength() const noexcept { return length; }

    // Delays n samples by the length; in and out may be the same buffer.
    void process (const double* in, double* out, unsigned n) noexcept;
    void process (MonoChunk& chunk) noexcept { process (chunk.samples, chunk.samples, chunk.count); }

    // Writes the chunk without reading anything.
    void push (const MonoChunk& chunk) noexcept;

    // Contents zeroed, write index 0; the length stays.
    void clear() noexcept;

private:
    struct AlignedFree
    {
        void operator() (double* p) const noexcept;
    };

    static std::unique_ptr<double[], AlignedFree> allocate (std::size_t capacity);

    std::unique_ptr<double[], AlignedFree> buffer;
    std::size_t capacity = 0;
    unsigned length = 0;
    unsigned writeIndex = 0;
};
