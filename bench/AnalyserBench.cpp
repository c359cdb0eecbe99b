// Costs of the spectrum analyser: the worker's cost per published spectrum
// against the real time one hop (N/10 samples) represents, the framing cost
// of an unwatched analyser per hop, the audio thread's cost of handing over
// one 32-sample chunk, and how long the destructor takes to stop the worker.
// "load_pct" is the wall time per iteration in percent of "realtime_us", the
// real time that iteration's samples represent, both from the same run.
#include "dsp/analyser/FasterFFTAnalyzerProcessor.h"
#include "tests/dsp/analyser/FasterFFTAnalyzerTestProbe.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <thread>
#include <vector>

namespace
{
using Probe = FasterFFTAnalyzerTestProbe;

// Wall time of the whole timing loop per iteration, in percent of the real
// time one iteration represents.
class LoadMeter
{
public:
    void start() { begin = std::chrono::steady_clock::now(); }

    void report (benchmark::State& state, double realSecondsPerIteration)
    {
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - begin;

        if (state.iterations() > 0)
            state.counters["load_pct"] = 100.0 * elapsed.count() / ((double) state.iterations() * realSecondsPerIteration);

        state.counters["realtime_us"] = 1.0e6 * realSecondsPerIteration;
    }

private:
    std::chrono::steady_clock::time_point begin;
};

// One hop of samples through the framers on this thread (worker stopped),
// with or without a spectrum asked for at every hop.
void runHops (benchmark::State& state, bool requestSpectra)
{
    const double sampleRate = (double) state.range (0);
    FasterFFTAnalyzerProcessor analyser;

    if (! Probe::stopWorker (analyser))
    {
        state.SkipWithError ("the worker did not stop");
        return;
    }

    analyser.prepare (sampleRate, 2.0);

    const int hop = analyser.getFftSize() / FasterFFTAnalyzerProcessor::primaryOverlap;
    std::vector<double> out;
    out.reserve (analyser.getMaxSpectrumValues());
    int lastSeen = 0;
    double chunk[32];
    int64_t position = 0;

    auto feed = [&] (int samples)
    {
        for (int done = 0; done < samples; done += 32)
        {
            const int count = std::min (32, samples - done);

            for (int i = 0; i < count; ++i, ++position)
                chunk[i] = std::sin (0.01 * (double) position) + 1.0e-3 * (double) (position % 7);

            analyser.pushChunk (chunk, count);

            while (Probe::consume (analyser) > 0)
            {
            }
        }
    };

    // Fill the history so that every hop completes a frame.
    feed (analyser.getFftSize() + hop);

    LoadMeter load;
    load.start();

    for (auto _ : state)
    {
        if (requestSpectra)
            analyser.getSpectrum (out, lastSeen);

        feed (hop);
        benchmark::DoNotOptimize (out.data());
    }

    load.report (state, hop / sampleRate);
    state.counters["fft_size"] = analyser.getFftSize();
}

void BM_AnalyserWorkerPerSpectrum (benchmark::State& state)
{
    runHops (state, true);
}
BENCHMARK (BM_AnalyserWorkerPerSpectrum)->Arg (48000)->Arg (192000)->Unit (benchmark::kMicrosecond);

void BM_AnalyserWorkerPerHopUnwatched (benchmark::State& state)
{
    runHops (state, false);
}
BENCHMARK (BM_AnalyserWorkerPerHopUnwatched)->Arg (48000)->Arg (192000)->Unit (benchmark::kMicrosecond);

// The audio thread's part: one chunk into the ring plus the wake-up, with
// the worker running and consuming concurrently.
void BM_AnalyserFeedChunk (benchmark::State& state)
{
    const double sampleRate = 48000.0;
    FasterFFTAnalyzerProcessor analyser;
    analyser.prepare (sampleRate, 2.0);
    double chunk[32];

    for (int i = 0; i < 32; ++i)
        chunk[i] = std::sin (0.1 * i);

    LoadMeter load;
    load.start();

    for (auto _ : state)
        benchmark::DoNotOptimize (analyser.pushChunk (chunk, 32));

    load.report (state, 32.0 / sampleRate);
}
BENCHMARK (BM_AnalyserFeedChunk);

// The destructor's stop, with the worker idle in its wait (busy 0) or held
// up by a backlog of large transforms at 192 kHz with spectra asked for
// (busy 1), of which it finishes only the batch it holds. The tests check
// that the worker ends by itself and leaves the backlog; this is how soon.
void BM_AnalyserStop (benchmark::State& state)
{
    const bool busy = state.range (0) != 0;
    std::vector<double> out;
    double chunk[32];

    for (auto _ : state)
    {
        state.PauseTiming();
        auto analyser = std::make_unique<FasterFFTAnalyzerProcessor>();

        if (busy)
        {
            analyser->prepare (192000.0, 2.0);
            out.reserve (analyser->getMaxSpectrumValues());
            int lastSeen = 0;

            for (int i = 0; i < 4000; ++i)
            {
                for (int k = 0; k < 32; ++k)
                    chunk[k] = std::sin (0.003 * (i * 32 + k));

                analyser->pushChunk (chunk, 32);
                analyser->getSpectrum (out, lastSeen);
            }
        }
        else
        {
            std::fill (std::begin (chunk), std::end (chunk), 0.0);
            analyser->pushChunk (chunk, 32);

            while (Probe::cellsWaiting (*analyser) > 0)
                std::this_thread::yield();
        }

        state.ResumeTiming();
        analyser.reset();
    }
}
BENCHMARK (BM_AnalyserStop)->ArgName ("busy")->Arg (0)->Arg (1)->Unit (benchmark::kMillisecond);
} // namespace
