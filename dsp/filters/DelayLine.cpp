/*
 * Holds a ring buffer in which writeIndex marks both the oldest sample, read next, and the place
 * the new sample goes, so process returns each input exactly length samples later. setLength and
 * setLengthInSamples reallocate and carry the newest history across. process and push then walk
 * the ring without allocating.
 */
#include "dsp/filters/DelayLine.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

void DelayLine::AlignedFree::operator() (double* p) const noexcept
{
    std::free (p);
}

std::unique_ptr<double[], DelayLine::AlignedFree> DelayLine::allocate (std::size_t places)
{
    if (places == 0)
        return {};

    // Every capacity passed here has been rounded to a multiple of 8 doubles (64 bytes), so the
    // size is a multiple of the 16-byte alignment, as aligned_alloc requires.
    auto* memory = static_cast<double*> (std::aligned_alloc (16, places * sizeof (double)));
    if (memory == nullptr)
        throw std::bad_alloc();

    std::memset (memory, 0, places * sizeof (double));
    return std::unique_ptr<double[], AlignedFree> (memory);
}

DelayLine::DelayLine (const DelayLine& other)
    : buffer (allocate (other.capacity)),
      capacity (other.capacity),
      length (other.length),
      writeIndex (other.writeIndex)
{
    if (capacity > 0)
        std::memcpy (buffer.get(), other.buffer.get(), capacity * sizeof (double));
}

DelayLine& DelayLine::operator= (const DelayLine& other)
{
    if (this == &other)
        return *this;

    // A different size is first copied and then moved in, so a failed allocation leaves this line
    // unchanged.
    if (capacity != other.capacity)
    {
        DelayLine copy (other);
        return *this = std::move (copy);
    }

    // Same size: copy into the buffer we have, without allocating.
    if (capacity > 0)
        std::memcpy (buffer.get(), other.buffer.get(), capacity * sizeof (double));
    length = other.length;
    writeIndex = other.writeIndex;
    return *this;
}

void DelayLine::setLength (double seconds, double sampleRate, unsigned extra, double fill)
{
    const double samples = std::max (0.0, seconds * sampleRate);
    // Example: a length of 480 / 48000 s at 48000 Hz may come out as 480.00000000000006, which
    // then counts as 480 rather than ceil's 481.
    const double nearest = std::round (samples);

    // seconds × rate of a length given as n / rate can land just above n.
    const double whole = std::abs (samples - nearest) <= 1e-9 * std::max (1.0, nearest) ? nearest
                                                                                        : std::ceil (samples);
    setLengthInSamples ((unsigned) whole + extra, fill);
}

void DelayLine::setLengthInSamples (unsigned n, double fill)
{
    if (n == length)
        return;

    // Example: n = 10 gives a capacity of 16, and n = 0 gives 0 with no buffer.
    const std::size_t newCapacity = (n + 7u) & ~std::size_t (7);
    auto newBuffer = allocate (newCapacity);

    // Keep the newest history: the last places take the old samples from the
    // newest backwards, the rest take the fill, so place 0 (read next) is
    // exactly n samples old.
    const unsigned kept = std::min (n, length);
    unsigned place = n;
    unsigned readIndex = writeIndex;

    // Walks back from writeIndex, the oldest place, so the newest sample is copied first. Example:
    // length 4, writeIndex 1, n 6: old places 0, 3, 2 and 1 go to new places 5, 4, 3 and 2, and
    // places 1 and 0 take the fill.
    for (unsigned i = 0; i < kept; ++i)
    {
        readIndex = readIndex == 0 ? length - 1 : readIndex - 1;
        newBuffer[--place] = buffer[readIndex];
    }

    while (place > 0)
        newBuffer[--place] = fill;

    buffer = std::move (newBuffer);
    capacity = newCapacity;
    length = n;
    writeIndex = 0;
}

void DelayLine::process (const double* in, double* out, unsigned n) noexcept
{
    if (length == 0)
    {
        if (in != out)
            std::memmove (out, in, n * sizeof (double));
        return;
    }

    double* const data = buffer.get();
    unsigned w = writeIndex;

    for (unsigned i = 0; i < n; ++i)
    {
        // Reading in[i] before writing out[i], and data[w] before overwriting it, is what lets in
        // and out share one buffer.
        const double x = in[i];
        const double y = data[w];
        data[w] = x;
        if (++w == length)
            w = 0;
        out[i] = y;
    }

    writeIndex = w;
}

void DelayLine::push (const MonoChunk& chunk) noexcept
{
    if (length == 0)
        return;

    double* const data = buffer.get();
    unsigned w = writeIndex;

    for (unsigned i = 0; i < chunk.count; ++i)
    {
        data[w] = chunk.samples[i];
        if (++w == length)
            w = 0;
    }

    writeIndex = w;
}

void DelayLine::clear() noexcept
{
    if (capacity > 0)
        std::memset (buffer.get(), 0, capacity * sizeof (double));
    writeIndex = 0;
}
