#pragma once

#include <vector>

namespace reference
{
// SlidingWindow for pairs of doubles: every rule applies to both members.
class SlidingPairWindow
{
public:
    struct Pair
    {
        double first = 0.0;
        double second = 0.0;
    };

    std::vector<Pair> values;
    unsigned writeIndex = 0;
    Pair scale { 1.0, 1.0 };
    Pair runningSum;
    Pair tailSum;
    unsigned pushCount = 0;

    void push (Pair x) noexcept;

    // As SlidingWindow::resize; stops early when both members of the fill are 0.
    void resize (unsigned newSize, Pair fill);

    void reset() noexcept;

    unsigned size() const noexcept { return (unsigned) values.size(); }
    Pair getTotal() const noexcept { return { tailSum.first + runningSum.first, tailSum.second + runningSum.second }; }
    Pair getMean() const noexcept
    {
        const auto t = getTotal();
        return { t.first * scale.first, t.second * scale.second };
    }
};
} // namespace reference
