#pragma once

#include <mutex>

// Real-input forward FFT of one fixed size, single precision, on FFTW.
//
// The result is "ordered": element 0 holds the (real) value at 0 Hz, element 1
// the (real) value at half the sample rate, then the real and imaginary parts
// of bins 1 ... N/2 - 1. No scaling is applied.
//
// FFTW's planner is not thread-safe, so plans are only made and destroyed in
// setSize() and the destructor, always under the process-wide planner lock.
// Call those off the audio thread. perform() only executes the plan, which is
// safe on any thread and allocates nothing.
class RealFft
{
public:
    RealFft() = default;
    explicit RealFft (int size);
    ~RealFft();

    RealFft (const RealFft&) = delete;
    RealFft& operator= (const RealFft&) = delete;

    // Makes a plan for `size` points (an even number; 0 releases everything).
    // Does nothing when the size is unchanged.
    void setSize (int size);
    int getSize() const noexcept { return size; }

    // Transforms `size` samples from input into `size` ordered values in
    // output. input and output may be the same array.
    void perform (const float* input, float* output) noexcept;

    // Every piece of code in the process that makes or destroys FFTW plans
    // must hold this lock while doing so.
    static std::mutex& getPlannerLock();

private:
    void release();

    int size = 0;
    void* plan = nullptr;     // fftwf_plan
    float* timeBuffer = nullptr;
    float* spectrumBuffer = nullptr; // N/2 + 1 interleaved complex values
};
