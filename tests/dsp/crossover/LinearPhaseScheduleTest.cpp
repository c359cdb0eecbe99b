// The linear-phase crossover spreads each block's backward pass over the
// chunks; a frozen copy of the crossover that runs the whole pass when a block
// completes (tests/dsp/reference) must give the same output within rounding,
// whatever the chunk sizes, redesigns, fades and resets.
//
// "Within rounding" is measured, not assumed: a long recursion at a low
// crossover frequency collects rounding errors of its own (up to about 1e-10
// of full scale at 192 kHz, a few 1e-12 at 48 kHz), so each case allows 1e-12
// plus twice the whole pass's own rounding noise, which shows as the change of
// its output when the input is scaled by 1 + 2^-30 (the output scales exactly
// in exact arithmetic). Against the exact values (extended precision) the
// spread pass is as accurate as the whole pass (the accuracy test below), so
// the difference between the two is rounding and nothing else.

#include "dsp/crossover/LinearPhaseCrossover.h"
#include "dsp/crossover/SlopeTables.h"
#include "tests/dsp/crossover/CrossoverTestSupport.h"
#include "tests/dsp/reference/LinearPhaseCrossover.h"

#include <gtest/gtest.h>
#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>
#include <functional>
#include <memory>
#include <numbers>

namespace
{
    // What happens before a chunk: a redesign, a reset, feeding instead of processing.
    enum class Action { none, design, reset, feed, installNow };

    struct Step
    {
        Action action = Action::none;
        int index = 0;
        double hz = 0.0;
    };

    struct Case
    {
        const char* name;
        double sampleRate;
        double seconds;
        // The chunk sizes cycle through this list.
        std::vector<unsigned> chunkSizes;
        // Called with the chunk number and the sample position of the chunk.
        std::function<Step (std::size_t chunk, std::size_t position)> schedule;
    };

    template <typename Crossover>
    void apply (Crossover& crossover, const Step& step, double rate)
    {
        switch (step.action)
        {
            case Action::design: crossover.setFilter (step.index, step.hz / rate); break;
            case Action::reset: crossover.reset(); break;
            case Action::installNow: crossover.installDesignNow(); break;
            case Action::feed:
            case Action::none: break;
        }
    }

    // Side and mid out of both crossovers for the same input and schedule.
    struct Run
    {
        std::vector<double> side, mid;
    };

    template <typename Crossover>
    Run run (const Case& c, const std::vector<double>& side, const std::vector<double>& mid, double sideScale = 1.0)
    {
        const juce::ScopedNoDenormals noDenormals;
        auto crossover = std::make_unique<Crossover>();
        crossover->prepare (c.sampleRate);
        crossover->setFilter (60, 120.0 / c.sampleRate);
        crossover->reset();

        Run out { std::vector<double> (side.size()), std::vector<double> (side.size()) };
        std::size_t chunk = 0;

        for (std::size_t pos = 0; pos < side.size(); ++chunk)
        {
            const Step step = c.schedule (chunk, pos);
            apply (*crossover, step, c.sampleRate);

            MonoChunk s, m, g;
            s.count = m.count = g.count = (unsigned) std::min<std::size_t> (c.chunkSizes[chunk % c.chunkSizes.size()],
                                                                            side.size() - pos);
            for (unsigned i = 0; i < s.count; ++i)
            {
                s[i] = side[pos + i] * sideScale;
                m[i] = mid[pos + i];
                g[i] = 0.25 + 0.2 * std::sin ((double) (pos + i) * 1e-4); // a moving residual gain
            }

            if (step.action == Action::feed)
                crossover->feed (s, m, g);
            else
                crossover->process (s, m, g);

            for (unsigned i = 0; i < s.count; ++i)
            {
                out.side[pos + i] = step.action == Action::feed ? 0.0 : s[i] / sideScale;
                out.mid[pos + i] = step.action == Action::feed ? 0.0 : m[i];
            }
            pos += s.count;
        }
        return out;
    }

