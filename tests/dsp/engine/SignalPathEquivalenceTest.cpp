// The engine against a frozen copy of the signal path as it computed before
// it was reworked for speed (tests/dsp/reference): the same audio and the
// same parameter changes must give the same numbers, stage by stage, within
// rounding.
//
// Most stages compute exactly what they did (the same operations in the same
// order), and are held to 1e-12 of the output's peak. Two compute in another
// way: the linear-phase backward pass (spread over the chunks) and the
// harmonic shapers' sine and cosine (on vectors, within an ulp or two of the
// library's). Their rounding differs, and the path itself magnifies rounding:
// with the dynamic stage on, moving a single input sample by one ulp moves the
// output by about 1e-11 of its peak, and a long backward pass at a low
// frequency collects up to about 1e-10. So each case also allows twice the
// old path's own sensitivity to rounding, measured as the change of its
// output when every input sample moves by one ulp; for the exact stages that
// change is far below 1e-12.

#include "dsp/engine/LowEndEngine.h"
#include "tests/dsp/engine/LowEndEngineTestSupport.h"
#include "tests/dsp/reference/LowEndEngine.h"

#include <gtest/gtest.h>
#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>
#include <functional>
#include <memory>
#include <numbers>
#include <vector>

using namespace LowEndEngineTestSupport;

namespace
{
    // Every setter the processor calls, so one schedule drives both engines.
    struct Settings
    {
        double frequency = 120.0, slope = 0.5, residualGain = 0.0;
        bool dynamic = false, reflect = false, even = false, odd = false;
        double energyFactor = 1.0, widthGain = 1.0;
        bool linearPhase = false, fixedLatency = false, bypass = false;
    };

    template <typename Engine>
    void apply (Engine& engine, const Settings& s)
    {
        engine.setFixedLatency (s.fixedLatency);
        engine.setLinearPhase (s.linearPhase);
        engine.setFilter (s.frequency, s.slope, s.residualGain);
        engine.setEffects (s.dynamic, s.reflect, s.even, s.odd, s.energyFactor);
        engine.setWidthGain (s.widthGain);
        engine.setBypass (s.bypass);
    }

    // A change of settings at a sample position (applied between chunks).
    struct Event
    {
        std::size_t at;
        std::function<void (Settings&)> change;
    };

    struct PathCase
    {
        const char* name;
        double sampleRate;
        Settings start;
        std::vector<Event> events;
        double seconds = 6.0;
        unsigned hostBlock = 480; // cut into chunks of 32 like the processor

    };

    // Noise with a low side tone and a mono bass line, near full scale, with a
    // quiet stretch and a burst so that every stage sees both.
    StereoSignal testSignal (std::size_t length, double rate)
    {
        auto signal = noise (length, 0.35, 11);
        for (std::size_t i = 0; i < length; ++i)
        {
            const double t = (double) i / rate;
            const double side = 0.3 * std::sin (2.0 * std::numbers::pi * 47.0 * t);
            const double mid = 0.25 * std::sin (2.0 * std::numbers::pi * 61.0 * t);
            const double envelope = (t > 2.0 && t < 2.6) ? 1e-4 : 1.0;
            signal.left[i] = envelope * (signal.left[i] + mid + side);
            signal.right[i] = envelope * (signal.right[i] + mid - side);
        }
        return signal;
    }

    struct Outputs
    {
        StereoSignal audio;
        std::vector<double> inputCorrelation, outputCorrelation, dynamicGain;
    };

    template <typename Engine>
    Outputs run (const PathCase& c, const StereoSignal& input)
    {
        const juce::ScopedNoDenormals noDenormals; // as the processor runs the engine
        auto engine = std::make_unique<Engine>();
        Settings settings = c.start;
        engine->prepare (c.sampleRate);
        apply (*engine, settings);
        engine->reset();

        Outputs out;
        out.audio = StereoSignal (input.size());
        std::size_t nextEvent = 0;

        for (std::size_t block = 0; block < input.size(); block += c.hostBlock)
        {
            const std::size_t blockEnd = std::min (input.size(), block + c.hostBlock);
            for (std::size_t pos = block; pos < blockEnd; pos += maxChunkFrames)
            {
                while (nextEvent < c.events.size() && c.events[nextEvent].at <= pos)
                {
                    c.events[nextEvent++].change (settings);
                    apply (*engine, settings);
                }

                StereoChunk chunk;
                chunk.count = (unsigned) std::min<std::size_t> (maxChunkFrames, blockEnd - pos);
                for (unsigned i = 0; i < chunk.count; ++i)
                    chunk[i] = { input.left[pos + i], input.right[pos + i] };

                engine->processBlock (chunk, false, true);

                for (unsigned i = 0; i < chunk.count; ++i)
                {
                    out.audio.left[pos + i] = chunk[i].left;
                    out.audio.right[pos + i] = chunk[i].right;
                }
                out.inputCorrelation.push_back (engine->getInputCorrelation());
                out.outputCorrelation.push_back (engine->getOutputCorrelation());
                out.dynamicGain.push_back (engine->getDynamicGain());
            }
        }
        return out;
    }

    double peakOf (const std::vector<double>& x)
    {
        double peak = 0.0;
        for (double v : x)
            peak = std::max (peak, std::abs (v));
        return peak;
    }

    // Largest difference over the reference's peak, and where it is.
    void expectClose (const std::vector<double>& product, const std::vector<double>& reference,
                      double relativeTolerance, const char* what)
    {
        ASSERT_EQ (product.size(), reference.size());
        const double scale = std::max (peakOf (reference), 1e-300);
        double worst = 0.0;
        std::size_t worstAt = 0;
        for (std::size_t i = 0; i < product.size(); ++i)
        {
            const double difference = std::abs (product[i] - reference[i]);
            if (! (difference <= worst)) // also catches NaN
            {
                worst = difference;
                worstAt = i;
            }
        }
        EXPECT_LE (worst / scale, relativeTolerance) << what << ": largest difference " << worst << " at " << worstAt
                                                     << " (peak " << scale << ")";
    }

