// Cost of one product-editor frame on the message thread: the frame tick with
// a fresh spectrum and filter curve from the processor, as it runs 100 times
// a second. "core_pct" is the share of one core that 100 such frames a second
// take. Needs an X display (run it under xvfb-run); without one it reports an
// error instead of a number.
#include "editor/product/KvlHalyardAudioProcessorEditor.h"
#include "plugin/KvlHalyardAudioProcessor.h"
#include "tests/common/XServerAtoms.h"

#include <benchmark/benchmark.h>

#include <chrono>

namespace
{
void productEditorFrame (benchmark::State& state)
{
    if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
    {
        state.SkipWithError ("no X display: run under xvfb-run");
        return;
    }

    primeXServerAtoms();
    tolerateXProtocolErrors();
    juce::ScopedJuceInitialiser_GUI juceRuntime;
    KvlHalyardAudioProcessor processor;
    constexpr int blockSize = 480; // 10 ms at 48 kHz: one block per frame
    processor.setPlayConfigDetails (2, 2, 48000.0, blockSize);
    processor.prepareToPlay (48000.0, blockSize);

    {
        KvlHalyardAudioProcessorEditor editor (processor);
        editor.addToDesktop (0);
        editor.setVisible (true);

        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        juce::Random random (1);
        double frameSeconds = 0.0;

        for (auto _ : state)
        {
            // The audio thread's part, outside the timing: a block of noise,
            // which also answers the last frame's requests and forces a new
            // filter curve to be published.
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < blockSize; ++i)
                    buffer.setSample (ch, i, random.nextFloat() * 0.2f - 0.1f);

            processor.sendControlMessage (juce::var());
            processor.processBlock (buffer, midi);

            const auto begin = std::chrono::steady_clock::now();
            editor.frameTick();
            const std::chrono::duration<double> took = std::chrono::steady_clock::now() - begin;
            frameSeconds += took.count();
            state.SetIterationTime (took.count());
        }

        if (state.iterations() > 0)
            state.counters["core_pct"] = 100.0 * 100.0 * frameSeconds / (double) state.iterations();

        processor.editorBeingDeleted (&editor);
    }

    processor.releaseResources();
}
} // namespace

BENCHMARK (productEditorFrame)->UseManualTime()->Unit (benchmark::kMicrosecond)->Iterations (2000);
