#pragma once

#include "dsp/analyser/AlignedAllocator.h"
#include "dsp/analyser/AnalyserSampleRing.h"
#include "dsp/analyser/SpectrumAnswerExchange.h"
#include "dsp/analyser/StftFramer.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

class FasterFFTAnalyzerTestProbe;

// The spectrum analyser of the side signal.
//
// The audio thread hands chunks of samples to pushChunk(), which copies them
// into a lock-free ring; the worker thread "FasterFFTAnalyzer" looks for them
// every few milliseconds, less often while none arrive (a wake-up from the
// audio thread would take a lock and a system call there, tens of
// microseconds in a virtual machine). The
// worker feeds every sample into two STFT framers, a long one (N points, a new
// frame every N/10 samples) for frequency resolution and a half-length one for
// time resolution, and, only when a spectrum has been asked for since the last
// one, transforms the newest frame and publishes a spectrum: the long bins,
// except where a short bin's power jumped by more than 10 dB since the
// previous spectrum (a transient), where the short bin stands instead.
//
// Published layout (see getSpectrum): n frequencies in Hz, ascending, then n
// points of four doubles (re, im, re, im): the same complex value twice, one
// per display channel. The vector has 5 * n values.
class FasterFFTAnalyzerProcessor
{
public:
    using FloatArray = StftFramer::FloatArray;
    using SampleCell = AnalyserSampleRing::SampleCell;

    static constexpr int primaryOverlap = 10;
    static constexpr int secondaryOverlap = 5;
    static constexpr int maxCellsPerWakeUp = 128;
    // How often the worker looks for samples: while they arrive, and after
    // this many looks found none (a quarter of a second).
    static constexpr int pollIntervalMs = 4;
    static constexpr int idlePollIntervalMs = 50;
    static constexpr int emptyLooksBeforeIdling = 64;

    // Starts the worker thread, which idles until samples arrive.
    FasterFFTAnalyzerProcessor();

    // Stops the worker (it exits within a few milliseconds in every state).
    ~FasterFFTAnalyzerProcessor();

    FasterFFTAnalyzerProcessor (const FasterFFTAnalyzerProcessor&) = delete;
    FasterFFTAnalyzerProcessor& operator= (const FasterFFTAnalyzerProcessor&) = delete;

    // Message thread: sets the transform size for the smallest 2^a 3^b 5^c
    // (a >= 5) that gives a bin width no wider than requestedBinWidth (about).
    // Allocates and plans; the worker and getSpectrum never see a half-changed
    // size.
    void prepare (double sampleRate, double requestedBinWidth);

    // Audio thread: stores one chunk (at most AnalyserSampleRing::samplesPerCell
    // samples; longer chunks take several cells) for the worker. Never blocks
    // and makes no system call; a chunk that finds the ring full is dropped
    // (result false).
    bool pushChunk (const double* samples, int numSamples) noexcept;
    bool pushChunk (const float* samples, int numSamples) noexcept;

    // Audio thread: asks for a spectrum and copies the newest one into out
    // when it is newer than lastSeen (then lastSeen is updated and the result
    // is true). Returns false, leaving out and lastSeen alone, when there is
    // nothing new - or when the worker is busy with the buffers right now, in
    // which case the next call gets it. out is resized; reserve
    // getMaxSpectrumValues() beforehand to keep the audio thread from
    // allocating.
    bool getSpectrum (std::vector<double>& out, int& lastSeen);

    // Audio thread: asks for a spectrum and, when one newer than the last
    // taken is ready, makes `out` an array var of it (the layout above). The
    // worker built that array; taking it copies nothing and allocates
    // nothing. The caller hands it on to the editor, which copies the values
    // out before it asks again (SpectrumAnswerExchange).
    bool takeSpectrumAnswer (juce::var& out) noexcept;

    // The transform size rule, exposed for tests and for callers that need to
    // know the resolution: target = floor(sampleRate / binWidth + 0.5).
    static int findFftSize (double sampleRate, double requestedBinWidth);
    static uint64_t findFftSizeForTarget (uint64_t target);

    int getFftSize() const noexcept { return primary.getSize(); }
    double getBinWidth() const noexcept { return binWidth; }
    double getSampleRate() const noexcept { return sampleRate; }

    // The most values getSpectrum can write at the current size.
    size_t getMaxSpectrumValues() const noexcept { return 5 * frequencies.size(); }

    // The worker thread: holds the ring and consumes it.
    class AsyncThread : public juce::Thread
    {
    public:
        explicit AsyncThread (FasterFFTAnalyzerProcessor& owner);
        ~AsyncThread() override;

        // The owner's thread: returns once the worker has ended.
        void stop();

        void run() override;

        AnalyserSampleRing ring;

    private:
        FasterFFTAnalyzerProcessor& owner;
    };

private:
    friend class FasterFFTAnalyzerTestProbe;

    template <typename SampleType>
    bool pushSamples (const SampleType* samples, int numSamples) noexcept;

    // Worker: one wake-up's worth of cells. Returns the number consumed.
    int consumeCells();
    void computeDualResolutionSpectrum();
    void publishAnswer (size_t count);

    StftFramer primary;
    double binWidth = 0.0;
    double sampleRate = 0.0;
    FloatArray primarySpectrum;
    std::mutex inputLock;                   // framers and sizes
    std::vector<double> frequencies;        // N/2 + 1: k * fs / N
    std::vector<double> points;             // 4 * (N/2 + 1)
    std::mutex outputLock;                  // frequencies, points, published count
    std::atomic<bool> requested { false };
    // Raised while prepare waits for the locks: the worker then leaves the
    // backlog alone, so a steady stream of chunks cannot keep a size change
    // waiting (std::mutex hands a lock back to the thread that just let it go).
    std::atomic<int> sizeChangesWaiting { 0 };
    std::atomic<int32_t> frameCounter { 0 };
    StftFramer secondary;
    FloatArray shortSpectrum;
    FloatArray previousShortSpectrum;
    std::vector<double> dualFrequencies;    // N/2 + 1
    uint64_t dualCount = 0;
    SpectrumAnswerExchange answers;         // the same spectra as arrays for the editor
    AsyncThread worker;                     // last: stopped before the rest goes
};
