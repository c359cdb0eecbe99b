#include "dsp/analyser/FasterFFTAnalyzerProcessor.h"

#include "dsp/engine/Decibels.h"

#include <algorithm>
#include <cmath>
#include <limits>

#if defined(__SSE__) || defined(__x86_64__) || defined(_M_X64)
 #include <xmmintrin.h>
#endif

namespace
{
// Sets flush-to-zero and denormals-are-zero for the worker thread and restores
// the previous mode when it ends: decaying windowed tails must not slow the
// transforms down.
class ScopedFlushDenormalsToZero
{
public:
    ScopedFlushDenormalsToZero() noexcept
    {
       #if defined(__SSE__) || defined(__x86_64__) || defined(_M_X64)
        saved = _mm_getcsr();
        _mm_setcsr (saved | 0x8040u); // FTZ | DAZ
       #elif defined(__aarch64__)
        asm volatile ("mrs %0, fpcr" : "=r"(saved));
        const uint64_t withFlush = saved | (uint64_t (1) << 24);
        asm volatile ("msr fpcr, %0" : : "r"(withFlush));
       #endif
    }

    ~ScopedFlushDenormalsToZero()
    {
       #if defined(__SSE__) || defined(__x86_64__) || defined(_M_X64)
        _mm_setcsr (saved);
       #elif defined(__aarch64__)
        asm volatile ("msr fpcr, %0" : : "r"(saved));
       #endif
    }

private:
   #if defined(__aarch64__)
    uint64_t saved = 0;
   #else
    unsigned int saved = 0;
   #endif
};

template <typename Array>
void resizeZeroedWhenChanged (Array& array, size_t length)
{
    if (array.size() != length)
        array.assign (length, typename Array::value_type {});
}

inline float powerOf (const float* bins, int k) noexcept
{
    return bins[2 * k] * bins[2 * k] + bins[2 * k + 1] * bins[2 * k + 1];
}
} // namespace

//==============================================================================
FasterFFTAnalyzerProcessor::AsyncThread::AsyncThread (FasterFFTAnalyzerProcessor& ownerToUse)
    : juce::Thread ("FasterFFTAnalyzer"), owner (ownerToUse)
{
}

FasterFFTAnalyzerProcessor::AsyncThread::~AsyncThread()
{
    stop();
}

void FasterFFTAnalyzerProcessor::AsyncThread::stop()
{
    // However long a busy machine makes the batch in hand, never killed: a
    // worker killed in the middle of a transform would go on writing into the
    // buffers its owner frees next. It looks for the request between batches.
    stopThread (-1);
}

void FasterFFTAnalyzerProcessor::AsyncThread::run()
{
    const ScopedFlushDenormalsToZero noDenormals;

    // The audio thread never signals: the worker looks every pollIntervalMs
    // while samples arrive (the ring holds far more than arrives meanwhile,
    // 0.7 s at 192 kHz), and every idlePollIntervalMs once none came for a
    // while, so that an instance without an open editor costs next to
    // nothing. stopThread() signals, and the wake-up event remembers a signal
    // sent while the worker was busy, so the request to exit is never lost.
    int emptyLooks = 0;
    while (! threadShouldExit())
    {
        wait (emptyLooks < emptyLooksBeforeIdling ? pollIntervalMs : idlePollIntervalMs);

        // Drains what has arrived, a batch at a time, looking for the exit
        // request between batches so that stopping never waits for a backlog.
        int consumed = 0;
        for (int cells = 1; cells > 0 && ! threadShouldExit();)
        {
            cells = owner.consumeCells();
            consumed += cells;
        }

        emptyLooks = consumed > 0 ? 0 : std::min (emptyLooks + 1, emptyLooksBeforeIdling);
    }
}

//==============================================================================
FasterFFTAnalyzerProcessor::FasterFFTAnalyzerProcessor()
    : worker (*this)
{
    worker.startThread();
}

FasterFFTAnalyzerProcessor::~FasterFFTAnalyzerProcessor()
{
    // Before any buffer goes: the worker may be in the middle of a transform.
    worker.stop();
}

