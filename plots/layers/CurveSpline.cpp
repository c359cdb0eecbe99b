/*
 * Stores a table of knots, values and one slope per knot, and evaluates the cubic Hermite piece
 * between neighbouring knots. computeSlopes derives the slopes from knots and values by the chosen
 * mode and must run after either table changes and before evaluate. The interval and nearest-knot
 * searches take a starting index, so a caller walking x upward can resume where the last search
 * stopped. windowMaximum combines those searches with evaluate to find the highest point of the
 * curve around x.
 */
#include "plots/layers/CurveSpline.h"

#include <algorithm>
#include <cmath>

void CurveSpline::resize (int n)
{
    // A negative n counts as 0; the three vectors always end up the same length, which every index
    // below relies on.
    const auto count = (size_t) std::max (0, n);
    knots.resize (count);
    values.resize (count);
    slopes.resize (count);
}

namespace
{
double secant (const CurveSpline& s, int i)
{
    // Slope of the straight line from knot i to knot i+1, e.g. knots 0 and 2 with values 1 and 5
    // give 2.
    return (s.values[(size_t) i + 1] - s.values[(size_t) i]) / (s.knots[(size_t) i + 1] - s.knots[(size_t) i]);
}

double interiorSlope (const CurveSpline& s, int mode, int i)
{
    const auto& x = s.knots;
    const auto& y = s.values;
    const auto k = (size_t) i;

    // Only interior knots come here, since each mode reads both neighbours i-1 and i+1;
    // centralDifference, centralDifferenceToo and any unlisted mode take the default.
    switch (mode)
    {
        case CurveSpline::meanSecant:
            return (secant (s, i - 1) + secant (s, i)) * 0.5;

        case CurveSpline::parabola:
        {
            // a and b are the offsets of the left and right neighbours from knot k; the result is
            // the slope at knot k of the parabola through all three points.
            const double a = x[k - 1] - x[k];
            const double b = x[k + 1] - x[k];
            return ((y[k + 1] - y[k]) * a * a - (y[k - 1] - y[k]) * b * b) / ((a - b) * a * b);
        }

        case CurveSpline::monotone:
        {
            const double before = secant (s, i - 1);
            const double after = secant (s, i);
            // Secants of opposite sign mark a local extremum, where a zero slope keeps the curve
            // from overshooting; e.g. secants 2 and -1 give 0, while 2 and 4 give 3.
            return before * after < 0.0 ? 0.0 : (before + after) * 0.5;
        }

        case CurveSpline::dominantStep:
        {
            const double f = y[k] - y[k - 1];
            const double g = y[k + 1] - y[k];
            double rise = y[k + 1] - y[k - 1];

            // When one step is more than ten times the other, only the smaller step sets the rise;
            // e.g. f = 20 and g = 1 give rise 1, which is then spread over both intervals.
            if (std::abs (f) > 10.0 * std::abs (g))
                rise = g;
            else if (std::abs (g) > 10.0 * std::abs (f))
                rise = f;

            return rise / (x[k + 1] - x[k - 1]);
        }

        default:
            return (y[k + 1] - y[k - 1]) / (x[k + 1] - x[k - 1]);
    }
}

// Fritsch-Carlson: scales each interval's end slopes back into the circle of
// radius 3, which keeps the cubic monotone on monotone data.
void limitMonotone (CurveSpline& s)
{
    for (int i = 0; i + 1 < s.size(); ++i)
    {
        const double d = secant (s, i);
        auto& m0 = s.slopes[(size_t) i];
        auto& m1 = s.slopes[(size_t) i + 1];

        // A flat interval forces both end slopes to 0; m1 is also the next interval's m0, so that
        // interval may still scale it further.
        if (d == 0.0)
        {
            m0 = 0.0;
            m1 = 0.0;
            continue;
        }

        // Example: d = 1 and m0 = m1 = 3 give radius2 = 18 > 9, so tau = 3 / sqrt(18), about
        // 0.707, and both slopes become about 2.12.
        const double alpha = m0 / d;
        const double beta = m1 / d;
        const double radius2 = alpha * alpha + beta * beta;

        if (radius2 > 9.0)
        {
            const double tau = 3.0 / std::sqrt (radius2);
            m0 = tau * alpha * d;
            m1 = tau * beta * d;
        }
    }
}
} // namespace

