#include <gtest/gtest.h>

#include "dsp/crossover/MinimumPhaseCrossover.h"
#include "dsp/crossover/SlopeTables.h"
#include "tests/dsp/crossover/CrossoverTestSupport.h"

#include <cmath>

namespace
{
    void expectSameCoefficients (const MinimumPhaseFilter& a, const MinimumPhaseFilter& b)
    {
        ASSERT_EQ (a.highPass.getNumSections(), b.highPass.getNumSections());
        for (unsigned i = 0; i < a.highPass.getNumSections(); ++i)
        {
            EXPECT_EQ (a.highPass.getSection (i).b0, b.highPass.getSection (i).b0);
            EXPECT_EQ (a.highPass.getSection (i).b1, b.highPass.getSection (i).b1);
            EXPECT_EQ (a.highPass.getSection (i).a1, b.highPass.getSection (i).a1);
            EXPECT_EQ (a.highPass.getSection (i).a2, b.highPass.getSection (i).a2);
        }
        EXPECT_EQ (a.dryAllPass.b0, b.dryAllPass.b0);
        EXPECT_EQ (a.midAllPass.a1, b.midAllPass.a1);
    }

    MinimumPhaseFilter minimumPhaseDesign (int index, double nu)
    {
        MinimumPhaseCrossover fresh;
        fresh.setFadeLength (44100.0);
        fresh.setFilter (index, nu);
        return fresh.next;
    }

    MinimumPhaseCrossover settledMinimumPhase (int index, double nu, double sampleRate)
    {
        MinimumPhaseCrossover crossover;
        crossover.setFadeLength (sampleRate);
        crossover.setFilter (index, nu);
        crossover.reset();
        return crossover;
    }
} // namespace

TEST (MinimumPhaseCrossover, FullSlopeIsAFourthOrderButterworthOnTheSide)
{
    // Reference (tools/reference/crossover.py): scipy.signal.freqz(*scipy.signal.butter(4, 100, 'highpass', fs=48000),
    // worN=[25, 50, 100, 200, 1000], fs=48000) → −48.1653, −24.0997, −3.0103, −0.0169, −0.0000 dB.
    struct Case { double hz, expectedDb; };
    const Case cases[] = { { 25, -48.165 }, { 50, -24.100 }, { 100, -3.010 }, { 200, -0.017 }, { 1000, 0.000 } };
    const double fs = 48000.0;

    for (const auto& c : cases)
    {
        auto crossover = settledMinimumPhase (100, 100.0 / fs, fs);
        CrossoverSignals in;
        in.side = sine (72000, c.hz / fs); // 1.5 s; the last second holds whole cycles
        const auto out = runCrossover (crossover, in);
        const double gainDb = 20.0 * std::log10 (toneAmplitude (out.side, 24000, 72000, c.hz / fs));
        EXPECT_NEAR (gainDb, c.expectedDb, 0.02) << c.hz << " Hz";

        // The mid only passes the phase-matching all-pass: its magnitude is unchanged.
        auto midCrossover = settledMinimumPhase (100, 100.0 / fs, fs);
        CrossoverSignals midIn;
        midIn.side.assign (72000, 0.0);
        midIn.mid = sine (72000, c.hz / fs);
        const auto midOut = runCrossover (midCrossover, midIn);
        EXPECT_NEAR (toneAmplitude (midOut.mid, 24000, 72000, c.hz / fs), 1.0, 1e-6) << c.hz << " Hz";
        EXPECT_EQ (toneAmplitude (midOut.side, 24000, 72000, c.hz / fs), 0.0);
    }
}

TEST (MinimumPhaseCrossover, EverySlopeCrossesAtMinus3DbAndFollowsItsTargetAtHalfTheFrequency)
{
    const double fs = 44100.0;
    for (const auto& c : everySlopeCase (fs))
    {
        SCOPED_TRACE (testing::Message() << "index " << c.index << " at " << c.hz << " Hz");
        auto crossover = settledMinimumPhase (c.index, c.nu, fs);
        EXPECT_DOUBLE_EQ (crossover.getOrder(), c.order);

        const auto& highPass = crossover.current.highPass;
        EXPECT_NEAR (20.0 * std::log10 (std::abs (highPass.response (c.nu))), -3.0103, 0.02);
        EXPECT_NEAR (20.0 * std::log10 (std::abs (highPass.response (c.nu / 2.0))), c.halfFrequencyTargetDb, 0.1);
    }
}

TEST (MinimumPhaseCrossover, ResidualGainBlendsFilteredAndAllPassedSide)
{
    const double fs = 44100.0;
    const auto input = noise (3000);

    auto run = [&] (auto gainOf) {
        auto crossover = settledMinimumPhase (60, 150.0 / fs, fs);
        CrossoverSignals in;
        in.side = input;
        in.mid = noise (3000, 7);
        in.gain.resize (3000);
        for (size_t n = 0; n < 3000; ++n)
            in.gain[n] = gainOf (n);
        return runCrossover (crossover, in);
    };

    const auto filtered = run ([] (size_t) { return 0.0; });
    const auto dry = run ([] (size_t) { return 1.0; });
    const auto mixed = run ([] (size_t n) { return (double) n / 3000.0; });

    double energyIn = 0.0, energyDry = 0.0;
    for (size_t n = 0; n < 3000; ++n)
    {
        const double g = (double) n / 3000.0;
        EXPECT_NEAR (mixed.side[n], (1.0 - g) * filtered.side[n] + g * dry.side[n], 1e-12);
        EXPECT_EQ (mixed.mid[n], filtered.mid[n]); // the mid does not depend on the mix
        energyIn += input[n] * input[n];
        energyDry += dry.side[n] * dry.side[n];
    }
    // The dry side went through an all-pass: same energy, give or take the edges.
    EXPECT_NEAR (energyDry / energyIn, 1.0, 0.02);
}

