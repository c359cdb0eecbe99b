#pragma once

// Drivers and measurements shared by the low-end engine tests.

#include "dsp/engine/Decibels.h"
#include "dsp/engine/LowEndEngine.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstddef>
#include <numbers>
#include <random>
#include <vector>

namespace LowEndEngineTestSupport
{
    struct StereoSignal
    {
        std::vector<double> left, right;

        explicit StereoSignal (std::size_t length = 0) : left (length, 0.0), right (length, 0.0) {}

        std::size_t size() const { return left.size(); }

        double mid (std::size_t i) const { return (left[i] + right[i]) * 0.5; }
        double side (std::size_t i) const { return (left[i] - right[i]) * 0.5; }
    };

    struct EngineSettings
    {
        double sampleRate = 44100.0;
        double frequency = 100.0;
        double slope = 1.0;
        double residualGain = 0.0;   // "mix" 100 %
        bool linearPhase = false;
        bool fixedLatency = false;
        bool dynamic = false, reflect = false, even = false, odd = false;
        double energyFactor = 1.0;
        double widthGain = 1.0;
    };

    // Pushes the settings the way the processor does on a parameter flush.
    inline void applySettings (LowEndEngine& engine, const EngineSettings& settings)
    {
        engine.setFixedLatency (settings.fixedLatency);
        engine.setLinearPhase (settings.linearPhase);
        engine.setFilter (settings.frequency, settings.slope, settings.residualGain);
        engine.setEffects (settings.dynamic, settings.reflect, settings.even, settings.odd, settings.energyFactor);
        engine.setWidthGain (settings.widthGain);
    }

    // prepare, settings, reset: what the processor's prepareToPlay does. The
    // engine then fades in from dry as after construction.
    inline void prepareFresh (LowEndEngine& engine, const EngineSettings& settings)
    {
        engine.prepare (settings.sampleRate);
        applySettings (engine, settings);
        engine.reset();
    }

    // As prepareFresh, but the bypass fade has already ended: one chunk switches
    // the bypass ramp on and the reset puts its counter at the end.
    inline void prepareRunning (LowEndEngine& engine, const EngineSettings& settings)
    {
        prepareFresh (engine, settings);
        StereoChunk silence;
        silence.count = maxChunkFrames;
        engine.processBlock (silence, false, true);
        engine.reset();
    }

    // Runs [start, start + count) of the input through the engine in chunks of
    // 32 frames into the same places of the output.
    inline void run (LowEndEngine& engine, const StereoSignal& input, StereoSignal& output,
                     std::size_t start, std::size_t count, bool bypassedCall = false)
    {
        const std::size_t end = std::min (input.size(), start + count);
        for (std::size_t pos = start; pos < end; pos += maxChunkFrames)
        {
            StereoChunk chunk;
            chunk.count = (unsigned) std::min<std::size_t> (maxChunkFrames, end - pos);
            for (unsigned i = 0; i < chunk.count; ++i)
                chunk[i] = { input.left[pos + i], input.right[pos + i] };

            engine.processBlock (chunk, bypassedCall, true);

            for (unsigned i = 0; i < chunk.count; ++i)
            {
                output.left[pos + i] = chunk[i].left;
                output.right[pos + i] = chunk[i].right;
            }
        }
    }

    inline StereoSignal runAll (LowEndEngine& engine, const StereoSignal& input)
    {
        StereoSignal output (input.size());
        run (engine, input, output, 0, input.size());
        return output;
    }

    // Mid and side sines: left = m + s, right = m − s.
    inline StereoSignal midSideSines (std::size_t length, double sampleRate,
                                      double midAmplitude, double midFrequency,
                                      double sideAmplitude, double sideFrequency)
    {
        StereoSignal signal (length);
        for (std::size_t i = 0; i < length; ++i)
        {
            const double t = (double) i / sampleRate;
            const double m = midAmplitude * std::sin (2.0 * std::numbers::pi * midFrequency * t);
            const double s = sideAmplitude * std::sin (2.0 * std::numbers::pi * sideFrequency * t);
            signal.left[i] = m + s;
            signal.right[i] = m - s;
        }
        return signal;
    }

    inline StereoSignal noise (std::size_t length, double amplitude, unsigned seed, bool mono = false)
    {
        std::mt19937 generator (seed);
        std::uniform_real_distribution<double> distribution (-amplitude, amplitude);
        StereoSignal signal (length);
        for (std::size_t i = 0; i < length; ++i)
        {
            signal.left[i] = distribution (generator);
            signal.right[i] = mono ? signal.left[i] : distribution (generator);
        }
        return signal;
    }

    // Amplitude of the component at `frequency` in x[start, start + count),
    // which should hold a whole number of its periods.
    template <typename Sample>
    double amplitudeAt (const Sample& x, std::size_t start, std::size_t count, double frequency, double sampleRate)
    {
        std::complex<double> sum;
        const double w = 2.0 * std::numbers::pi * frequency / sampleRate;
        for (std::size_t i = 0; i < count; ++i)
            sum += x (start + i) * std::polar (1.0, -w * (double) i);
        return 2.0 * std::abs (sum) / (double) count;
    }

    inline double sideAmplitude (const StereoSignal& s, std::size_t start, std::size_t count, double frequency, double sampleRate)
    {
        return amplitudeAt ([&s] (std::size_t i) { return s.side (i); }, start, count, frequency, sampleRate);
    }

    inline double midAmplitude (const StereoSignal& s, std::size_t start, std::size_t count, double frequency, double sampleRate)
    {
        return amplitudeAt ([&s] (std::size_t i) { return s.mid (i); }, start, count, frequency, sampleRate);
    }

    inline double leftAmplitude (const StereoSignal& s, std::size_t start, std::size_t count, double frequency, double sampleRate)
    {
        return amplitudeAt ([&s] (std::size_t i) { return s.left[i]; }, start, count, frequency, sampleRate);
    }

    inline double rightAmplitude (const StereoSignal& s, std::size_t start, std::size_t count, double frequency, double sampleRate)
    {
        return amplitudeAt ([&s] (std::size_t i) { return s.right[i]; }, start, count, frequency, sampleRate);
    }

    // The processor's "mix" mapping: 0 % keeps the low side, 100 % removes it.
    inline double residualGainForMix (double mixPercent)
    {
        return mixPercent >= 100.0 ? 0.0 : decibelsToGain (-80.0 * mixPercent / 100.0);
    }
} // namespace LowEndEngineTestSupport
