/*
 * Measures the correlation of left = mid + side and right = mid − side over a sliding window: one
 * window keeps the products, another the pairs of energies. getCorrelation divides the mean
 * product by the root of the product of the mean energies, floored and clamped. update pushes into
 * each window separately unless both are in step, in which case one loop runs the same push rule
 * on both at once.
 */
#include "dsp/engine/CorrelationMeter.h"

#include <algorithm>
#include <cmath>

void CorrelationMeter::setWindow (double lengthInSamples)
{
    // Rounded up and never negative: 480.2 samples gives a window of 481.
    const auto length = static_cast<unsigned> (std::ceil (std::max (0.0, lengthInSamples)));
    products.resize (length, 0.0);
    energies.resize (length, {});
}

void CorrelationMeter::update (const MonoChunk& mid, const MonoChunk& side) noexcept
{
    update (mid.samples, side.samples, std::min (mid.count, side.count));
}

void CorrelationMeter::update (const double* mid, const double* side, unsigned numSamples) noexcept
{
    // An empty window measures nothing and leaves the windows untouched.
    if (products.size() == 0)
        return;

    const unsigned n = products.size();
    // The fast path uses one write index and one push count for both windows, so it needs them
    // equal.
    const bool inStep = energies.size() == n && energies.writeIndex == products.writeIndex
                        && energies.pushCount == products.pushCount;

    if (! inStep)
    {
        for (unsigned i = 0; i < numSamples; ++i)
        {
            const double left = mid[i] + side[i];
            const double right = mid[i] - side[i];
            products.push (left * right);
            energies.push ({ left * left, right * right });
        }
        return;
    }

    // Both windows move together: one loop updates all three sums, in runs
    // that neither wrap the index nor reach the recount, so the loop body
    // is the push rule alone (the same operations in the same order).
    double* productValues = products.values.data();
    auto* energyValues = energies.values.data();

    for (unsigned done = 0; done < numSamples;)
    {
        const unsigned w = products.writeIndex;
        // A run stops at the end of the input, at the end of the buffer, or at the recount. With n
        // = 100, w = 90, pushCount = 95 and 32 samples left, the run is 5.
        const unsigned run = std::min ({ numSamples - done, n - w, n - products.pushCount });

        double productSum = products.runningSum, productTail = products.tailSum;
        auto energySum = energies.runningSum, energyTail = energies.tailSum;

        for (unsigned i = 0; i < run; ++i)
        {
            const double left = mid[done + i] + side[done + i];
            const double right = mid[done + i] - side[done + i];
            const double product = left * right;
            const SlidingPairWindow::Pair energy { left * left, right * right };

            productSum += product;
            // The value leaving the window is subtracted from the tail sum while the new one is
            // added to the running sum.
            productTail -= productValues[w + i];
            productValues[w + i] = product;

            energySum.first += energy.first;
            energySum.second += energy.second;
            energyTail.first -= energyValues[w + i].first;
            energyTail.second -= energyValues[w + i].second;
            energyValues[w + i] = energy;
        }

        products.runningSum = productSum;
        products.tailSum = productTail;
        energies.runningSum = energySum;
        energies.tailSum = energyTail;

        for (auto* window : { &products.writeIndex, &energies.writeIndex })
            *window = w + run == n ? 0 : w + run;

        products.pushCount += run;
        energies.pushCount += run;

        // After N pushes each running sum holds exactly the window's values.
        if (products.pushCount >= n)
        {
            // The recount replaces the tail, and the rounding its subtractions gathered, with the
            // exact sum of the window.
            products.tailSum = products.runningSum;
            products.runningSum = 0.0;
            products.pushCount = 0;
            energies.tailSum = energies.runningSum;
            energies.runningSum = {};
            energies.pushCount = 0;
        }

        done += run;
    }
}

double CorrelationMeter::getCorrelation() const noexcept
{
    if (products.size() == 0)
        return 0.0;

    const double product = products.getMean();
    const auto energy = energies.getMean();
    // With silence the energies are 0; the floor keeps the root's argument at least `floor`, so
    // the division stays finite.
    const double correlation = product / std::sqrt (std::max (floor, energy.first * energy.second));

    // Rounding in the running sums must never let the reading leave [-1, 1].
    return std::clamp (correlation, -1.0, 1.0);
}

void CorrelationMeter::reset() noexcept
{
    products.reset();
    energies.reset();
}
