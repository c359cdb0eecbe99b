#include "dsp/filters/AnalogSection.h"

#include <cmath>
#include <numbers>

BiquadSection AnalogSection::toBiquad (double normalisedFrequency) const noexcept
{
    BiquadSection section;
    const double w = 2.0 * std::numbers::pi * normalisedFrequency;

    if (! (w < std::numbers::pi))
    {
        // K = 0: s = K (1 − z⁻¹) / (1 + z⁻¹) is 0 for every z, so the exact
        // transform is the constant H(0). Keeping the formula would leave a
        // double pole on the unit circle at z = −1.
        section.b0 = D0 != 0.0 ? N0 / D0 : 1.0;
        return section;
    }

    if (! (w > 0.0))
    {
        // K infinite (a design at 0 Hz): every frequency maps onto the
        // prototype's high end, H(∞).
        section.b0 = D2 != 0.0 ? N2 / D2 : (D1 != 0.0 ? N1 / D1 : (D0 != 0.0 ? N0 / D0 : 1.0));
        return section;
    }

    const double K = 1.0 / std::tan (w / 2.0);
    const double K2 = K * K;
    const double l = K * D1 + K2 * D2 + D0;

    if (l == 0.0)
        return section;

    section.b0 = (K * N1 + K2 * N2 + N0) / l;
    section.b1 = 2.0 * (N0 - K2 * N2) / l;
    section.b2 = (K2 * N2 - K * N1 + N0) / l;
    section.a1 = -2.0 * (D0 - K2 * D2) / l;
    section.a2 = -(K2 * D2 - K * D1 + D0) / l;
    return section;
}

std::complex<double> AnalogSection::response (double omega) const noexcept
{
    const std::complex<double> numerator (N0 - N2 * omega * omega, N1 * omega);
    const std::complex<double> denominator (D0 - D2 * omega * omega, D1 * omega);
    return numerator / denominator;
}

std::complex<double> FirstOrderAnalogSection::response (double omega) const noexcept
{
    return std::complex<double> (N0, N1 * omega) / std::complex<double> (D0, D1 * omega);
}

std::complex<double> responseOfSections (std::span<const AnalogSection> sections, double omega) noexcept
{
    std::complex<double> product (1.0, 0.0);
    for (const auto& section : sections)
        product *= section.response (omega);
    return product;
}

AnalogSection multiplyFirstOrder (const FirstOrderAnalogSection& p, const FirstOrderAnalogSection& q) noexcept
{
    return { q.N1 * p.N1,
             q.N1 * p.N0 + q.N0 * p.N1,
             q.N0 * p.N0,
             q.D1 * p.D1,
             q.D1 * p.D0 + q.D0 * p.D1,
             q.D0 * p.D0 };
}
