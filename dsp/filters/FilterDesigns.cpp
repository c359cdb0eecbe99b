/*
 * Computes coefficients for second-order low-, high- and all-pass sections and for first-order
 * filters, mostly by the bilinear transform. Section feedback terms carry the sign they take in
 * the output sum y = b0·x + b1·x1 + b2·x2 + a1·y1 + a2·y2, so a1 and a2 are the negated
 * denominator coefficients.
 */
#include "dsp/filters/FilterDesigns.h"

#include <cmath>
#include <numbers>

BiquadSection designLowPass (double normalisedFrequency, double q) noexcept
{
    BiquadSection section;
    // The negated tests also send a NaN frequency to the default section.
    if (! (normalisedFrequency < 0.5) || ! (normalisedFrequency > 0.0))
        return section;

    // K = cot(πν) maps the prototype's unit frequency onto ν. l is the denominator's leading term,
    // and it is divided into every coefficient to normalise it.
    const double K = 1.0 / std::tan (std::numbers::pi * normalisedFrequency);
    const double K2 = K * K;
    const double l = K / q + K2 + 1.0;
    section.b0 = 1.0 / l;
    section.b1 = 2.0 / l;
    section.b2 = 1.0 / l;
    section.a1 = -2.0 * (1.0 - K2) / l;
    section.a2 = -(K2 - K / q + 1.0) / l;
    return section;
}

BiquadSection designHighPass (double normalisedFrequency, double q) noexcept
{
    BiquadSection section;

    if (! (normalisedFrequency < 0.5))
    {
        // Nothing lies above half the rate: the section outputs zeros. At
        // exactly half the rate the formula would put a double pole at z = −1.
        section.b0 = 0.0;
        return section;
    }

    if (! (normalisedFrequency > 0.0))
        return section; // a high-pass at 0 Hz passes everything

    const double w = 2.0 * std::numbers::pi * normalisedFrequency;
    const double alpha = std::sin (w) / (2.0 * q);
    const double c = std::cos (w);
    const double norm = 1.0 + alpha;
    section.b0 = (1.0 + c) / 2.0 / norm;
    section.b1 = -(1.0 + c) / norm;
    section.b2 = section.b0;
    section.a1 = 2.0 * c / norm;
    section.a2 = -(1.0 - alpha) / norm;
    return section;
}

BiquadSection designAllPass (double normalisedFrequency, double q) noexcept
{
    BiquadSection section;
    if (! (normalisedFrequency < 0.5) || ! (normalisedFrequency > 0.0))
        return section;

    const double w = 2.0 * std::numbers::pi * normalisedFrequency;
    const double alpha = std::sin (w) / (2.0 * q);
    const double norm = 1.0 + alpha;
    section.b0 = (1.0 - alpha) / norm;
    section.b1 = -2.0 * std::cos (w) / norm;
    // (1 + alpha) / norm is exactly 1. With a1 = −b1 and a2 = −b0 the denominator mirrors the
    // numerator, which keeps the magnitude at 1 at every frequency.
    section.b2 = 1.0;
    section.a1 = -section.b1;
    section.a2 = -section.b0;
    return section;
}

OnePoleFilter designOnePoleLowPass (double normalisedFrequency) noexcept
{
    OnePoleFilter filter;
    if (! (normalisedFrequency < 0.5) || ! (normalisedFrequency > 0.0))
        return filter;

    // Example ν = 0.25: t = 1 and k = 2, so b0 = b1 = 0.5 and a1 = 0.
    const double t = std::tan (std::numbers::pi * normalisedFrequency);
    const double k = 1.0 / t + 1.0;
    filter.b0 = 1.0 / k;
    filter.b1 = 1.0 / k;
    filter.a1 = -(1.0 - 1.0 / t) / k;
    return filter;
}

OnePoleFilter designMovingAverageLowPass (double windowLength) noexcept
{
    if (! (windowLength > 1.0))
        return {};

    // Example N = 2: ν = 0.442947 / √3 ≈ 0.2557.
    return designOnePoleLowPass (0.442947 / std::sqrt (windowLength * windowLength - 1.0));
}

OnePoleFilter firstOrderToOnePole (const FirstOrderAnalogSection& section, double normalisedFrequency) noexcept
{
    OnePoleFilter filter;
    const double w = 2.0 * std::numbers::pi * normalisedFrequency;

    // A NaN frequency also lands here.
    if (! (w < std::numbers::pi))
    {
        // K = 0 maps every frequency onto the prototype's DC: the constant H(0),
        // not a pole at z = −1.
        filter.b0 = section.D0 != 0.0 ? section.N0 / section.D0 : 1.0;
        return filter;
    }

    if (! (w > 0.0))
    {
        // K infinite: every frequency maps onto the prototype's high end.
        filter.b0 = section.D1 != 0.0 ? section.N1 / section.D1 : 1.0;
        return filter;
    }

    // Substituting s = K(1 − z⁻¹)/(1 + z⁻¹) into (N0 + N1·s)/(D0 + D1·s) and clearing (1 + z⁻¹)
    // gives these coefficients, with the denominator's first term divided out.
    const double K = 1.0 / std::tan (w / 2.0);
    const double denominator = section.D0 + K * section.D1;

    if (denominator == 0.0)
        return filter;

    filter.b0 = (section.N0 + K * section.N1) / denominator;
    filter.b1 = (section.N0 - K * section.N1) / denominator;
    filter.a1 = -(section.D0 - K * section.D1) / denominator;
    return filter;
}