uint64_t FasterFFTAnalyzerProcessor::findFftSizeForTarget (uint64_t target)
{
    if (target == 0)
        return 1;

    auto digits = [] (uint64_t value, uint64_t base)
    {
        int count = 0;

        for (; value > 0; value /= base)
            ++count;

        return count;
    };

    const int bitLength = digits (target, 2);
    uint64_t best = uint64_t (1) << bitLength;
    const int base3Digits = digits (target, 3);
    const int base5Digits = digits (target, 5);

    for (int a = 5; a < bitLength; ++a)
    {
        uint64_t twos = uint64_t (1) << a;
        uint64_t threes = 1;

        for (int b = 0; b < base3Digits && twos * threes < best; ++b, threes *= 3)
        {
            uint64_t candidate = twos * threes;

            for (int c = 0; c < base5Digits && candidate < best; ++c, candidate *= 5)
            {
                if (candidate == target)
                    return candidate;

                if (candidate > target)
                    best = candidate;
            }
        }
    }

    return best;
}

int FasterFFTAnalyzerProcessor::findFftSize (double rate, double requestedBinWidth)
{
    if (! (rate > 0.0) || ! (requestedBinWidth > 0.0))
        return 0;

    const auto target = static_cast<uint64_t> (std::floor (rate / requestedBinWidth + 0.5));
    return static_cast<int> (std::min<uint64_t> (findFftSizeForTarget (target),
                                                 static_cast<uint64_t> (std::numeric_limits<int>::max())));
}

void FasterFFTAnalyzerProcessor::prepare (double newSampleRate, double requestedBinWidth)
{
    // Below 32 points the two resolutions no longer make sense.
    const int n = std::max (32, findFftSize (newSampleRate, requestedBinWidth));
    const auto half = static_cast<size_t> (n / 2);

    sizeChangesWaiting.fetch_add (1, std::memory_order_acq_rel);
    std::unique_lock<std::mutex> input (inputLock);
    sizeChangesWaiting.fetch_sub (1, std::memory_order_acq_rel);
    sampleRate = newSampleRate;
    binWidth = newSampleRate / n;
    primary.setup (n, primaryOverlap);

    const std::lock_guard<std::mutex> output (outputLock);

    if (frequencies.size() != half + 1)
        frequencies.resize (half + 1);

    for (size_t k = 0; k <= half; ++k)
        frequencies[k] = static_cast<double> (k) / n * newSampleRate;

    points.assign (4 * (half + 1), 0.0);
    resizeZeroedWhenChanged (primarySpectrum, static_cast<size_t> (n));
    secondary.setup (n / 2, secondaryOverlap);
    resizeZeroedWhenChanged (shortSpectrum, half);
    resizeZeroedWhenChanged (previousShortSpectrum, half);
    resizeZeroedWhenChanged (dualFrequencies, half + 1);
    dualCount = 0;
    answers.prepare (static_cast<int> (5 * (half + 1)));
}

bool FasterFFTAnalyzerProcessor::pushChunk (const double* samples, int numSamples) noexcept
{
    return pushSamples (samples, numSamples);
}

bool FasterFFTAnalyzerProcessor::pushChunk (const float* samples, int numSamples) noexcept
{
    return pushSamples (samples, numSamples);
}

template <typename SampleType>
bool FasterFFTAnalyzerProcessor::pushSamples (const SampleType* samples, int numSamples) noexcept
{
    bool allStored = true;

    for (int done = 0; done < numSamples; done += AnalyserSampleRing::samplesPerCell)
    {
        const int count = std::min (AnalyserSampleRing::samplesPerCell, numSamples - done);

        if (! worker.ring.push (samples + done, count))
            allStored = false;
    }

    return allStored;
}

