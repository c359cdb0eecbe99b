#include "dsp/crossover/SlopeTables.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace SlopeTables
{
int clampIndex (int index) noexcept
{
    return std::clamp (index, 0, maxIndex);
}

double curveOrder (int index) noexcept
{
    return clampIndex (index) / 100.0 * 3.5 + 0.5;
}

std::array<AnalogSection, 3> sectionsFromRow (const double (&q)[10], int index) noexcept
{
    // Low orders keep a first-order zero at DC in section 1, higher orders a
    // plain second-order high-pass.
    const bool secondOrderFirst = clampIndex (index) > lastLowOrderIndex;
    const double b = secondOrderFirst ? 0.0 : q[1];
    const double c = secondOrderFirst ? q[1] : 1.0;

    return { AnalogSection (1.0, b, 0.0, 1.0, q[0], c),
             AnalogSection (1.0, q[2], q[3], 1.0, q[4], q[5]),
             AnalogSection (1.0, q[6], q[7], 1.0, q[8], q[9]) };
}

std::array<AnalogSection, 3> minimumPhaseHighPass (int index) noexcept
{
    index = clampIndex (index);
    return sectionsFromRow (minimumPhaseSections[index], index);
}

std::array<AnalogSection, 3> linearPhaseFilter (int index) noexcept
{
    index = clampIndex (index);
    return sectionsFromRow (linearPhaseSections[index], index);
}

BiquadSection phaseMatchingAllPassSection (int index, double normalisedFrequency) noexcept
{
    index = clampIndex (index);
    const double f = phaseMatchingAllPass[index][0];
    const double e = phaseMatchingAllPass[index][1];
    const double w = 2.0 * std::numbers::pi * normalisedFrequency;

    BiquadSection section;

    // At or above half the rate (K = 0) the first-order form would put its pole
    // on the unit circle; at 0 Hz K is infinite. Both pass through.
    if (f == 0.0 || ! (w < std::numbers::pi) || ! (w > 0.0))
        return section;

    if (e != 0.0)
        return AnalogSection (1.0 / (f * f), -1.0 / (e * f), 1.0, 1.0 / (f * f), 1.0 / (e * f), 1.0)
            .toBiquad (normalisedFrequency);

    const double K = 1.0 / std::tan (std::numbers::pi * normalisedFrequency);
    const double h = K / f;

    if (h == 1.0)
        return section;

    const double c = (h - 1.0) / (h + 1.0);
    section.b0 = c;
    section.b1 = -1.0;
    section.a1 = c;
    return section;
}

std::complex<double> phaseMatchingAllPassResponse (int index, double omega) noexcept
{
    index = clampIndex (index);
    const double f = phaseMatchingAllPass[index][0];
    const double e = phaseMatchingAllPass[index][1];

    if (f == 0.0)
        return 1.0;

    if (e != 0.0)
        return AnalogSection (1.0 / (f * f), -1.0 / (e * f), 1.0, 1.0 / (f * f), 1.0 / (e * f), 1.0).response (omega);

    // (s − f) / (s + f): the analog form of the first-order section above.
    return FirstOrderAnalogSection { 1.0, -f, 1.0, f }.response (omega);
}
} // namespace SlopeTables
