// Cost of the low-end engine in the processor's 32-frame chunks, against plain
// JUCE processors doing the same job, measured in the same run:
//   (a) minimum phase, all off            vs a Linkwitz-Riley mid/side split
//   (b) minimum phase, even/odd/dynamic/reflect on   (same reference)
//   (c) linear phase, all off             vs dsp::Convolution with a linear-phase FIR
//   (d) linear phase with fixed latency, every stage on, mix 50 %, width
//       +3.5 dB, a new frequency every chunk (the crossover fades never
//       end), bypass toggled every 0.5 s, the analyser fed (same reference)
// Counters: ns per sample, real-time factor, the worst host block of 512
// frames against its duration (and the 99.9th percentile block, which a busy
// machine's preemptions do not reach), the reference's ns per sample and our
// cost as a ratio to it.

#include "dsp/engine/Decibels.h"
#include "dsp/engine/LowEndEngine.h"

#include <benchmark/benchmark.h>
#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <numbers>
#include <random>
#include <thread>
#include <vector>

namespace
{
    using Clock = std::chrono::steady_clock;

    constexpr int hostBlock = 512;
    constexpr double crossoverHz = 100.0;

    enum Scenario { minimumPhaseOff, minimumPhaseEffects, linearPhaseOff, worstCase };

    struct TestAudio
    {
        std::vector<double> left, right;

