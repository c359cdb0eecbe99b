#include "dsp/analyser/RealFft.h"

#include <fftw3.h>

#include <cassert>
#include <cstring>

RealFft::RealFft (int newSize)
{
    setSize (newSize);
}

RealFft::~RealFft()
{
    release();
}

std::mutex& RealFft::getPlannerLock()
{
    static std::mutex lock;
    return lock;
}

void RealFft::release()
{
    {
        const std::lock_guard<std::mutex> planner (getPlannerLock());

        if (plan != nullptr)
            fftwf_destroy_plan (static_cast<fftwf_plan> (plan));
    }

    fftwf_free (timeBuffer);
    fftwf_free (spectrumBuffer);
    plan = nullptr;
    timeBuffer = nullptr;
    spectrumBuffer = nullptr;
    size = 0;
}

void RealFft::setSize (int newSize)
{
    assert (newSize >= 0 && newSize % 2 == 0);

    if (newSize == size)
        return;

    release();

    if (newSize <= 0)
        return;

    timeBuffer = static_cast<float*> (fftwf_malloc (sizeof (float) * static_cast<size_t> (newSize)));
    spectrumBuffer = static_cast<float*> (fftwf_malloc (sizeof (fftwf_complex) * static_cast<size_t> (newSize / 2 + 1)));
    std::memset (timeBuffer, 0, sizeof (float) * static_cast<size_t> (newSize));

    {
        // FFTW_ESTIMATE plans in microseconds and gives the same plan every
        // run; measuring would take seconds for the larger sizes.
        const std::lock_guard<std::mutex> planner (getPlannerLock());
        plan = fftwf_plan_dft_r2c_1d (newSize, timeBuffer,
                                      reinterpret_cast<fftwf_complex*> (spectrumBuffer),
                                      FFTW_ESTIMATE);
    }

    size = newSize;
}

void RealFft::perform (const float* input, float* output) noexcept
{
    if (size <= 0)
        return;

    std::memcpy (timeBuffer, input, sizeof (float) * static_cast<size_t> (size));
    fftwf_execute (static_cast<fftwf_plan> (plan));

    // FFTW gives N/2 + 1 complex values; the imaginary parts at 0 Hz and at
    // half the sample rate are zero, so their real parts share the first pair.
    const int half = size / 2;
    output[0] = spectrumBuffer[0];
    output[1] = spectrumBuffer[2 * half];
    std::memcpy (output + 2, spectrumBuffer + 2, sizeof (float) * static_cast<size_t> (size - 2));
}
