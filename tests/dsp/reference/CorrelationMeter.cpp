/*
 * Measures left–right correlation over a sliding window from mid and side blocks. setWindow sizes
 * both windows; update rebuilds left = mid + side and right = mid − side and pushes their product
 * and energies. getCorrelation divides the mean product by the square root of the product of mean
 * energies.
 */
#include "tests/dsp/reference/CorrelationMeter.h"

#include <algorithm>
#include <cmath>

namespace reference
{
void CorrelationMeter::setWindow (double lengthInSamples)
{
    // Rounds up and clamps at 0: 2.3 gives 3, and a negative length gives 0, which makes update do
    // nothing and the reading 0.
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
    if (products.size() == 0)
        return;

    for (unsigned i = 0; i < numSamples; ++i)
    {
        // mid = 1, side = 0 gives left = right = 1 and a reading of 1; mid = 0, side = 1 gives 1
        // and −1 and a reading of −1.
        const double left = mid[i] + side[i];
        const double right = mid[i] - side[i];
        products.push (left * right);
        energies.push ({ left * left, right * right });
    }
}

double CorrelationMeter::getCorrelation() const noexcept
{
    if (products.size() == 0)
        return 0.0;

    const double product = products.getMean();
    const auto energy = energies.getMean();
    // The floor keeps silence from dividing by zero.
    const double correlation = product / std::sqrt (std::max (floor, energy.first * energy.second));

    // Rounding in the running sums must never let the reading leave [-1, 1].
    return std::clamp (correlation, -1.0, 1.0);
}

void CorrelationMeter::reset() noexcept
{
    products.reset();
    energies.reset();
}
} // namespace reference
