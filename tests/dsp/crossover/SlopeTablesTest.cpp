/*
 * Checks the crossover slope tables row by row. Each minimum-phase high-pass, forward-backward
 * (linear-phase) filter and phase-matching all-pass is evaluated through responseOfSections on one
 * shared log-spaced ω grid. Each is compared with the ideal curve whose order
 * SlopeTables::curveOrder gives. Rows 0, 42, 43 and 100 are pinned to exact literals, and their
 * own measured phase mismatch sets an interpolated bar for every other all-pass row. Neighbouring
 * rows may not differ by more than their targets do, and the digital all-pass section is checked
 * against its analog row through the bilinear frequency warp.
 */
#include <gtest/gtest.h>

#include "dsp/crossover/SlopeTables.h"

#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

// Every row of the three tables is held to the bars that make a slope sweep
// sound right, measured on ω from 1/16 to 16 (four octaves either side of the
// crossover), against the ideal curve a / (1 + a), a = ω^(2n).

namespace
{
    // 801 points over eight octaves, 400 steps on each side of ω = 1, so point 400 lands exactly
    // on the crossover and each octave gets 100 steps.
    constexpr int gridSize = 801;

    const std::vector<double>& grid()
    {
        // A function-local static, built on the first call and shared by every test, so the grid
        // is not rebuilt for each row.
        static const std::vector<double> omegas = [] {
            std::vector<double> w (gridSize);
            // The exponent runs from −1 to +1 in steps of 1/400: i = 0 gives 1/16, i = 400 gives 1
            // and i = 800 gives 16.
            for (int i = 0; i < gridSize; ++i)
                w[(size_t) i] = std::pow (16.0, -1.0 + 2.0 * i / (gridSize - 1));
            return w;
        }();
        return omegas;
    }

    double targetDb (int index, double omega)
    {
        // At ω = 1, a = 1 and the target is 10·log10(0.5) ≈ −3.0103 dB for any order. For index 0
        // (order 0.5) at ω = 1/16, a = 1/16 and the target is 10·log10(1/17) ≈ −12.3 dB.
        const double a = std::pow (omega, 2.0 * SlopeTables::curveOrder (index));
        return 10.0 * std::log10 (a / (1.0 + a));
    }

    // Power gain in dB of what the crossover applies: |H|² for the minimum-phase
    // high-pass, |H|⁴ for the forward-backward filter.
    double appliedDb (const std::array<AnalogSection, 3>& sections, double omega, double power)
    {
        // std::norm already gives |H|², so 10·log10 is the power in dB of one pass; a power of 2
        // doubles it for the filter run twice.
        return power * 10.0 * std::log10 (std::norm (responseOfSections (sections, omega)));
    }

    double wrappedDegrees (std::complex<double> ratio)
    {
        // std::arg lies in (−180°, 180°]; the absolute value folds it to 0…180°, so a lead and a
        // lag of the same size count alike.
        return std::abs (std::arg (ratio)) * 180.0 / std::numbers::pi;
    }

    // Largest phase difference between all-pass and high-pass where the high-pass is above −12 dB.
    double phaseMismatch (int index)
    {
        const auto highPass = SlopeTables::minimumPhaseHighPass (index);
        double worst = 0.0;
        for (double w : grid())
        {
            const auto hp = responseOfSections (highPass, w);
            if (20.0 * std::log10 (std::abs (hp)) <= -12.0)
                continue;
            // Dividing the all-pass response by the high-pass response subtracts their phases, so
            // the angle of the ratio is the phase difference at this ω.
            worst = std::max (worst, wrappedDegrees (SlopeTables::phaseMatchingAllPassResponse (index, w) / hp));
        }
        return worst;
    }
} // namespace

// EXPECT_EQ on doubles: each entry must equal its literal bit for bit, so these rows can only
// change together with the literals here.
TEST (SlopeTables, AnchorRowsAreKeptExactly)
{
    EXPECT_EQ (SlopeTables::minimumPhaseSections[0][0], 63.416119);
    EXPECT_EQ (SlopeTables::minimumPhaseSections[42][1], -0.000012);
    EXPECT_EQ (SlopeTables::minimumPhaseSections[43][9], 0.027481);
    EXPECT_EQ (SlopeTables::minimumPhaseSections[100][0], 0.765367);
    EXPECT_EQ (SlopeTables::phaseMatchingAllPass[0][0], 0.118474);
    EXPECT_EQ (SlopeTables::phaseMatchingAllPass[43][1], 0.217056);
    EXPECT_EQ (SlopeTables::phaseMatchingAllPass[100][1], 0.82867);
    EXPECT_EQ (SlopeTables::linearPhaseSections[0][1], 105.199681);
    EXPECT_EQ (SlopeTables::linearPhaseSections[43][9], 0.000002);
    EXPECT_EQ (SlopeTables::linearPhaseSections[100][9], 1.000045);
}

