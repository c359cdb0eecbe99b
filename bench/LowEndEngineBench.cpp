// Cost of the low-end engine in the processor's 32-frame chunks, against plain
// JUCE processors doing the same job, measured in the same run:
//   (a) minimum phase, all off            vs a Linkwitz-Riley mid/side split
//   (b) minimum phase, even/odd/dynamic/reflect on   (same reference)
//   (c) linear phase, all off             vs dsp::Convolution with a linear-phase FIR
//   (d) linear phase with fixed latency, every stage on, mix 50 %, width
//       +3.5 dB, a new frequency every chunk (the crossover fades never
//       end), bypass toggled every 0.5 s, the analyser fed (same reference)
// each at 44.1, 96 and 192 kHz in host blocks of 64 and 512 frames.
// Counters: ns per frame and the real-time factor; the mean and the worst
// host block against its duration; the worst chunk against the mean chunk;
// the reference's ns per frame and our cost as a ratio to it. Worst values
// leave out the blocks the system interrupted (BenchTiming.h).
//
// Also: the cost per frame of each optional stage of the minimum-phase path,
// switched on alone (BM_MinimumPhaseStage), and the cost on the audio thread
// of answering the editor's spectrum request, the first answers after a
// prepare and the steady ones (BM_SpectrumAnswer).

#include "dsp/engine/Decibels.h"
#include "dsp/engine/LowEndEngine.h"
#include "plugin/KvlHalyardAudioProcessor.h"
#include "bench/BenchTiming.h"

#include <benchmark/benchmark.h>
#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <chrono>
#include <cmath>
#include <memory>
#include <numbers>
#include <random>
#include <thread>
#include <utility>
#include <vector>

namespace
{
    using Clock = std::chrono::steady_clock;

    constexpr int referenceBlock = 512;
    constexpr double crossoverHz = 100.0;

    enum Scenario { minimumPhaseOff, minimumPhaseEffects, linearPhaseOff, worstCase };

    struct TestAudio
    {
        std::vector<double> left, right;

        TestAudio (double rate)
        {
            // Two seconds of noise with a low-frequency side tone, looped.
            const auto length = (std::size_t) (2.0 * rate) / referenceBlock * referenceBlock;
            left.resize (length);
            right.resize (length);
            std::mt19937 generator (17);
            std::uniform_real_distribution<double> noise (-0.3, 0.3);
            for (std::size_t i = 0; i < length; ++i)
            {
                const double side = 0.3 * std::sin (2.0 * std::numbers::pi * 45.0 * (double) i / rate);
                const double mid = noise (generator);
                left[i] = mid + side;
                right[i] = mid - side;
            }
        }

        std::size_t size() const { return left.size(); }
    };

    //==========================================================================
    // The reference for minimum phase: a fourth-order Linkwitz-Riley high-pass
    // on the side and its all-pass on the mid, per 32-frame chunk.
    class LinkwitzRileyMidSide
    {
    public:
        explicit LinkwitzRileyMidSide (double rate)
        {
            const juce::dsp::ProcessSpec spec { rate, 32, 1 };
            side.setType (juce::dsp::LinkwitzRileyFilterType::highpass);
            mid.setType (juce::dsp::LinkwitzRileyFilterType::allpass);
            for (auto* filter : { &side, &mid })
            {
                filter->prepare (spec);
                filter->setCutoffFrequency (crossoverHz);
            }
        }

        void process (double* left, double* right, int n)
        {
            for (int i = 0; i < n; ++i)
            {
                const double m = mid.processSample (0, (left[i] + right[i]) * 0.5);
                const double s = side.processSample (0, (left[i] - right[i]) * 0.5);
                left[i] = m + s;
                right[i] = m - s;
            }
        }

    private:
        juce::dsp::LinkwitzRileyFilter<double> side, mid;
    };

