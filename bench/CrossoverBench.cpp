#include <benchmark/benchmark.h>

#include "dsp/engine/AudioChunks.h"
#include "dsp/crossover/CascadeStateSpace.h"
#include "dsp/crossover/LinearPhaseCrossover.h"
#include "dsp/crossover/SlopeTables.h"
#include "dsp/crossover/MinimumPhaseCrossover.h"
#include "bench/BenchTiming.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <cstdint>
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

// The chunk that completes a linear-phase block, with the crossover running
// on continuously:
//   redesign 0: a steady design; the completing chunk finishes one stage's
//               backward pass;
//   redesign 1: a new design is asked for one chunk before every other block
//               boundary, so the completing chunk finishes both stages' passes
//               (the old filter and the new one, which also catches up on the
//               whole block with the new design); "request_us" is the
//               redesign call itself.
// Counters: mean and worst (uninterrupted, see BenchTiming.h) completing
// chunk in µs and against the chunk's duration (32 / fs), the same for the
// chunk after it (the first read of the completed block, which finishes its
// backward pass), and the mean of all other chunks.
static void BM_LinearPhaseWorstChunk (benchmark::State& state)
{
    const juce::ScopedNoDenormals noDenormals; // as the engine runs
    const double fs = (double) state.range (0);
    const bool redesign = state.range (1) != 0;

    auto crossover = std::make_unique<LinearPhaseCrossover>();
    crossover->prepare (fs);
    crossover->setFilter (70, nuFor (120.0, fs));
    crossover->reset();

    ChunkSource source;
    MonoChunk s, m;
    BenchTiming::Samples completing, following, others, requests;
    int design = 0;

    auto runChunk = [&] (unsigned n, BenchTiming::Samples& samples)
    {
        source.next (s, m);
        s.count = m.count = n;
        MonoChunk g = source.gain;
        g.count = n;
        samples.time ([&] { crossover->process (s, m, g); });
        benchmark::DoNotOptimize (s.samples);
    };

    for (auto _ : state)
    {
        // On to one chunk before a boundary, with no fade running.
        auto& stage = crossover->stageA();
        while (crossover->fadeCounter > 0 || crossover->waitingForSwitch
               || stage.blockLength - stage.position != frames)
        {
            const unsigned toBoundary = stage.blockLength - stage.position;
            runChunk (toBoundary > frames && toBoundary < 2 * frames ? toBoundary - frames : frames, others);
        }

        if (redesign)
        {
            const int alternate = ++design & 1;
            requests.time ([&] { crossover->setFilter (70 + alternate, nuFor (120.0 + 10.0 * alternate, fs)); });
        }

        runChunk (frames, completing);
        state.SetIterationTime (completing.seconds.empty() ? 0.0 : completing.seconds.back());
        runChunk (frames, following);
    }

    const double chunkDuration = frames / fs;
    state.counters["mean_chunk_us"] = completing.mean() * 1e6;
    state.counters["mean_vs_realtime"] = completing.mean() / chunkDuration;
    state.counters["worst_chunk_us"] = completing.worst() * 1e6;
    state.counters["p90_chunk_us"] = completing.percentile (0.9) * 1e6;
    state.counters["worst_vs_realtime"] = completing.worst() / chunkDuration;
    state.counters["next_mean_us"] = following.mean() * 1e6;
    state.counters["next_worst_us"] = following.worst() * 1e6;
    state.counters["other_chunks_us"] = others.mean() * 1e6;
    state.counters["request_us"] = requests.mean() * 1e6;
    state.counters["realtime_us"] = chunkDuration * 1e6;
}
// A fixed number of completing chunks: the chunks between them are timed as
// well, and once the completing chunk is cheap, a run to a minimum of manual
// time would take many minutes of those.
BENCHMARK (BM_LinearPhaseWorstChunk)->ArgNames ({ "fs", "redesign" })
    ->Args ({ 44100, 0 })->Args ({ 44100, 1 })->Args ({ 192000, 0 })->Args ({ 192000, 1 })
    ->Iterations (300)->UseManualTime()->Unit (benchmark::kMicrosecond);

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