TEST (SlopeTables, SectionOneTakesItsTwoForms)
{
    const auto low = SlopeTables::minimumPhaseHighPass (42);
    const auto high = SlopeTables::minimumPhaseHighPass (43);
    // (s² + q1 s) / (s² + q0 s + 1) up to index 42.
    EXPECT_EQ (low[0].N1, SlopeTables::minimumPhaseSections[42][1]);
    EXPECT_EQ (low[0].N0, 0.0);
    EXPECT_EQ (low[0].D1, SlopeTables::minimumPhaseSections[42][0]);
    EXPECT_EQ (low[0].D0, 1.0);
    // s² / (s² + q0 s + q1) above.
    EXPECT_EQ (high[0].N1, 0.0);
    EXPECT_EQ (high[0].N0, 0.0);
    EXPECT_EQ (high[0].D0, SlopeTables::minimumPhaseSections[43][1]);
    // Index 100 is the 4th-order Butterworth high-pass: s² / (s² + 0.765367 s + 1) first.
    const auto top = SlopeTables::minimumPhaseHighPass (100);
    EXPECT_EQ (top[0].D1, 0.765367);
    EXPECT_EQ (top[0].D0, 1.0);
    EXPECT_EQ (top[2].N2, 1.0);
    EXPECT_EQ (top[2].D1, SlopeTables::minimumPhaseSections[100][8]);

    EXPECT_EQ (SlopeTables::curveOrder (0), 0.5);
    EXPECT_EQ (SlopeTables::curveOrder (100), 4.0);
    // The test expects curveOrder to clamp its index, with −3 reading like index 0 (order 0.5) and
    // 250 like index 100 (order 4).
    EXPECT_EQ (SlopeTables::curveOrder (250), 4.0);
    EXPECT_EQ (SlopeTables::curveOrder (-3), 0.5);
}

TEST (SlopeTables, MinimumPhaseRowsFollowTheTargetCurve)
{
    for (int index = 0; index <= SlopeTables::maxIndex; ++index)
    {
        const auto sections = SlopeTables::minimumPhaseHighPass (index);
        double worst = 0.0;
        for (double w : grid())
            worst = std::max (worst, std::abs (appliedDb (sections, w, 1.0) - targetDb (index, w)));
        EXPECT_LE (worst, 0.1) << "index " << index;
        // Every row must cross −3.0103 dB within 0.01 dB at ω = 1, where the target's a equals 1.
        EXPECT_NEAR (appliedDb (sections, 1.0, 1.0), -3.0103, 0.01) << "index " << index;
    }
}

TEST (SlopeTables, LinearPhaseRowsFollowTheTargetCurveSquared)
{
    for (int index = 0; index <= SlopeTables::maxIndex; ++index)
    {
        const auto sections = SlopeTables::linearPhaseFilter (index);
        double worst = 0.0;
        for (double w : grid())
            worst = std::max (worst, std::abs (appliedDb (sections, w, 2.0) - targetDb (index, w)));
        // The whole two-pass response, |H|⁴, is held to the same target as the minimum-phase rows,
        // with a 0.15 dB allowance.
        EXPECT_LE (worst, 0.15) << "index " << index;
    }
}

