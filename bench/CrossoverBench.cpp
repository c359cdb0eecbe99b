#include <benchmark/benchmark.h>

#include "dsp/engine/AudioChunks.h"
#include "dsp/crossover/LinearPhaseCrossover.h"
#include "dsp/crossover/MinimumPhaseCrossover.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <ctime>
#include <cmath>
#include <memory>
#include <vector>

// Both crossovers on the side and mid of stereo chunks of 32 frames, the
// engine's chunk size, at 44.1 and 192 kHz. Figures from the same run:
//   time_per_sample    CPU time per frame (side, dry side and mid together);
//   x_realtime         seconds of audio processed per second of CPU time;
// and for the worst chunk (the one that completes a linear-phase block while a
// redesign switches, so that both stages run their backward pass), timed alone
// with the thread's CPU clock so that preemption by other processes does not count:
//   mean_chunk_us, worst_chunk_us and both against the chunk's real-time duration (32 / fs).

namespace
{
    constexpr unsigned frames = 32;

    // Two detuned tones on the side, one on the mid, computed once and handed
    // out chunk by chunk (the copy is all the timed loop pays for them).
    struct ChunkSource
    {
        static constexpr unsigned numChunks = 1021;
        std::vector<double> sideSignal, midSignal;
        MonoChunk gain;
        unsigned chunkIndex = 0;

        ChunkSource() : sideSignal (numChunks * frames), midSignal (numChunks * frames)
        {
            for (unsigned n = 0; n < numChunks * frames; ++n)
            {
                sideSignal[n] = 0.5 * std::sin (0.0031 * n) + 0.1 * std::sin (0.37 * n);
                midSignal[n] = 0.5 * std::cos (0.0029 * n);
            }
            gain.count = frames;
            gain.fill (0.2);
        }

        void next (MonoChunk& s, MonoChunk& m) noexcept
        {
            s.count = m.count = frames;
            std::copy_n (sideSignal.data() + chunkIndex * frames, frames, s.samples);
            std::copy_n (midSignal.data() + chunkIndex * frames, frames, m.samples);
            chunkIndex = (chunkIndex + 1) % numChunks;
        }
    };

    void setRateCounters (benchmark::State& state, double sampleRate)
    {
        using C = benchmark::Counter;
        const double samples = (double) state.iterations() * frames;
        state.counters["time_per_sample"] = C (samples, C::kIsRate | C::kInvert);
        state.counters["x_realtime"] = C (samples / sampleRate, C::kIsRate);
    }

    double threadSeconds()
    {
        timespec t {};
        clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
        return (double) t.tv_sec + 1e-9 * (double) t.tv_nsec;
    }

    double nuFor (double hz, double sampleRate) { return hz / sampleRate; }
} // namespace

static void BM_MinimumPhaseCrossover (benchmark::State& state)
{
    const juce::ScopedNoDenormals noDenormals; // as the engine runs
    const double fs = (double) state.range (0);
    const bool fading = state.range (1) != 0;
    MinimumPhaseCrossover crossover;
    crossover.setFadeLength (fs);
    crossover.setFilter (70, nuFor (120.0, fs));
    crossover.reset();

    ChunkSource source;
    MonoChunk s, m;
    int design = 0;

    for (auto _ : state)
    {
        // While fading both filters run: keep a fade going all the time.
        if (fading && crossover.fadeCounter == 0)
            crossover.setFilter (70 + (++design & 1), nuFor (120.0, fs));

        source.next (s, m);
        crossover.process (s, m, source.gain);
        benchmark::DoNotOptimize (s.samples);
        benchmark::DoNotOptimize (m.samples);
    }
    setRateCounters (state, fs);
}
BENCHMARK (BM_MinimumPhaseCrossover)->ArgNames ({ "fs", "fading" })->Args ({ 44100, 0 })->Args ({ 44100, 1 })->Args ({ 192000, 0 })->Args ({ 192000, 1 });