void CurveSpline::computeSlopes (int mode)
{
    const int n = size();

    // keep leaves whatever slopes the caller stored, even when the knots changed.
    if (mode == keep)
        return;

    if (n < 2 || mode == flat)
    {
        std::fill (slopes.begin(), slopes.end(), 0.0);
        return;
    }

    // Interior slopes come first because the parabola end slope below reads slopes[1].
    for (int i = 1; i < n - 1; ++i)
        slopes[(size_t) i] = interiorSlope (*this, mode, i);

    // The last knot's slope is the last secant in every mode that gets here.
    slopes.back() = secant (*this, n - 2);

    if (mode == parabola)
    {
        const double x0 = knots[0], x1 = knots[1], y0 = values[0], y1 = values[1], m1 = slopes[1];
        slopes[0] = ((2.0 * (y0 - y1) + m1) * x1 + x1 * x1 * m1 + x0 * x0 * m1 + (y0 - y1)) / ((2.0 * x1 + 1.0) * x0);
    }
    else
    {
        slopes[0] = secant (*this, 0);
    }

    // Limiting runs after both end slopes are set, so the first and last intervals are limited
    // too.
    if (mode == monotone)
        limitMonotone (*this);
}

double CurveSpline::hermite (double x, double x0, double x1, double y0, double y1, double m0, double m1)
{
    const double t = x - x0;
    const double h = x1 - x0;
    const double delta = y1 - y0;
    // t is measured from x0 and the cubic is in nested form; t = 0 gives y0 with slope m0, and t =
    // h gives y0 + delta = y1.
    return ((t / (h * h)) * ((m0 + m1 - 2.0 * delta / h) * t - (2.0 * m0 + m1) * h + 3.0 * delta) + m0) * t + y0;
}

double CurveSpline::evaluate (double x, int b) const
{
    const int n = size();

    if (n < 2)
        return 0.0;

    // An out-of-range b uses the nearest end piece, so x beyond the table is extrapolated by the
    // first or last cubic.
    const auto k = (size_t) std::clamp (b, 0, n - 2);
    return hermite (x, knots[k], knots[k + 1], values[k], values[k + 1], slopes[k], slopes[k + 1]);
}

int CurveSpline::findIntervalBackward (double x, int start) const
{
    const int n = size();

    if (n == 0)
        return 0;

    start = std::clamp (start, 0, n - 1);

    if (x >= knots[(size_t) start])
        return start;

    // The downward scan begins one below start, since start itself was ruled out just above.
    for (int i = std::min (start, n - 1) - 1; i >= 0; --i)
        if (knots[(size_t) i] <= x && x < knots[(size_t) i + 1])
            return i;

    return 0;
}

int CurveSpline::findIntervalForward (double x, int start) const
{
    const int n = size();

    if (n == 0)
        return 0;

    start = std::clamp (start, 0, n - 1);

    if (x < knots[(size_t) start])
        return start;

    for (int i = start; i + 1 < n; ++i)
        if (knots[(size_t) i] <= x && x < knots[(size_t) i + 1])
            return i;

    // No interval holds x, so the last knot's index is returned.
    return n - 1;
}

double CurveSpline::windowMaximum (double x, double h, int j) const
{
    const int n = size();

    if (n < 2)
        return 0.0;

    j = std::clamp (j, 0, n - 1);
    const double lo = x - h;
    const double hi = x + h;
    // The lower edge keeps interval j when knot j is still at or below lo, else it is searched
    // downward; the upper edge is found the same way upward.
    const int loInterval = knots[(size_t) j] <= lo ? j : findIntervalBackward (lo, j);
    const int hiInterval = knots[(size_t) j] > hi ? j : findIntervalForward (hi, j);

    double best = std::max (evaluate (hi, hiInterval), evaluate (lo, loInterval));

    // Adds the knots strictly inside the window, e.g. lo in interval 2 and hi in interval 4 add
    // knots 3 and 4.
    for (int k = loInterval + 1; k <= hiInterval && k < n; ++k)
        best = std::max (best, values[(size_t) k]);

    return best;
}

int CurveSpline::nearestKnot (double x, int j) const
{
    const int n = size();

    if (n == 0)
        return 0;

    j = std::clamp (j, 0, n - 1);

    // Steps upward while the next knot is at least as near, so on a tie the later knot wins.
    while (j < n - 1 && std::abs (x - knots[(size_t) j + 1]) <= std::abs (x - knots[(size_t) j]))
        ++j;

    return j;
}