    // The reference for linear phase: the side through JUCE's zero-latency
    // partitioned convolution with a linear-phase high-pass FIR of the same
    // delay (2λ + 1 taps, centred on λ), the mid through a plain delay of λ.
    class ConvolutionMidSide
    {
    public:
        explicit ConvolutionMidSide (double rate)
        {
            const int latency = (int) LinearPhaseCrossover::latencyForSampleRate (rate);
            const int taps = 2 * latency + 1;

            // Windowed-sinc low-pass subtracted from a unit impulse.
            juce::AudioBuffer<float> impulse (1, taps);
            const double cutoff = crossoverHz / rate;
            for (int k = 0; k < taps; ++k)
            {
                const double t = k - latency;
                const double sinc = t == 0.0 ? 2.0 * cutoff : std::sin (2.0 * std::numbers::pi * cutoff * t) / (std::numbers::pi * t);
                const double window = 0.42 - 0.5 * std::cos (2.0 * std::numbers::pi * k / (taps - 1))
                                    + 0.08 * std::cos (4.0 * std::numbers::pi * k / (taps - 1));
                impulse.setSample (0, k, (float) ((t == 0.0 ? 1.0 : 0.0) - sinc * window));
            }

            const juce::dsp::ProcessSpec spec { rate, 32, 1 };
            convolution.prepare (spec);
            convolution.loadImpulseResponse (std::move (impulse), rate, juce::dsp::Convolution::Stereo::no,
                                             juce::dsp::Convolution::Trim::no, juce::dsp::Convolution::Normalise::no);
            midDelay.prepare (spec);
            midDelay.setMaximumDelayInSamples (latency + 1);
            midDelay.setDelay ((float) latency);

            // The impulse response is installed by a background thread.
            for (int attempt = 0; attempt < 2000 && convolution.getCurrentIRSize() != taps; ++attempt)
            {
                float scratch[32] = {};
                process32 (scratch, scratch);
                std::this_thread::sleep_for (std::chrono::milliseconds (2));
            }
            loaded = convolution.getCurrentIRSize() == taps;
        }

        bool isLoaded() const { return loaded; }

        void process (double* left, double* right, int n)
        {
            float mid[32], side[32];
            for (int i = 0; i < n; ++i)
            {
                mid[i] = (float) ((left[i] + right[i]) * 0.5);
                side[i] = (float) ((left[i] - right[i]) * 0.5);
            }

            process32 (mid, side, n);

            for (int i = 0; i < n; ++i)
            {
                left[i] = (double) mid[i] + (double) side[i];
                right[i] = (double) mid[i] - (double) side[i];
            }
        }

    private:
        void process32 (float* mid, float* side, int n = 32)
        {
            float* channels[] = { side };
            juce::dsp::AudioBlock<float> block (channels, 1, (size_t) n);
            convolution.process (juce::dsp::ProcessContextReplacing<float> (block));

            for (int i = 0; i < n; ++i)
            {
                midDelay.pushSample (0, mid[i]);
                mid[i] = midDelay.popSample (0);
            }
        }

        juce::dsp::Convolution convolution;
        juce::dsp::DelayLine<float, juce::dsp::DelayLineInterpolationTypes::None> midDelay;
        bool loaded = false;
    };

    // Runs the same work several times over from the same start and keeps,
    // for each host block and each chunk, its fastest time (BenchTiming::Fastest).
    struct Passes
    {
        BenchTiming::Fastest blocks, chunks;
        std::size_t numBlocks = 0;
        int chunksPerBlock = 0;

        Passes (int blockCount, int hostBlock)
            : numBlocks ((std::size_t) blockCount), chunksPerBlock ((hostBlock + 31) / 32)
        {
        }

        // The first blocks of a pass find a freshly made engine and cold
        // caches, which a running host never does: left out of the worst.
        static constexpr double warmUp = 1.0 / 20.0;

        // One pass: every block through processChunk, in chunks of 32 frames,
        // denormals flushed once per block as the processor does.
        template <typename Chunk>
        void run (int hostBlock, Chunk&& processChunk)
        {
            for (std::size_t b = 0; b < numBlocks; ++b)
            {
                const auto blockStart = std::chrono::steady_clock::now();
                {
                    juce::ScopedNoDenormals noDenormals;
                    int c = 0;
                    for (int done = 0; done < hostBlock; done += 32, ++c)
                    {
                        const auto start = std::chrono::steady_clock::now();
                        processChunk (std::min (32, hostBlock - done));
                        const double s = std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
                        chunks.keep (b * (std::size_t) chunksPerBlock + (std::size_t) c, s);
                    }
                }
                blocks.keep (b, std::chrono::duration<double> (std::chrono::steady_clock::now() - blockStart).count());
            }
        }
    };

