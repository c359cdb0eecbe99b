#pragma once

#include <vector>

namespace reference
{
// A sum over the last N values. The total is tailSum + runningSum; every N
// pushes the sum is taken afresh from the last N values (runningSum becomes the
// tail), so rounding errors never accumulate.
class SlidingWindow
{
public:
    std::vector<double> values;
    unsigned writeIndex = 0;
    double scale = 1.0;          // 1 / N; 1 while the window has no values
    double runningSum = 0.0;     // of the values pushed since the last recount
    double tailSum = 0.0;        // of the older values still in the window
    unsigned pushCount = 0;

    // Nothing while the window has no values.
    void push (double x) noexcept;

    // Nothing when N equals the current count. Otherwise the values are cut or
    // grown (new ones 0) and the scale becomes 1/N; with a fill of 0 the kept
    // values and sums stay, otherwise every value becomes fill. Allocates when N grows.
    void resize (unsigned newSize, double fill);

    // Values, sums, index and count zeroed; the size stays.
    void reset() noexcept;

    unsigned size() const noexcept { return (unsigned) values.size(); }
    double getTotal() const noexcept { return tailSum + runningSum; }
    double getMean() const noexcept { return getTotal() * scale; }
};
} // namespace reference