// Linear phase, averaged over whole blocks: the per-sample forward pass plus the
// backward pass once per block, with or without a fade running (both stages).
static void BM_LinearPhaseCrossover (benchmark::State& state)
{
    const juce::ScopedNoDenormals noDenormals; // as the engine runs
    const double fs = (double) state.range (0);
    const bool fading = state.range (1) != 0;
    auto crossover = std::make_unique<LinearPhaseCrossover>();
    crossover->prepare (fs);
    crossover->setFilter (70, nuFor (120.0, fs));
    crossover->reset();

    ChunkSource source;
    MonoChunk s, m;
    int design = 0;

    for (auto _ : state)
    {
        if (fading && crossover->fadeCounter == 0 && ! crossover->waitingForSwitch)
            crossover->setFilter (70 + (++design & 1), nuFor (120.0, fs));

        source.next (s, m);
        crossover->process (s, m, source.gain);
        benchmark::DoNotOptimize (s.samples);
        benchmark::DoNotOptimize (m.samples);
    }
    setRateCounters (state, fs);
}
BENCHMARK (BM_LinearPhaseCrossover)->ArgNames ({ "fs", "fading" })->Args ({ 44100, 0 })->Args ({ 44100, 1 })->Args ({ 192000, 0 })->Args ({ 192000, 1 });

// The worst chunk of all: a redesign is waiting and the chunk completes
// stageA's block, so stageA switches and both stages run their backward pass
// (L + T samples each) while the fade starts. Only that chunk is timed.
static void BM_LinearPhaseWorstChunk (benchmark::State& state)
{
    const juce::ScopedNoDenormals noDenormals; // as the engine runs
    const double fs = (double) state.range (0);

    // A crossover one chunk short of a block boundary, with a redesign waiting.
    auto prepared = std::make_unique<LinearPhaseCrossover>();
    prepared->prepare (fs);
    prepared->setFilter (70, nuFor (120.0, fs));
    prepared->reset();

    ChunkSource source;
    MonoChunk s, m;
    for (unsigned toGo = prepared->stageA().blockLength - frames; toGo > 0;)
    {
        source.next (s, m);
        s.count = m.count = std::min (frames, toGo);
        MonoChunk g = source.gain;
        g.count = s.count;
        prepared->process (s, m, g);
        toGo -= s.count;
    }
    prepared->setFilter (71, nuFor (130.0, fs));

    auto work = std::make_unique<LinearPhaseCrossover> (*prepared);
    double worstSeconds = 0.0, totalSeconds = 0.0;

    for (auto _ : state)
    {
        *work = *prepared; // untimed: back to the state before the boundary
        source.next (s, m);

        const double start = threadSeconds();
        work->process (s, m, source.gain);
        const double seconds = threadSeconds() - start;

        benchmark::DoNotOptimize (s.samples);
        worstSeconds = std::max (worstSeconds, seconds);
        totalSeconds += seconds;
        state.SetIterationTime (seconds);

        if (work->waitingForSwitch)
        {
            state.SkipWithError ("the timed chunk did not complete the block");
            break;
        }
    }

    const double chunkDuration = frames / fs;
    const double meanSeconds = totalSeconds / (double) std::max<benchmark::IterationCount> (1, state.iterations());
    state.counters["mean_chunk_us"] = meanSeconds * 1e6;
    state.counters["mean_vs_realtime"] = meanSeconds / chunkDuration;
    state.counters["worst_chunk_us"] = worstSeconds * 1e6;
    state.counters["worst_vs_realtime"] = worstSeconds / chunkDuration;
    state.counters["realtime_us"] = chunkDuration * 1e6;
}
BENCHMARK (BM_LinearPhaseWorstChunk)->ArgNames ({ "fs" })->Arg (44100)->Arg (192000)->UseManualTime()->Unit (benchmark::kMicrosecond);