    constexpr int passes = 5;

    // ns per frame of a reference over the test audio, in blocks of 32-frame chunks.
    template <typename Reference>
    double measureReference (Reference& reference, const TestAudio& audio)
    {
        const int numBlocks = (int) (audio.size() / referenceBlock);
        Passes timing (numBlocks, referenceBlock);
        std::vector<double> left (audio.left), right (audio.right);

        for (int pass = 0; pass < passes; ++pass)
        {
            std::size_t position = 0;
            timing.run (referenceBlock, [&] (int n)
            {
                reference.process (left.data() + position, right.data() + position, n);
                position += (std::size_t) n;
            });
            benchmark::DoNotOptimize (left.data());
        }
        return 1e9 * timing.blocks.mean() / referenceBlock;
    }

    void configure (LowEndEngine& engine, Scenario scenario, double rate)
    {
        engine.prepare (rate);

        const bool linear = scenario == linearPhaseOff || scenario == worstCase;
        const bool effects = scenario == minimumPhaseEffects || scenario == worstCase;
        engine.setFixedLatency (scenario == worstCase);
        engine.setLinearPhase (linear);
        engine.setFilter (crossoverHz, 0.5, scenario == worstCase ? decibelsToGain (-40.0) : 0.0);
        engine.setEffects (effects, effects, effects, effects, 1.0);
        engine.setWidthGain (scenario == worstCase ? decibelsToGain (3.5) : 1.0);
        engine.reset();
    }

    // Host blocks cut into chunks of 32 frames, as the processor does, with
    // denormals flushed once per block; each chunk and each block timed.
    void BM_LowEndEngine (benchmark::State& state)
    {
        const auto scenario = (Scenario) state.range (0);
        const double rate = (double) state.range (1);
        const int hostBlock = (int) state.range (2);

        TestAudio audio (rate);

        // The plain JUCE reference for the same job, measured first.
        double referenceNs = 0.0;
        if (scenario == minimumPhaseOff || scenario == minimumPhaseEffects)
        {
            LinkwitzRileyMidSide reference (rate);
            referenceNs = measureReference (reference, audio);
        }
        else
        {
            ConvolutionMidSide reference (rate);
            if (! reference.isLoaded())
            {
                state.SkipWithError ("the convolution's impulse response was not installed");
                return;
            }
            referenceNs = measureReference (reference, audio);
        }

        const bool analyserFed = scenario == worstCase;
        const auto bypassPeriod = (std::size_t) (0.5 * rate);
        const int numBlocks = (int) (audio.size() / (std::size_t) hostBlock);
        Passes timing (numBlocks, hostBlock);

        for (auto _ : state)
        {
            // Every pass from the same start, so that the blocks match up.
            state.PauseTiming();
            auto engine = std::make_unique<LowEndEngine>();
            configure (*engine, scenario, rate);
            std::size_t position = 0, chunkIndex = 0;
            bool bypass = false;
            state.ResumeTiming();

            timing.run (hostBlock, [&] (int n)
            {
                if (scenario == worstCase)
                {
                    // A new frequency for every chunk, as a fast automation would give.
                    engine->setFilter (crossoverHz + (double) (chunkIndex % 64), 0.5, decibelsToGain (-40.0));
                    if (position / bypassPeriod != (position + (std::size_t) n) / bypassPeriod)
                        engine->setBypass (bypass = ! bypass);
                }

                StereoChunk chunk (uninitialised);
                chunk.count = (unsigned) n;
                for (unsigned i = 0; i < chunk.count; ++i)
                    chunk[i] = { audio.left[position + i], audio.right[position + i] };

                engine->processBlock (chunk, false, ! analyserFed);
                benchmark::DoNotOptimize (chunk.frames);

                position += (std::size_t) n;
                ++chunkIndex;
            });
        }

        const double blockDuration = hostBlock / rate;
        const double meanBlock = timing.blocks.mean();
        const double ns = 1e9 * meanBlock / hostBlock;
        state.counters["ns_per_frame"] = ns;
        state.counters["realtime_factor"] = ns > 0.0 ? 1e9 / (ns * rate) : 0.0;
        state.counters["mean_block_vs_duration"] = meanBlock / blockDuration;
        state.counters["worst_block_vs_duration"] = timing.blocks.worst (Passes::warmUp) / blockDuration;
        state.counters["worst_chunk_vs_mean_chunk"] = timing.chunks.worst (Passes::warmUp) / timing.chunks.mean();
        state.counters["ref_ns_per_frame"] = referenceNs;
        state.counters["ratio_to_ref"] = referenceNs > 0.0 ? ns / referenceNs : 0.0;
    }

