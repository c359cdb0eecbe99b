/*
 * Frames a stream through a 2N history buffer with a scaled periodic Hann window. push() appends
 * samples, marks the newest complete frame once per hop and, when the buffer fills, slides its
 * upper half down. transform() windows and transforms only a pending frame, and otherwise repeats
 * the last output. setup() must run before push(); reset() restarts the framing.
 */
#include "dsp/analyser/StftFramer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

void StftFramer::setup (int newSize, int newOverlap)
{
    const auto n = static_cast<uint32_t> (std::max (0, newSize));
    const auto v = static_cast<uint32_t> (std::max (1, newOverlap));

    // An unchanged size and overlap return here, so the history and the pending frame are kept.
    if (n == size && v == overlap && windowType == WindowType::hann)
        return;

    windowType = WindowType::hann;
    fft.setSize (static_cast<int> (n));
    size = n;
    overlap = v;

    // assign() keeps the storage when the length is unchanged and zeroes it.
    window.assign (n, 0.0f);
    history.assign (2 * static_cast<size_t> (n), 0.0f);
    windowed.assign (n, 0.0f);
    output.assign (n, 0.0f);

    if (n > 0)
    {
        // Periodic Hann, then scaled by 1 / (rms * N/2): a full-scale sine
        // on a bin centre gives |X| = A / (2 rms), independent of N.
        std::vector<double> w (n);
        double sumOfSquares = 0.0;

        for (uint32_t i = 0; i < n; ++i)
        {
            w[i] = (1.0 - std::cos (2.0 * M_PI * static_cast<double> (i) / static_cast<double> (n))) * 0.5;
            sumOfSquares += w[i] * w[i];
        }

        const double rms = std::sqrt (sumOfSquares / static_cast<double> (n));
        // n / 2 is integer division. Example with n = 4: w = 0, 0.5, 1, 0.5, sumOfSquares = 1.5,
        // rms = sqrt(0.375) ≈ 0.612, scale ≈ 1 / (0.612 · 2) ≈ 0.816.
        const double scale = 1.0 / (rms * static_cast<double> (n / 2));

        for (uint32_t i = 0; i < n; ++i)
            window[i] = static_cast<float> (w[i] * scale);
    }

    reset();
}

void StftFramer::reset() noexcept
{
    std::fill (history.begin(), history.end(), 0.0f);
    writePosition = 0;
    // The first frame needs N samples.
    nextFrameAt = size;
    pendingFrame = -1;
}

bool StftFramer::push (float sample) noexcept
{
    if (size == 0)
        return false;

    history[static_cast<size_t> (writePosition)] = sample;
    ++writePosition;

    bool completed = false;

    if (static_cast<uint32_t> (writePosition) >= nextFrameAt)
    {
        // The frame is the N samples that end at the write position.
        pendingFrame = writePosition - static_cast<int32_t> (size);
        // The hop is size / overlap, rounded down; for example N = 8 and overlap 4 gives a frame
        // every 2 samples.
        nextFrameAt += size / overlap;
        completed = true;
    }

    // Once 2N samples are held, the upper half moves down, so the newest N samples stay
    // contiguous. Example with N = 4: at 8, samples 4..7 move to 0..3 and writePosition becomes 4.
    if (static_cast<uint32_t> (writePosition) >= 2 * size)
    {
        std::memmove (history.data(), history.data() + size, sizeof (float) * size);
        writePosition -= static_cast<int32_t> (size);
        nextFrameAt -= size;

        if (pendingFrame >= static_cast<int32_t> (size))
            pendingFrame -= static_cast<int32_t> (size);
        else
            pendingFrame = -1; // its samples were just overwritten
    }

    return completed;
}

void StftFramer::transform (float* destination) noexcept
{
    if (size == 0)
        return;

    if (pendingFrame >= 0)
    {
        const float* frame = history.data() + pendingFrame;

        for (uint32_t i = 0; i < size; ++i)
            windowed[i] = frame[i] * window[i];

        fft.perform (windowed.data(), output.data());
        pendingFrame = -1;
    }

    // Without a pending frame, this copies the previous transform again; right after setup() that
    // is all zeros.
    std::memcpy (destination, output.data(), sizeof (float) * size);
}