    std::vector<Case> cases()
    {
        return {
            { "one redesign just after a boundary, one just before", 48000.0, 3.0, { 32 },
              [] (std::size_t, std::size_t pos) -> Step
              {
                  if (pos == 4800 * 3 + 32)
                      return { Action::design, 80, 90.0 };
                  if (pos == 4800 * 8 - 32)
                      return { Action::design, 20, 300.0 };
                  return {};
              } },
            { "a new design every chunk, odd chunk sizes", 44100.0, 3.0, { 32, 7, 32, 1, 19, 32, 32, 13 },
              [] (std::size_t chunk, std::size_t) -> Step
              {
                  return { Action::design, (int) (chunk * 7 % 101), 40.0 + (double) (chunk * 37 % 460) };
              } },
            { "the steepest and gentlest slopes at the lowest frequency", 192000.0, 1.5, { 32 },
              [] (std::size_t, std::size_t pos) -> Step
              {
                  if (pos == 0)
                      return { Action::design, 100, 40.0 };
                  if (pos == 19200 * 2 + 640)
                      return { Action::design, 0, 40.0 };
                  if (pos == 19200 * 4 + 96)
                      return { Action::design, 100, 500.0 };
                  return {};
              } },
            { "resets, feeding and designs installed at once", 96000.0, 2.5, { 32, 32, 5 },
              [] (std::size_t chunk, std::size_t pos) -> Step
              {
                  if (chunk == 900)
                      return { Action::design, 45, 200.0 };
                  if (chunk == 905)
                      return { Action::reset };
                  if (chunk >= 2000 && chunk < 2600)
                      return chunk == 2100 ? Step { Action::design, 70, 110.0 } : Step { Action::feed };
                  if (chunk == 2601)
                      return { Action::installNow };
                  if (chunk == 4000)
                      return { Action::design, 30, 60.0 };
                  if (chunk == 4002)
                      return { Action::design, 31, 61.0 };
                  if (chunk == 4050)
                      return { Action::installNow };
                  juce::ignoreUnused (pos);
                  return {};
              } },
            { "redesigns whose catching up spans chunks or the boundary, feeding from a boundary", 192000.0, 1.0, { 32 },
              [] (std::size_t, std::size_t pos) -> Step
              {
                  if (pos == 19200 + 12000 || pos == 19200 * 3 - 96 || pos == 19200 * 6)
                      return { Action::design, (int) (pos % 97), 60.0 + (double) (pos % 300) };
                  if (pos >= 19200 * 4 && pos < 19200 * 5 + 64)
                      return { Action::feed };
                  return {};
              } },
            { "fed stretches left one chunk before a boundary, with and without a redesign waiting", 192000.0, 1.0, { 32 },
              [] (std::size_t, std::size_t pos) -> Step
              {
                  if (pos == 19200 + 5024)
                      return { Action::design, 85, 75.0 };
                  if ((pos >= 19200 + 6016 && pos < 19200 * 2 - 32) || (pos >= 19200 * 3 + 96 && pos < 19200 * 4 - 32))
                      return { Action::feed };
                  return {};
              } },
        };
    }

    std::vector<double> testSignal (std::size_t length, double rate, unsigned seed, double toneHz)
    {
        auto x = noise (length, seed);
        for (std::size_t n = 0; n < length; ++n)
            x[n] = 0.45 * x[n] + 0.45 * std::sin (2.0 * std::numbers::pi * toneHz * (double) n / rate);
        return x;
    }
} // namespace

namespace
{
    // Runs a check once for each instruction set this processor has.
    template <typename Check>
    void forEachInstructionSet (Check&& check)
    {
        using Set = CascadeStateSpace::InstructionSet;
        for (auto set : { Set::sse2, Set::avx2, Set::avx512 })
        {
            if (CascadeStateSpace::useInstructionSet (set) != set)
                continue;
            SCOPED_TRACE (testing::Message() << "instruction set " << (int) set);
            check();
        }
        CascadeStateSpace::useInstructionSet (Set::avx512);
    }
} // namespace

TEST (LinearPhaseSchedule, SpreadBackwardPassMatchesTheWholePassAtCompletion)
{
    forEachInstructionSet ([] {
    for (const auto& c : cases())
    {
        SCOPED_TRACE (c.name);
        const auto length = (std::size_t) (c.seconds * c.sampleRate);
        const auto side = testSignal (length, c.sampleRate, 3, 45.0);
        const auto mid = testSignal (length, c.sampleRate, 4, 70.0);

        const auto spread = run<LinearPhaseCrossover> (c, side, mid);
        const auto whole = run<reference::LinearPhaseCrossover> (c, side, mid);
        const auto wholeScaled = run<reference::LinearPhaseCrossover> (c, side, mid, 1.0 + std::ldexp (1.0, -30));

        // Full scale is 1.
        double worst = 0.0, ownRounding = 0.0;
        std::size_t worstAt = 0;
        for (std::size_t n = 0; n < length; ++n)
        {
            const double difference = std::abs (spread.side[n] - whole.side[n]);
            if (! (difference <= worst))
            {
                worst = difference;
                worstAt = n;
            }
            ownRounding = std::max (ownRounding, std::abs (wholeScaled.side[n] - whole.side[n]));
            ASSERT_EQ (spread.mid[n], whole.mid[n]) << n;
        }
        EXPECT_LE (worst, 1e-12 + 2.0 * ownRounding) << "at sample " << worstAt;
        EXPECT_LT (ownRounding, 1e-9); // a sanity bound on the estimate itself
    }
    });
}