TEST (MinimumPhaseCrossover, RedesignFadesOverTheFadeLength)
{
    const double fs = 44100.0;
    auto crossover = settledMinimumPhase (20, 100.0 / fs, fs);
    EXPECT_EQ (crossover.fadeLength, 4410);

    CrossoverSignals warmUp;
    warmUp.side = noise (1000);
    runCrossover (crossover, warmUp);

    auto unchanged = crossover; // keeps the old filter
    crossover.setFilter (80, 200.0 / fs);
    EXPECT_EQ (crossover.fadeCounter, 4410);
    expectSameCoefficients (crossover.current, minimumPhaseDesign (80, 200.0 / fs));
    expectSameCoefficients (crossover.previous, unchanged.current);

    // The same design again starts nothing; an out-of-range index is clamped to the same row.
    crossover.setFilter (80, 200.0 / fs);
    EXPECT_EQ (crossover.fadeCounter, 4410);
    EXPECT_FALSE (crossover.redesignPending);

    CrossoverSignals in;
    in.side = noise (4410 + 64, 3);
    in.mid = noise (4410 + 64, 4);
    const auto fading = runCrossover (crossover, in);
    const auto old = runCrossover (unchanged, in);

    // The fade starts from the old filter's output (weight 1 on the old filter).
    EXPECT_DOUBLE_EQ (fading.side[0], old.side[0]);
    EXPECT_DOUBLE_EQ (fading.mid[0], old.mid[0]);
    EXPECT_NE (fading.side[100], old.side[100]);
    EXPECT_EQ (crossover.fadeCounter, 0);
    EXPECT_FALSE (crossover.isFading());

    // A shorter fade length cuts a running fade to fit.
    crossover.setFilter (81, 200.0 / fs);
    crossover.setFadeLength (22050.0);
    EXPECT_EQ (crossover.fadeLength, 2205);
    EXPECT_EQ (crossover.fadeCounter, 2205);
}

TEST (MinimumPhaseCrossover, DesignsDuringAFadeAreMergedIntoOneThatFollows)
{
    const double fs = 44100.0;
    auto crossover = settledMinimumPhase (10, 80.0 / fs, fs);

    crossover.setFilter (50, 80.0 / fs);   // A: fades in now
    crossover.setFilter (70, 120.0 / fs);  // B: waits
    crossover.setFilter (90, 300.0 / fs);  // C: replaces B
    EXPECT_TRUE (crossover.redesignPending);
    expectSameCoefficients (crossover.current, minimumPhaseDesign (50, 80.0 / fs));
    EXPECT_EQ (crossover.getSlopeIndex(), 90);
    EXPECT_DOUBLE_EQ (crossover.getOrder(), 90 / 100.0 * 3.5 + 0.5);

    CrossoverSignals in;
    in.side = noise (4410);
    runCrossover (crossover, in);

    // Only C follows A, with a fade of its own; B was never used.
    EXPECT_FALSE (crossover.redesignPending);
    EXPECT_EQ (crossover.fadeCounter, 4410); // C's fade started as A's ended
    expectSameCoefficients (crossover.current, minimumPhaseDesign (90, 300.0 / fs));
    expectSameCoefficients (crossover.previous, minimumPhaseDesign (50, 80.0 / fs));
}

TEST (MinimumPhaseCrossover, ResetInstallsAWaitingDesignAtOnce)
{
    const double fs = 48000.0;
    auto crossover = settledMinimumPhase (10, 80.0 / fs, fs);
    crossover.setFilter (50, 80.0 / fs);
    crossover.setFilter (90, 300.0 / fs); // waits for the fade
    ASSERT_TRUE (crossover.redesignPending);

    // E.g. a sample-rate change in the middle of the fade.
    crossover.setFadeLength (96000.0);
    crossover.reset();

    EXPECT_FALSE (crossover.redesignPending);
    EXPECT_EQ (crossover.fadeCounter, 0);
    expectSameCoefficients (crossover.current, minimumPhaseDesign (90, 300.0 / fs));

    // Nothing is pending any more: after any amount of processing the filter
    // in use is still the last requested one and no fade starts by itself.
    CrossoverSignals in;
    in.side = noise (20000);
    runCrossover (crossover, in);
    EXPECT_EQ (crossover.fadeCounter, 0);
    expectSameCoefficients (crossover.current, minimumPhaseDesign (90, 300.0 / fs));

    // Reset clears the memories of the filter in use: silence in, silence out.
    crossover.reset();
    CrossoverSignals quiet;
    quiet.side.assign (64, 0.0);
    const auto out = runCrossover (crossover, quiet);
    for (double v : out.side)
        EXPECT_EQ (v, 0.0);
}

TEST (MinimumPhaseCrossover, AtOrAboveHalfTheRateTheSideIsRemovedAndNothingBlowsUp)
{
    // A crossover at or above half the rate removes the whole filtered side;
    // the all-passes pass through, so only the residual share of the side remains.
    for (double nu : { 0.5, 0.7 })
        for (int index : { 0, 42, 43, 100 })
        {
            auto crossover = settledMinimumPhase (index, nu, 44100.0);
            CrossoverSignals in;
            in.side = noise (20000);
            in.mid = noise (20000, 5);
            in.gain.assign (20000, 0.25);
            const auto out = runCrossover (crossover, in);
            for (size_t n = 0; n < 20000; n += 97)
            {
                ASSERT_NEAR (out.side[n], 0.25 * in.side[n], 1e-12) << index;
                ASSERT_EQ (out.mid[n], in.mid[n]);
            }
        }
}
