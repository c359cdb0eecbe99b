#pragma once

#include "dsp/analyser/AlignedAllocator.h"
#include "dsp/analyser/RealFft.h"

#include <cstdint>
#include <vector>

// Cuts a sample stream into overlapping frames of N samples (a new frame every
// N / overlap samples) and transforms the newest complete frame on demand with
// a periodic Hann window scaled so that a sine of amplitude A shows a bin power
// of A^2 / (4 * rms^2) and a constant d a real value of d / rms at 0 Hz.
//
// Frames that complete while nobody asks for a transform are simply replaced
// by the next one, so an unwatched framer only costs the copying of samples.
class StftFramer
{
public:
    using FloatArray = std::vector<float, AlignedAllocator<float, 64>>;

    enum class WindowType
    {
        hann
    };

    StftFramer() = default;

    // Prepares for frames of `size` samples (even, or 0 for none) with
    // `overlap` frames per frame length. Nothing happens when neither changed;
    // otherwise the history is cleared. Allocates and plans: not for the audio
    // thread.
    void setup (int size, int overlap);

    // Empties the history: the next frame completes after `size` samples.
    void reset() noexcept;

    // Appends one sample; true when it completed a frame.
    bool push (float sample) noexcept;

    // When a complete frame is pending, windows and transforms it (ordered
    // layout, see RealFft); then copies the newest transform to destination
    // (size floats) whether or not a new one was made.
    void transform (float* destination) noexcept;

    bool hasPendingFrame() const noexcept { return pendingFrame >= 0; }
    int getSize() const noexcept { return static_cast<int> (size); }
    int getOverlap() const noexcept { return static_cast<int> (overlap); }
    int getHopSize() const noexcept { return overlap > 0 ? static_cast<int> (size / overlap) : 0; }
    const FloatArray& getWindow() const noexcept { return window; }

private:
    RealFft fft;
    FloatArray window;
    WindowType windowType = WindowType::hann;
    uint32_t size = 0;
    uint32_t overlap = 0;
    FloatArray history;          // 2N samples
    int32_t writePosition = 0;   // samples held in history
    uint32_t nextFrameAt = 0;    // writePosition at which the next frame is complete
    FloatArray windowed;
    FloatArray output;
    int32_t pendingFrame = -1;   // history index of the newest untransformed frame, or -1
};