bool FasterFFTAnalyzerProcessor::getSpectrum (std::vector<double>& out, int& lastSeen)
{
    requested.store (true, std::memory_order_release);

    if (frameCounter.load (std::memory_order_acquire) == lastSeen)
        return false;

    // The audio thread never waits here: while the worker holds the published
    // buffers (at most one spectrum's copy long) the request stays raised and
    // the caller asks again before the next chunk. Everything read below is
    // written under the output lock only, so the worker's input side - held
    // for a whole batch of cells - does not keep the spectrum away.
    std::unique_lock<std::mutex> output (outputLock, std::try_to_lock);

    if (! output.owns_lock())
        return false;

    // Right after a rate change there is nothing to hand over yet.
    const auto n = static_cast<size_t> (dualCount);

    if (n == 0)
        return false;

    out.resize (5 * n);
    std::copy (dualFrequencies.begin(), dualFrequencies.begin() + static_cast<std::ptrdiff_t> (n), out.begin());
    std::copy (points.begin(), points.begin() + static_cast<std::ptrdiff_t> (4 * n), out.begin() + static_cast<std::ptrdiff_t> (n));
    lastSeen = frameCounter.load (std::memory_order_relaxed);
    return true;
}

bool FasterFFTAnalyzerProcessor::takeSpectrumAnswer (juce::var& out) noexcept
{
    requested.store (true, std::memory_order_release);
    return answers.take (out);
}

int FasterFFTAnalyzerProcessor::consumeCells()
{
    if (sizeChangesWaiting.load (std::memory_order_acquire) > 0)
        return 0;

    auto& ring = worker.ring;
    const auto span = ring.getReadable (maxCellsPerWakeUp);

    if (span.count <= 0)
        return 0;

    {
        const std::lock_guard<std::mutex> input (inputLock);

        for (int c = 0; c < span.count; ++c)
        {
            const auto& cell = ring.getCell (span.first + static_cast<uint32_t> (c));

            for (int i = 0; i < cell.count; ++i)
            {
                const float x = cell.samples[i];

                secondary.push (x);

                if (primary.push (x))
                {
                    bool expected = true;

                    if (requested.compare_exchange_strong (expected, false, std::memory_order_acq_rel))
                    {
                        primary.transform (primarySpectrum.data());
                        computeDualResolutionSpectrum();
                    }
                }
            }
        }
    }

    ring.release (span.count);
    return span.count;
}

void FasterFFTAnalyzerProcessor::computeDualResolutionSpectrum()
{
    const int n = primary.getSize();

    if (n < 4 || secondary.getSize() != n / 2)
        return;

    secondary.transform (shortSpectrum.data());

    const float* p = primarySpectrum.data();
    const float* s = shortSpectrum.data();
    const float* previous = previousShortSpectrum.data();
    const double transientRatio = decibelsToGain (20.0); // a power rise of more than 10 dB

    std::unique_lock<std::mutex> output (outputLock);
    size_t count = 0;

    auto publish = [&] (double frequency, double re, double im)
    {
        dualFrequencies[count] = frequency;
        double* point = points.data() + 4 * count;
        point[0] = re;
        point[1] = im;
        point[2] = re;
        point[3] = im;
        ++count;
    };

    publish (0.0, p[0], 0.0);

    for (int k = 1; k < n / 4; ++k)
    {
        const double previousPower = powerOf (previous, k);
        const double shortPower = powerOf (s, k);

        if (previousPower == 0.0 || shortPower > transientRatio * previousPower)
        {
            // The short bin k has its centre at k * fs / (N/2), which is the
            // long bin 2k.
            publish (frequencies[static_cast<size_t> (2 * k)], s[2 * k], s[2 * k + 1]);
        }
        else
        {
            publish (frequencies[static_cast<size_t> (2 * k - 1)], p[4 * k - 2], p[4 * k - 1]);
            publish (frequencies[static_cast<size_t> (2 * k)], p[4 * k], p[4 * k + 1]);
        }
    }

    dualCount = count;
    std::copy (shortSpectrum.begin(), shortSpectrum.end(), previousShortSpectrum.begin());
    frameCounter.fetch_add (1, std::memory_order_acq_rel);
    output.unlock();

    publishAnswer (count);
}

void FasterFFTAnalyzerProcessor::publishAnswer (size_t count)
{
    // Built from what was just published, outside the output lock: only this
    // thread writes those values, and it holds the input lock, which a change
    // of size waits for.
    auto& answer = answers.startAnswer();

    for (size_t i = 0; i < count; ++i)
        answer.add (dualFrequencies[i]);

    for (size_t i = 0; i < 4 * count; ++i)
        answer.add (points[i]);

    answers.publish();
}