namespace
{
    // The backward pass over one block and its tail in extended precision:
    // the exact values, as far as double rounding is concerned.
    std::vector<long double> preciseBackwardPass (const BiquadCascade& cascade, const std::vector<double>& block, unsigned tail)
    {
        std::vector<long double> y (tail + block.size(), 0.0L);
        long double memory[BiquadCascade::maxSections][4] = {};

        for (std::size_t i = y.size(); i-- > 0;)
        {
            long double x = i >= tail ? (long double) block[i - tail] : 0.0L;
            for (unsigned k = 0; k < cascade.getNumSections(); ++k)
            {
                const auto& s = cascade.getSection (k);
                auto& m = memory[k];
                const long double out = (long double) s.b0 * x + (long double) s.b1 * m[0] + (long double) s.b2 * m[1]
                                      + (long double) s.a2 * m[3] + (long double) s.a1 * m[2];
                m[1] = m[0];
                m[0] = x;
                m[3] = m[2];
                m[2] = out;
                x = out;
            }
            y[i] = x;
        }
        return y;
    }
} // namespace

TEST (LinearPhaseSchedule, SpreadBackwardPassIsAsAccurateAsTheWholePass)
{
    // Loud noise at the settings that collect the most rounding: low
    // frequencies, high rates, gentle and steep slopes.
    struct Case { double rate; int index; double hz; };
    const Case cases[] = { { 44100.0, 50, 160.0 }, { 48000.0, 20, 40.0 }, { 48000.0, 60, 120.0 }, { 96000.0, 0, 40.0 },
                           { 192000.0, 20, 40.0 }, { 192000.0, 60, 40.0 }, { 192000.0, 100, 500.0 } };

    forEachInstructionSet ([&cases] {
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.rate << " Hz rate, index " << c.index << ", " << c.hz << " Hz");
        const auto design = BiquadCascade::fromAnalog (SlopeTables::linearPhaseFilter (c.index), c.hz / c.rate);
        const auto L = (unsigned) std::floor (0.1 * c.rate + 0.5);
        const unsigned T = L / 2;

        LinearPhaseStage spread;
        reference::LinearPhaseStage whole;
        spread.setBlockLength (L);
        whole.setBlockLength (L);
        spread.requestSwitch (design);
        whole.requestSwitch (reference::BiquadCascade::fromAnalog (SlopeTables::linearPhaseFilter (c.index), c.hz / c.rate));
        spread.reset();
        whole.reset();

        auto block = noise (L, 7);
        for (auto& x : block)
            x *= 0.9;

        for (unsigned pos = 0; pos < L; pos += 32)
        {
            MonoChunk a, b;
            a.count = b.count = std::min (32u, L - pos);
            std::copy_n (block.data() + pos, a.count, a.samples);
            std::copy_n (block.data() + pos, b.count, b.samples);
            spread.process (a);
            whole.process (b);
        }

        const auto& spreadHalf = spread.computeCurrentHalf();
        const auto& wholeHalf = whole.halves[whole.currentHalf];
        const auto exact = preciseBackwardPass (design, block, T);

        // The tail is compared where both kept it, window included.
        double spreadError = 0.0, wholeError = 0.0;
        for (unsigned k = 0; k < L + T; ++k)
        {
            if (wholeHalf[k] == 0.0 || spreadHalf[k] == 0.0)
            {
                EXPECT_EQ (wholeHalf[k], spreadHalf[k]) << k; // the early stop falls on the same sample
                continue;
            }
            const long double target = k < T ? exact[k] * (long double) whole.tailWindow[T - 1 - k] : exact[k];
            const bool windowed = k >= T || std::abs ((double) (wholeHalf[k] - exact[k])) > std::abs ((double) (wholeHalf[k] - target));
            const long double expected = windowed ? target : exact[k];
            spreadError = std::max (spreadError, (double) std::abs ((long double) spreadHalf[k] - expected));
            wholeError = std::max (wholeError, (double) std::abs ((long double) wholeHalf[k] - expected));
        }

        // Both collect rounding errors of about the same size; neither is off by more.
        EXPECT_LE (spreadError, 2.0 * wholeError + 1e-14) << "whole pass " << wholeError;
    }
    });
}
