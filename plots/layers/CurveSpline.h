#pragma once

#include <vector>

// A cubic Hermite spline over knots (natural logarithms of frequencies), their
// values and one slope per knot. Plain data; used by one thread at a time.
class CurveSpline
{
public:
    // How computeSlopes sets the slopes. The display uses monotone.
    enum SlopeMode
    {
        centralDifference = 0,
        centralDifferenceToo = 1,
        meanSecant = 2,
        parabola = 3,
        monotone = 4, // Fritsch-Carlson: a monotone table gives a monotone curve
        flat = 5,
        keep = 6,
        dominantStep = 7
    };

    std::vector<double> knots;
    std::vector<double> values;
    std::vector<double> slopes;

    [[nodiscard]] int size() const noexcept { return (int) knots.size(); }

    // Resizes all three tables to n entries.
    void resize (int n);

    // Rebuilds the slopes from the knots and values. Fewer than two knots: all 0.
    void computeSlopes (int mode);

    // The cubic of interval b (limited to 0 .. n-2) at x; it extrapolates outside
    // the interval. Fewer than two knots give 0.
    [[nodiscard]] double evaluate (double x, int b) const;

    // The cubic Hermite polynomial through (x0, y0) and (x1, y1) with slopes m0, m1.
    [[nodiscard]] static double hermite (double x, double x0, double x1, double y0, double y1, double m0, double m1);

    // Index i with knot i <= x < knot i+1, searched downwards from start; start
    // itself when x >= knot start; 0 when there is none.
    [[nodiscard]] int findIntervalBackward (double x, int start) const;

    // Index i with knot i <= x < knot i+1, searched upwards from start; start
    // itself when x < knot start; n - 1 when x lies at or beyond the last knot.
    [[nodiscard]] int findIntervalForward (double x, int start) const;

    // The largest value of the curve within [x - h, x + h]: the spline at both
    // ends and every knot value in between, so peaks narrower than the window
    // survive. j is the interval that holds x.
    [[nodiscard]] double windowMaximum (double x, double h, int j) const;

    // The knot nearest to x, moving up from j; ties go to the later knot.
    [[nodiscard]] int nearestKnot (double x, int j) const;
};