TEST (SlopeTables, AllPassRowsFollowTheHighPassPhase)
{
    // The bar: the anchor rows' own mismatch, interpolated linearly in the index.
    const int anchors[] = { 0, 42, 43, 100 };
    // Each anchor's measured mismatch becomes a corner of a piecewise-linear bar. The 1e-9 slack
    // below lets each anchor row pass against its own figure.
    double anchorFigure[4];
    for (int k = 0; k < 4; ++k)
        anchorFigure[k] = phaseMismatch (anchors[k]);

    // Sanity of the measurement against figures of the anchor rows computed offline
    // (numpy on a 4001-point grid, tools/reference/crossover.py): 77.18°, 9.18°, 7.76°, 3.29°.
    EXPECT_NEAR (anchorFigure[0], 77.18, 0.1);
    EXPECT_NEAR (anchorFigure[1], 9.18, 0.1);
    EXPECT_NEAR (anchorFigure[2], 7.76, 0.1);
    EXPECT_NEAR (anchorFigure[3], 3.29, 0.1);

    for (int index = 0; index <= SlopeTables::maxIndex; ++index)
    {
        // Column 1 is zero in every row up to 42 and non-zero in every row above, the same split
        // as section one's two forms.
        const double e = SlopeTables::phaseMatchingAllPass[index][1];
        if (index <= 42)
            EXPECT_EQ (e, 0.0) << "index " << index;
        else
            EXPECT_NE (e, 0.0) << "index " << index;
        EXPECT_GT (SlopeTables::phaseMatchingAllPass[index][0], 0.0);

        int k = 0;
        // Picks the anchor segment: index 20 stays in k = 0 (0…42), index 43 lands in k = 1 with t
        // = 1, and index 70 moves on to k = 2 (43…100).
        while (k < 2 && index > anchors[k + 1])
            ++k;
        const double t = (double) (index - anchors[k]) / (anchors[k + 1] - anchors[k]);
        // Index 70 gives t = 27/57 ≈ 0.474 and a bar of about 7.76 + 0.474·(3.29 − 7.76) ≈ 5.64°;
        // index 20 gives t ≈ 0.476 and a bar of about 44.8°.
        const double bar = anchorFigure[k] + t * (anchorFigure[k + 1] - anchorFigure[k]);
        EXPECT_LE (phaseMismatch (index), bar + 1e-9) << "index " << index;
    }
}

TEST (SlopeTables, NeighbouringRowsChangeNoMoreThanTheirTargets)
{
    for (int index = 0; index < SlopeTables::maxIndex; ++index)
    {
        const auto minA = SlopeTables::minimumPhaseHighPass (index);
        const auto minB = SlopeTables::minimumPhaseHighPass (index + 1);
        const auto linA = SlopeTables::linearPhaseFilter (index);
        const auto linB = SlopeTables::linearPhaseFilter (index + 1);
        // Starting far below zero lets the first grid point set the maximum, even when that excess
        // is negative because a row steps less than its target.
        double minExcess = -1e9, linExcess = -1e9;

        for (double w : grid())
        {
            const double targetStep = std::abs (targetDb (index + 1, w) - targetDb (index, w));
            // The excess is how far the applied step between two rows exceeds the target's step at
            // the same ω.
            minExcess = std::max (minExcess, std::abs (appliedDb (minB, w, 1.0) - appliedDb (minA, w, 1.0)) - targetStep);
            linExcess = std::max (linExcess, std::abs (appliedDb (linB, w, 2.0) - appliedDb (linA, w, 2.0)) - targetStep);
        }
        EXPECT_LE (minExcess, 0.1) << "rows " << index << " and " << index + 1;
        EXPECT_LE (linExcess, 0.1) << "rows " << index << " and " << index + 1;
    }
}

TEST (SlopeTables, DigitalAllPassMatchesItsAnalogRowAndPassesAtHalfTheRate)
{
    const double nu = 200.0 / 44100.0;
    for (int index : { 0, 20, 42, 43, 70, 100 })
    {
        const auto section = SlopeTables::phaseMatchingAllPassSection (index, nu);
        for (double f : { nu / 8.0, nu / 2.0, nu, 3.0 * nu, 0.3 })
        {
            // This is the bilinear warp prewarped at nu: f = nu maps to ω = 1 exactly, f = nu/8 to
            // about 1/8, and f = 0.3 lands far above the crossover.
            const double omega = std::tan (std::numbers::pi * f) / std::tan (std::numbers::pi * nu);
            const auto digital = section.response (f);
            // The section must keep magnitude 1 at every tested f, to within 1e-9.
            EXPECT_NEAR (std::abs (digital), 1.0, 1e-9);
            EXPECT_NEAR (std::abs (digital - SlopeTables::phaseMatchingAllPassResponse (index, omega)), 0.0, 1e-9)
                << "index " << index << " f " << f;
        }

        // K = 0: the first-order form would sit on z = −1; every row passes through.
        const auto atHalf = SlopeTables::phaseMatchingAllPassSection (index, 0.5);
        EXPECT_EQ (atHalf.b0, 1.0);
        EXPECT_EQ (atHalf.b1, 0.0);
        EXPECT_EQ (atHalf.a1, 0.0);
        EXPECT_EQ (atHalf.a2, 0.0);
    }
}
