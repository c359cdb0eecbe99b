#include <benchmark/benchmark.h>

#include "bench/BenchTiming.h"
#include "dsp/engine/AudioChunks.h"
#include "dsp/crossover/CascadeStateSpace.h"
#include "dsp/crossover/LinearPhaseCrossover.h"
#include "dsp/crossover/SlopeTables.h"
#include "dsp/crossover/MinimumPhaseCrossover.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <cstdint>
#include <cmath>
#include <memory>
#include <chrono>
#include <vector>

// Both crossovers on the side and mid of stereo chunks of 32 frames, the
// engine's chunk size, at 44.1 and 192 kHz. Figures from the same run:
//   time_per_sample    CPU time per frame (side, dry side and mid together);
//   x_realtime         seconds of audio processed per second of CPU time;
// and for the chunks around a linear-phase block's completion, the fastest of
// several identical passes (see BM_LinearPhaseWorstChunk); the tables a
// redesign builds; the backward pass's kernels per instruction set.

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

    double nuFor (double hz, double sampleRate) { return hz / sampleRate; }

    // A linear-phase crossover at the rate, running the benchmarks' first design.
    std::unique_ptr<LinearPhaseCrossover> runningLinearPhase (double sampleRate)
    {
        auto crossover = std::make_unique<LinearPhaseCrossover>();
        crossover->prepare (sampleRate);
        crossover->setFilter (70, nuFor (120.0, sampleRate));
        crossover->reset();
        return crossover;
    }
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
    auto crossover = runningLinearPhase (fs);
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

// The chunk that completes a linear-phase block and the one after it, with
// the crossover running on continuously:
//   redesign 0: a steady design; the chunk after the completing one (the
//               block's first read) finishes the block's backward pass;
//   redesign 1: a new design is asked for just before the chunk that
//               completes every other block, the latest it can come: the
//               request builds the design's tables and starts catching up on
//               the block with it, the completing chunk finishes catching up,
//               and the chunk after it finishes both stages' backward passes
//               (the old filter's and the new one's).
// Every pass runs the same audio and redesigns from the same start, and each
// timed span keeps its fastest time over the passes (as in
// LowEndEngineBench.cpp): what is left is the code's own cost, without the
// interruptions of a shared machine, and the worst of those is the worst
// case the code can cause. Counters in µs: the mean and worst completing
// chunk ("chunk"), the chunk after it ("next"), the request alone and with
// the completing chunk (an engine asks in the chunk it processes), the mean
// of all other chunks; the worst of them against the chunk's duration (32 / fs).
// Each for the best instruction set the processor has and for the narrower ones
// ("set": 2 AVX-512, 1 AVX2 with FMA, 0 SSE2; a set it lacks runs as its best).
namespace
{
    template <typename Work>
    double secondsFor (Work&& work)
    {
        const auto start = std::chrono::steady_clock::now();
        work();
        return std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
    }
} // namespace

static void BM_LinearPhaseWorstChunk (benchmark::State& state)
{
    const juce::ScopedNoDenormals noDenormals; // as the engine runs
    const double fs = (double) state.range (0);
    const bool redesign = state.range (1) != 0;
    constexpr std::size_t completions = 60;
    const auto used = CascadeStateSpace::useInstructionSet ((InstructionSet) state.range (2));
    state.SetLabel (used == InstructionSet::avx512 ? "avx512" : used == InstructionSet::avx2 ? "avx2" : "sse2");

    BenchTiming::Fastest completing, following, requests, withRequest;
    double otherSeconds = 0.0;
    std::int64_t otherCount = 0;

    for (auto _ : state)
    {
        state.PauseTiming();
        auto crossover = runningLinearPhase (fs);
        ChunkSource source;
        MonoChunk s, m;
        int design = 0;
        state.ResumeTiming();

        auto runChunk = [&] (unsigned n)
        {
            source.next (s, m);
            s.count = m.count = n;
            MonoChunk g = source.gain;
            g.count = n;
            const double seconds = secondsFor ([&] { crossover->process (s, m, g); });
            benchmark::DoNotOptimize (s.samples);
            return seconds;
        };

        for (std::size_t i = 0; i < completions; ++i)
        {
            // On to one chunk before a boundary, with no fade running.
            auto& stage = crossover->stageA();
            while (crossover->fadeCounter > 0 || crossover->waitingForSwitch
                   || stage.blockLength - stage.position != frames)
            {
                const unsigned toBoundary = stage.blockLength - stage.position;
                otherSeconds += runChunk (toBoundary > frames && toBoundary < 2 * frames ? toBoundary - frames : frames);
                ++otherCount;
            }

            double request = 0.0;
            if (redesign)
            {
                const int alternate = ++design & 1;
                request = secondsFor ([&] { crossover->setFilter (70 + alternate, nuFor (120.0 + 10.0 * alternate, fs)); });
            }

            const double chunk = runChunk (frames);
            completing.keep (i, chunk);
            requests.keep (i, request);
            withRequest.keep (i, request + chunk);
            following.keep (i, runChunk (frames));
        }
    }

    CascadeStateSpace::useInstructionSet (InstructionSet::avx512);

    const double us = 1e6, chunkDuration = frames / fs;
    state.counters["chunk_mean_us"] = completing.mean() * us;
    state.counters["chunk_worst_us"] = completing.worst() * us;
    state.counters["next_mean_us"] = following.mean() * us;
    state.counters["next_worst_us"] = following.worst() * us;
    state.counters["request_us"] = requests.mean() * us;
    state.counters["with_request_worst_us"] = withRequest.worst() * us;
    state.counters["other_chunks_us"] = otherCount > 0 ? otherSeconds / (double) otherCount * us : 0.0;
    state.counters["worst_vs_realtime"] = std::max ({ withRequest.worst(), following.worst() }) / chunkDuration;
    state.counters["realtime_us"] = chunkDuration * us;
}
BENCHMARK (BM_LinearPhaseWorstChunk)->ArgNames ({ "fs", "redesign", "set" })
    ->ArgsProduct ({ { 44100, 192000 }, { 0, 1 }, { 2, 1, 0 } })
    ->Iterations (7)->Unit (benchmark::kMillisecond);

