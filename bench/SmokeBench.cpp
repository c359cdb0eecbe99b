/*
 * Times clearing a two-channel, 32-sample buffer of doubles, one clear per iteration.
 */
#include <benchmark/benchmark.h>
#include <juce_audio_basics/juce_audio_basics.h>

static void BM_BufferClear (benchmark::State& state)
{
    juce::AudioBuffer<double> buffer (2, 32);
    for (auto _ : state)
    {
        buffer.clear();
        // Handing the first channel's pointer to DoNotOptimize keeps the clear from being dropped
        // as unused.
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }
}
BENCHMARK (BM_BufferClear);