    void engineArguments (benchmark::internal::Benchmark* benchmark)
    {
        benchmark->ArgNames ({ "scenario", "rate", "block" });
        for (int scenario = minimumPhaseOff; scenario <= worstCase; ++scenario)
            for (int rate : { 44100, 96000, 192000 })
                for (int block : { 64, 512 })
                    benchmark->Args ({ scenario, rate, block });
    }

    //==========================================================================
    // The minimum-phase path at 48 kHz with one optional stage on (or none, or
    // all): the cost each stage adds is its figure minus the "none" figure.
    enum Stage { noStage, evenStage, oddStage, evenAndOdd, reflectStage, dynamicStage, mixStage, widthStage, everyStage };

    void BM_MinimumPhaseStage (benchmark::State& state)
    {
        const auto stage = (Stage) state.range (0);
        const double rate = 48000.0;
        TestAudio audio (rate);
        auto engine = std::make_unique<LowEndEngine>();
        engine->prepare (rate);

        const bool all = stage == everyStage;
        engine->setFilter (crossoverHz, 0.5, stage == mixStage || all ? decibelsToGain (-40.0) : 0.0);
        engine->setEffects (stage == dynamicStage || all, stage == reflectStage || all,
                            stage == evenStage || stage == evenAndOdd || all, stage == oddStage || stage == evenAndOdd || all, 1.0);
        engine->setWidthGain (stage == widthStage || all ? decibelsToGain (3.5) : 1.0);
        engine->reset();

        std::size_t position = 0;
        BenchTiming::Samples blocks;

        for (auto _ : state)
        {
            blocks.time ([&]
            {
                juce::ScopedNoDenormals noDenormals;
                for (int c = 0; c < referenceBlock; c += 32)
                {
                    StereoChunk chunk (uninitialised);
                    chunk.count = 32;
                    for (unsigned i = 0; i < chunk.count; ++i)
                        chunk[i] = { audio.left[position + i], audio.right[position + i] };
                    engine->processBlock (chunk, false, true);
                    benchmark::DoNotOptimize (chunk.frames);
                    position = (position + 32) % audio.size();
                }
            });
        }

        const double ns = 1e9 * blocks.percentile (0.5) / referenceBlock; // the median block: little disturbed by other processes
        state.counters["ns_per_frame"] = ns;
        state.counters["realtime_factor"] = ns > 0.0 ? 1e9 / (ns * rate) : 0.0;
    }

    //==========================================================================
    // The editor's spectrum request (data id 3) answered on the audio thread,
    // as the processor does between chunks: the first three answers after a
    // prepare that changes the analyser's size (from 48 kHz to the rate
    // measured), and the steady answers after them. Blocks of 512 frames run
    // between requests and the worker gets time to compute, untimed.
    // The processor keeps settings files: they go to a temporary data folder,
    // never the user's, and the JUCE runtime is up while it lives.
    class ProcessorEnvironment
    {
    public:
        ProcessorEnvironment()
        {
            std::string pattern = (std::filesystem::temp_directory_path() / "brackwater-bench-XXXXXX").string();
            if (mkdtemp (pattern.data()) != nullptr)
            {
                folder = pattern;
                setenv ("XDG_CONFIG_HOME", folder.c_str(), 1);
            }
        }

        ~ProcessorEnvironment()
        {
            std::error_code ignored;
            if (! folder.empty())
                std::filesystem::remove_all (folder, ignored);
        }

    private:
        std::string folder;
        juce::ScopedJuceInitialiser_GUI runtime;
    };