// The tables a linear-phase redesign builds for the backward pass (impulse
// states, responses, matrices), for a three-section design at 192 kHz: the
// audio thread pays this once per redesign.
static void BM_LinearPhaseDesignTables (benchmark::State& state)
{
    BiquadCascade cascades[2];
    for (int i = 0; i < 2; ++i)
        cascades[i].setFromAnalog (SlopeTables::linearPhaseFilter (70 + i), nuFor (120.0 + 10.0 * i, 192000.0));

    auto design = std::make_unique<CascadeStateSpace::Design>();
    int which = 0;

    for (auto _ : state)
    {
        design->setFrom (cascades[++which & 1]);
        benchmark::DoNotOptimize (design.get());
    }
}
BENCHMARK (BM_LinearPhaseDesignTables)->Unit (benchmark::kMicrosecond);
// The four kernels of a block's backward pass at 192 kHz (L = 19200), per
// instruction set (0 SSE2, 1 AVX2 with FMA, 2 AVX-512; a set the processor
// lacks runs as the best it has): the sums of a whole block from rest (what a
// redesign just before the boundary has to catch up on), the group ends, the
// carries across groups, and a tail scan over T = 9600 samples with no early stop.
static void BM_LinearPhaseKernels (benchmark::State& state)
{
    namespace S = CascadeStateSpace;
    const auto used = S::useInstructionSet ((InstructionSet) state.range (0));
    state.SetLabel (used == InstructionSet::avx512 ? "avx512" : used == InstructionSet::avx2 ? "avx2" : "sse2");

    BiquadCascade cascade;
    cascade.setFromAnalog (SlopeTables::linearPhaseFilter (70), nuFor (120.0, 192000.0));
    auto design = std::make_unique<S::Design>();
    design->setFrom (cascade);

    constexpr unsigned length = 19200, segments = length / S::segmentLength, groups = segments / S::segmentsPerGroup;
    std::vector<double> block (length), tail (length / 2);
    for (unsigned i = 0; i < length; ++i)
        block[i] = std::sin (0.01 * i);
    std::vector<S::State> ends (segments), groupEnds (groups + 1), entering (groups + 1);
    S::endStatesFromRest (*design, block.data(), length, 0, segments, ends.data());
    S::groupEndsFromSegments (*design, ends.data(), segments, 0, groups, groupEnds.data());

    for (auto _ : state)
    {
        switch (state.range (1))
        {
            case 0: S::endStatesFromRest (*design, block.data(), length, 0, segments, ends.data()); break;
            case 1: S::groupEndsFromSegments (*design, ends.data(), segments, 0, groups, groupEnds.data()); break;
            case 2: S::carryBack (design->groupStep, {}, groupEnds.data(), groups, entering.data()); break;
            default: S::scanTail (*design, ends[0], 0.5, length / 2, 0.0, tail.data() + length / 2 - 1); break;
        }
        benchmark::DoNotOptimize (ends.data());
        benchmark::DoNotOptimize (tail.data());
    }

    S::useInstructionSet (InstructionSet::avx512);
}
BENCHMARK (BM_LinearPhaseKernels)->ArgNames ({ "set", "kernel" })->ArgsProduct ({ { 0, 1, 2 }, { 0, 1, 2, 3 } })
    ->Unit (benchmark::kMicrosecond);