        TestAudio (double rate)
        {
            // Two seconds of noise with a low-frequency side tone, looped.
            const auto length = (std::size_t) (2.0 * rate) / hostBlock * hostBlock;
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

    struct BlockTimer
    {
        double totalSeconds = 0.0;
        double worstSeconds = 0.0;
        std::size_t frames = 0;
        std::vector<double> blockSeconds;

        BlockTimer() { blockSeconds.reserve (1 << 20); }

        template <typename Work>
        void time (Work&& work, int numFrames)
        {
            const auto start = Clock::now();
            work();
            const double seconds = std::chrono::duration<double> (Clock::now() - start).count();
            totalSeconds += seconds;
            worstSeconds = std::max (worstSeconds, seconds);
            frames += (std::size_t) numFrames;
            blockSeconds.push_back (seconds);
        }

        double nsPerSample() const { return frames > 0 ? 1e9 * totalSeconds / (double) frames : 0.0; }

        // The block time that 99.9 % of the blocks stay below: the worst
        // block without the odd preemption by the system.
        double percentileSeconds (double fraction)
        {
            if (blockSeconds.empty())
                return 0.0;
            const auto index = (std::size_t) (fraction * (double) (blockSeconds.size() - 1));
            std::nth_element (blockSeconds.begin(), blockSeconds.begin() + (long) index, blockSeconds.end());
            return blockSeconds[index];
        }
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

    // ns per sample of a reference over one second of the test audio in host
    // blocks of 32-frame chunks.
    template <typename Reference>
    double measureReference (Reference& reference, const TestAudio& audio, double rate)
    {
        juce::ScopedNoDenormals noDenormals;
        std::vector<double> left (hostBlock), right (hostBlock);
        BlockTimer timer;
        std::size_t position = 0;

        const auto blocks = std::max (64, (int) (rate / hostBlock));
        for (int b = 0; b < blocks; ++b)
        {
            std::copy_n (audio.left.begin() + (long) position, hostBlock, left.begin());
            std::copy_n (audio.right.begin() + (long) position, hostBlock, right.begin());
            position = (position + hostBlock) % audio.size();

            timer.time ([&]
            {
                for (int c = 0; c < hostBlock; c += 32)
                    reference.process (left.data() + c, right.data() + c, 32);
            }, hostBlock);
            benchmark::DoNotOptimize (left.data());
        }
        return timer.nsPerSample();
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

    void BM_LowEndEngine (benchmark::State& state)
    {
        const auto scenario = (Scenario) state.range (0);
        const double rate = (double) state.range (1);

        TestAudio audio (rate);
        auto engine = std::make_unique<LowEndEngine>();
        configure (*engine, scenario, rate);

        // The plain JUCE reference for the same job, measured first.
        double referenceNs = 0.0;
        if (scenario == minimumPhaseOff || scenario == minimumPhaseEffects)
        {
            LinkwitzRileyMidSide reference (rate);
            referenceNs = measureReference (reference, audio, rate);
        }
        else
        {
            ConvolutionMidSide reference (rate);
            if (! reference.isLoaded())
            {
                state.SkipWithError ("the convolution's impulse response was not installed");
                return;
            }
            referenceNs = measureReference (reference, audio, rate);
        }

        const bool analyserFed = scenario == worstCase;
        const auto bypassPeriod = (std::size_t) (0.5 * rate);
        std::size_t position = 0, processed = 0, chunkIndex = 0;
        bool bypass = false;
        BlockTimer timer;

        for (auto _ : state)
        {
            timer.time ([&]
            {
                for (int c = 0; c < hostBlock; c += 32)
                {
                    if (scenario == worstCase)
                    {
                        // A new frequency for every chunk, as a fast automation would give.
                        engine->setFilter (crossoverHz + (double) (chunkIndex % 64), 0.5, decibelsToGain (-40.0));
                        if (processed / bypassPeriod != (processed + 32) / bypassPeriod)
                            engine->setBypass (bypass = ! bypass);
                    }

                    StereoChunk chunk;
                    chunk.count = 32;
                    for (unsigned i = 0; i < 32; ++i)
                        chunk[i] = { audio.left[position + i], audio.right[position + i] };

                    engine->processBlock (chunk, false, ! analyserFed);
                    benchmark::DoNotOptimize (chunk.frames);

                    position = (position + 32) % audio.size();
                    processed += 32;
                    ++chunkIndex;
                }
            }, hostBlock);
        }

        const double ns = timer.nsPerSample();
        state.counters["ns_per_sample"] = ns;
        state.counters["realtime_factor"] = ns > 0.0 ? 1e9 / (ns * rate) : 0.0;
        state.counters["worst_block_vs_duration"] = timer.worstSeconds / (hostBlock / rate);
        state.counters["p999_block_vs_duration"] = timer.percentileSeconds (0.999) / (hostBlock / rate);
        state.counters["ref_ns_per_sample"] = referenceNs;
        state.counters["ratio_to_ref"] = referenceNs > 0.0 ? ns / referenceNs : 0.0;
        state.SetItemsProcessed ((int64_t) timer.frames);
    }

    void engineArguments (benchmark::internal::Benchmark* benchmark)
    {
        benchmark->ArgNames ({ "scenario", "rate" });
        for (int scenario = minimumPhaseOff; scenario <= worstCase; ++scenario)
            for (int rate : { 44100, 96000, 192000 })
                benchmark->Args ({ scenario, rate });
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

            BlockTimer noiseTimer, silenceTimer;
            std::size_t position = 0;
            auto runBlock = [&] (BlockTimer& timer, bool silent)
            {
                timer.time ([&]
                {
                    for (int c = 0; c < hostBlock; c += 32)
                    {
                        StereoChunk chunk;
                        chunk.count = 32;
                        for (unsigned i = 0; i < 32; ++i)
                            chunk[i] = silent ? StereoSample {} : StereoSample { 3.0 * audio.left[position + i], 3.0 * audio.right[position + i] };
                        engine->processBlock (chunk, false, true);
                        benchmark::DoNotOptimize (chunk.frames);
                        position = (position + 32) % audio.size();
                    }
                }, hostBlock);
            };

            const auto blocksPerSecond = (int) (rate / hostBlock);
            for (int b = 0; b < 5 * blocksPerSecond; ++b)
                runBlock (noiseTimer, false);
            for (int b = 0; b < 30 * blocksPerSecond; ++b)
                runBlock (silenceTimer, true);

            state.counters["noise_ns_per_sample"] = noiseTimer.nsPerSample();
            state.counters["silence_ns_per_sample"] = silenceTimer.nsPerSample();
            state.counters["silence_vs_noise"] = silenceTimer.nsPerSample() / noiseTimer.nsPerSample();
        }
    }
} // namespace

BENCHMARK (BM_LowEndEngine)->Apply (engineArguments)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_LowEndEngineSilenceAfterNoise)->Iterations (1)->Unit (benchmark::kMillisecond);