    Event at (double seconds, double rate, std::function<void (Settings&)> change)
    {
        return { (std::size_t) (seconds * rate), std::move (change) };
    }

    std::vector<PathCase> pathCases()
    {
        const double fs = 48000.0;
        auto every = [] (Settings s) { s.dynamic = s.reflect = s.even = s.odd = true; return s; };
        Settings all = every ({});
        all.residualGain = residualGainForMix (60.0);
        all.widthGain = 1.4;
        all.energyFactor = 0.75;

        Settings evenOnly, oddOnly, reflectOnly, dynamicOnly, mixed, wide;
        evenOnly.even = true;
        oddOnly.odd = true;
        reflectOnly.reflect = true;
        dynamicOnly.dynamic = true;
        mixed.residualGain = residualGainForMix (40.0);
        wide.widthGain = 0.5;

        // Redesigns, switches on and off, bypass: every fade of the engine runs.
        auto automation = [fs] (double offset)
        {
            return std::vector<Event> {
                at (0.7 + offset, fs, [] (Settings& s) { s.frequency = 85.0; }),
                at (0.75 + offset, fs, [] (Settings& s) { s.slope = 0.9; }),
                at (1.3 + offset, fs, [] (Settings& s) { s.frequency = 300.0; s.slope = 0.1; }),
                at (1.9 + offset, fs, [] (Settings& s) { s.residualGain = residualGainForMix (20.0); }),
                at (2.8 + offset, fs, [] (Settings& s) { s.bypass = true; }),
                at (3.4 + offset, fs, [] (Settings& s) { s.bypass = false; }),
                at (4.2 + offset, fs, [] (Settings& s) { s.even = ! s.even; s.dynamic = ! s.dynamic; }),
                at (4.9 + offset, fs, [] (Settings& s) { s.odd = ! s.odd; s.reflect = ! s.reflect; s.widthGain = 1.1; }),
            };
        };

        return {
            { "minimum phase, all off", fs, {}, {} },
            { "minimum phase, even", fs, evenOnly, {} },
            { "minimum phase, odd", fs, oddOnly, {} },
            { "minimum phase, reflect", fs, reflectOnly, {} },
            { "minimum phase, dynamic", fs, dynamicOnly, {} },
            { "minimum phase, mix", fs, mixed, {} },
            { "minimum phase, width", fs, wide, {} },
            { "minimum phase, every stage", fs, all, {} },
            { "minimum phase, automation", fs, {}, automation (0.0) },
            { "minimum phase, every stage with automation", 44100.0, all, automation (0.01), 6.0, 441 },
            { "fixed latency, automation", fs, [] { Settings s; s.fixedLatency = true; return s; }(), automation (0.02) },
            { "linear phase, every stage with automation", fs, [&all] { auto s = all; s.linearPhase = true; return s; }(),
              automation (0.03) },
            { "phase mode switches", 96000.0, {},
              { at (0.5, 96000.0, [] (Settings& s) { s.linearPhase = true; }),
                at (1.5, 96000.0, [] (Settings& s) { s.fixedLatency = true; s.linearPhase = false; }),
                at (2.5, 96000.0, [] (Settings& s) { s.linearPhase = true; s.frequency = 70.0; }),
                at (3.5, 96000.0, [] (Settings& s) { s.fixedLatency = false; s.linearPhase = false; }) },
              4.0, 64 },
        };
    }
} // namespace

TEST (SignalPathEquivalence, EveryStageComputesTheSameNumbersAsBefore)
{
    for (const auto& c : pathCases())
    {
        SCOPED_TRACE (c.name);
        const auto input = testSignal ((std::size_t) (c.seconds * c.sampleRate), c.sampleRate);
        const auto product = run<LowEndEngine> (c, input);
        const auto before = run<reference::LowEndEngine> (c, input);

        // The old path's sensitivity to rounding: every input sample one ulp off.
        auto nudgedInput = input;
        for (std::size_t i = 0; i < input.size(); ++i)
        {
            const double direction = i % 2 == 0 ? 1.0 : -1.0;
            nudgedInput.left[i] = std::nextafter (input.left[i], direction * 10.0);
            nudgedInput.right[i] = std::nextafter (input.right[i], -direction * 10.0);
        }
        const auto nudged = run<reference::LowEndEngine> (c, nudgedInput);

        auto tolerance = [] (const std::vector<double>& reference, const std::vector<double>& moved)
        {
            double sensitivity = 0.0;
            for (std::size_t i = 0; i < reference.size(); ++i)
                sensitivity = std::max (sensitivity, std::abs (moved[i] - reference[i]));
            return 1e-12 + 2.0 * sensitivity / std::max (peakOf (reference), 1e-300);
        };

        expectClose (product.audio.left, before.audio.left, tolerance (before.audio.left, nudged.audio.left), "left");
        expectClose (product.audio.right, before.audio.right, tolerance (before.audio.right, nudged.audio.right), "right");
        expectClose (product.dynamicGain, before.dynamicGain, tolerance (before.dynamicGain, nudged.dynamicGain), "dynamic gain");
        expectClose (product.inputCorrelation, before.inputCorrelation,
                     tolerance (before.inputCorrelation, nudged.inputCorrelation), "input correlation");
        expectClose (product.outputCorrelation, before.outputCorrelation,
                     tolerance (before.outputCorrelation, nudged.outputCorrelation), "output correlation");
    }
}
