#include "plots/layers/CurveSpline.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
CurveSpline splineOf (std::vector<double> knots, std::vector<double> values, int mode)
{
    CurveSpline s;
    s.resize ((int) knots.size());
    s.knots = std::move (knots);
    s.values = std::move (values);
    s.computeSlopes (mode);
    return s;
}
} // namespace

TEST (CurveSpline, SlopesOfEveryModeOnOneTable)
{
    // Secants: 1, 2, -1 on knots 0, 1, 2, 3.
    const std::vector<double> x { 0.0, 1.0, 2.0, 3.0 };
    const std::vector<double> y { 0.0, 1.0, 3.0, 2.0 };

    struct Case
    {
        int mode;
        std::vector<double> slopes;
    };

    const Case cases[] = {
        { CurveSpline::centralDifference, { 1.0, 1.5, 0.5, -1.0 } },
        { CurveSpline::meanSecant, { 1.0, 1.5, 0.5, -1.0 } },
        // 0 where the secants change sign; the limiter leaves these alone.
        { CurveSpline::monotone, { 1.0, 1.5, 0.0, -1.0 } },
        { CurveSpline::flat, { 0.0, 0.0, 0.0, 0.0 } },
        // f = 1, g = 2: neither dominates tenfold.
        { CurveSpline::dominantStep, { 1.0, 1.5, 0.5, -1.0 } },
    };

    for (const auto& c : cases)
    {
        const auto s = splineOf (x, y, c.mode);

        for (size_t i = 0; i < x.size(); ++i)
            EXPECT_NEAR (s.slopes[i], c.slopes[i], 1e-12) << "mode " << c.mode << " knot " << i;
    }
}

TEST (CurveSpline, MonotoneModeLimitsSteepSlopesAndFlattensFlatIntervals)
{
    // Secants 1, 0, 10: the flat interval forces zero slopes at both its ends,
    // the steep one gets its end slopes scaled into the circle of radius 3.
    const auto s = splineOf ({ 0.0, 1.0, 2.0, 3.0 }, { 0.0, 1.0, 1.0, 11.0 }, CurveSpline::monotone);
    EXPECT_DOUBLE_EQ (s.slopes[1], 0.0);
    EXPECT_DOUBLE_EQ (s.slopes[2], 0.0);

    const auto steep = splineOf ({ 0.0, 1.0, 2.0 }, { 0.0, 1.0, 20.0 }, CurveSpline::monotone);
    // First interval: d = 1, m0 = 1, m1 = (1 + 19) / 2 = 10 -> scaled onto radius 3.
    EXPECT_NEAR (steep.slopes[0] * steep.slopes[0] + steep.slopes[1] * steep.slopes[1], 9.0, 1e-9);
    EXPECT_NEAR (steep.slopes[1] / steep.slopes[0], 10.0, 1e-9) << "the direction stays";

    const auto limited = splineOf ({ 0.0, 1.0, 2.0 }, { 0.0, 10.0, 10.5 }, CurveSpline::monotone);
    // First interval: d = 10, m0 = 10, m1 = 5.25 -> alpha 1, beta 0.525, inside;
    // second: d = 0.5, m1 = 5.25 -> alpha 10.5 > 3: scaled to radius 3.
    const double alpha = limited.slopes[1] / 0.5;
    const double beta = limited.slopes[2] / 0.5;
    EXPECT_NEAR (alpha * alpha + beta * beta, 9.0, 1e-9);
}

TEST (CurveSpline, MonotoneTableGivesMonotoneCurve)
{
    const std::vector<double> x { 0.0, 0.3, 0.5, 1.5, 1.6, 3.0, 4.0 };
    const std::vector<double> y { -90.0, -89.0, -40.0, -39.5, -10.0, -9.0, 0.0 };
    const auto s = splineOf (x, y, CurveSpline::monotone);

    double previous = -1.0e9;

    for (int i = 0; i + 1 < s.size(); ++i)
    {
        for (int k = 0; k <= 50; ++k)
        {
            const double at = x[(size_t) i] + (x[(size_t) i + 1] - x[(size_t) i]) * k / 50.0;
            const double v = s.evaluate (at, i);
            EXPECT_GE (v, previous - 1e-9) << "at " << at;
            previous = v;
        }
    }
}

TEST (CurveSpline, EvaluationHitsKnotsAndNeedsTwoKnots)
{
    const auto s = splineOf ({ 0.0, 1.0, 2.0 }, { 5.0, 7.0, 6.0 }, CurveSpline::monotone);
    EXPECT_DOUBLE_EQ (s.evaluate (0.0, 0), 5.0);
    EXPECT_DOUBLE_EQ (s.evaluate (1.0, 0), 7.0);
    EXPECT_DOUBLE_EQ (s.evaluate (1.0, 1), 7.0);
    EXPECT_DOUBLE_EQ (s.evaluate (2.0, 5), 6.0) << "interval limited to n - 2";

    const auto single = splineOf ({ 1.0 }, { 3.0 }, CurveSpline::monotone);
    EXPECT_DOUBLE_EQ (single.evaluate (1.0, 0), 0.0);
    EXPECT_DOUBLE_EQ (single.windowMaximum (1.0, 0.1, 0), 0.0);
}

TEST (CurveSpline, IntervalSearches)
{
    const auto s = splineOf ({ 0.0, 1.0, 2.0, 3.0 }, { 0.0, 0.0, 0.0, 0.0 }, CurveSpline::flat);

    struct Case
    {
        double x;
        int start, backward, forward;
    };

    const Case cases[] = {
        { 1.5, 1, 1, 1 },  // inside the start interval
        { 0.5, 2, 0, 2 },  // below the start: backward finds 0; forward keeps start
        { 2.5, 0, 0, 2 },  // above: backward keeps start (x >= knot), forward finds 2
        { 3.5, 0, 0, 3 },  // beyond the last knot: forward gives n - 1
        { -1.0, 2, 0, 2 }, // before the first knot: backward finds none -> 0
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (s.findIntervalBackward (c.x, c.start), c.backward) << c.x;
        EXPECT_EQ (s.findIntervalForward (c.x, c.start), c.forward) << c.x;
    }

    EXPECT_EQ (s.nearestKnot (0.5, 0), 1) << "ties go to the later knot";
    EXPECT_EQ (s.nearestKnot (0.4, 0), 0);
    EXPECT_EQ (s.nearestKnot (2.7, 0), 3);
}

TEST (CurveSpline, WindowMaximumKeepsPeaksBetweenItsEnds)
{
    // A one-knot peak between two flat stretches.
    const auto s = splineOf ({ 0.0, 1.0, 1.01, 1.02, 2.0 }, { 0.0, 0.0, 50.0, 0.0, 0.0 }, CurveSpline::monotone);

    // The window [0.95, 1.05] holds the peak knot although neither end is near it.
    EXPECT_DOUBLE_EQ (s.windowMaximum (1.0, 0.05, 1), 50.0);
    // A window that ends short of it does not.
    EXPECT_LT (s.windowMaximum (0.5, 0.05, 0), 1.0);
    // The spline at the ends counts too: at a flat stretch the value is the stretch.
    EXPECT_NEAR (s.windowMaximum (1.5, 0.05, 3), 0.0, 1e-9);
}