    void BM_SpectrumAnswer (benchmark::State& state)
    {
        const double rate = (double) state.range (0);
        const ProcessorEnvironment environment;
        auto processor = std::make_unique<KvlHalyardAudioProcessor>();
        processor->setEditorOpen (true);

        juce::AudioBuffer<double> block (2, 512);
        juce::MidiBuffer midi;
        juce::Random random (5);
        BenchTiming::Samples first, steady;

        for (auto _ : state)
        {
            for (double r : { 48000.0, rate })
            {
                processor->setRateAndBufferSizeDetails (r, 512);
                processor->prepareToPlay (r, 512);
            }

            int answers = 0;
            for (int k = 0; k < 20000 && answers < 8; ++k)
            {
                for (int c = 0; c < 2; ++c)
                    for (int i = 0; i < 512; ++i)
                        block.setSample (c, i, 0.5 * (2.0 * random.nextDouble() - 1.0));
                processor->processBlockDouble (block, midi, false);

                // Only calls that hand a spectrum over count.
                juce::var answer;
                const auto switches = BenchTiming::contextSwitches();
                const auto start = std::chrono::steady_clock::now();
                processor->getData (DataId::spectrum, answer);
                const double seconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();

                if (! answer.isArray())
                {
                    std::this_thread::sleep_for (std::chrono::microseconds (200));
                    continue;
                }

                auto& samples = answers++ < 3 ? first : steady;
                samples.total += seconds;
                ++samples.count;
                if (BenchTiming::contextSwitches() == switches)
                    samples.seconds.push_back (seconds);
            }
        }

        state.counters["first_answers_us"] = first.mean() * 1e6;
        state.counters["first_worst_us"] = first.worst() * 1e6;
        state.counters["steady_us"] = steady.mean() * 1e6;
        state.counters["steady_worst_us"] = steady.worst() * 1e6;
    }

    //==========================================================================
    // Thirty seconds of silence after loud noise, with every stage on, cost
    // no more per sample than the noise itself (no denormal slowdown).
    void BM_LowEndEngineSilenceAfterNoise (benchmark::State& state)
    {
        const double rate = 44100.0;
        TestAudio audio (rate);

        for (auto _ : state)
        {
            state.PauseTiming();
            auto engine = std::make_unique<LowEndEngine>();
            configure (*engine, worstCase, rate);
            state.ResumeTiming();

            BenchTiming::Samples noiseTimer, silenceTimer;
            std::size_t position = 0;
            auto runBlock = [&] (BenchTiming::Samples& timer, bool silent)
            {
                timer.time ([&]
                {
                    juce::ScopedNoDenormals noDenormals;
                    for (int c = 0; c < referenceBlock; c += 32)
                    {
                        StereoChunk chunk;
                        chunk.count = 32;
                        for (unsigned i = 0; i < 32; ++i)
                            chunk[i] = silent ? StereoSample {} : StereoSample { 3.0 * audio.left[position + i], 3.0 * audio.right[position + i] };
                        engine->processBlock (chunk, false, true);
                        benchmark::DoNotOptimize (chunk.frames);
                        position = (position + 32) % audio.size();
                    }
                });
            };

            const auto blocksPerSecond = (int) (rate / referenceBlock);
            for (int b = 0; b < 5 * blocksPerSecond; ++b)
                runBlock (noiseTimer, false);
            for (int b = 0; b < 30 * blocksPerSecond; ++b)
                runBlock (silenceTimer, true);

            state.counters["noise_ns_per_frame"] = 1e9 * noiseTimer.mean() / referenceBlock;
            state.counters["silence_ns_per_frame"] = 1e9 * silenceTimer.mean() / referenceBlock;
            state.counters["silence_vs_noise"] = silenceTimer.mean() / noiseTimer.mean();
        }
    }
} // namespace

BENCHMARK (BM_LowEndEngine)->Apply (engineArguments)->Iterations (passes)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_MinimumPhaseStage)->ArgName ("stage")->DenseRange (noStage, everyStage)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_SpectrumAnswer)->ArgName ("rate")->Arg (44100)->Arg (192000)->Iterations (6)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_LowEndEngineSilenceAfterNoise)->Iterations (1)->Unit (benchmark::kMillisecond);
