#pragma once

#include "dsp/filters/BiquadSection.h"

#include <complex>
#include <span>

// A second-order analog prototype H(s) = (N2 s² + N1 s + N0) / (D2 s² + D1 s + D0),
// designed for angular frequency 1 and moved to a normalised frequency ν by the
// bilinear transform with frequency warping (K = 1 / tan(π ν)), so that ω = 1
// lands exactly on ν. Default: unity.
class AnalogSection
{
public:
    double N2 = 0.0, N1 = 0.0, N0 = 1.0;
    double D2 = 0.0, D1 = 0.0, D0 = 1.0;

    AnalogSection() = default;
    AnalogSection (double n2, double n1, double n0, double d2, double d1, double d0) noexcept
        : N2 (n2), N1 (n1), N0 (n0), D2 (d2), D1 (d1), D0 (d0) {}

    // Bilinear transform at ν. At or above half the sample rate (K = 0) every
    // frequency maps onto the prototype's DC, so the section becomes the plain
    // gain N0 / D0 (zeros for a high-pass, pass-through for a low- or all-pass;
    // pass-through when D0 is 0) instead of a double pole at z = −1.
    BiquadSection toBiquad (double normalisedFrequency) const noexcept;

    // H(jω).
    std::complex<double> response (double omega) const noexcept;
};

// A first-order analog prototype (N1 s + N0) / (D1 s + D0).
struct FirstOrderAnalogSection
{
    double N1 = 0.0, N0 = 1.0;
    double D1 = 0.0, D0 = 1.0;

    std::complex<double> response (double omega) const noexcept;
};

// Product of the sections' H(jω); 1 for no sections.
std::complex<double> responseOfSections (std::span<const AnalogSection> sections, double omega) noexcept;

// The second-order section whose transfer function is the product of p and q.
AnalogSection multiplyFirstOrder (const FirstOrderAnalogSection& p, const FirstOrderAnalogSection& q) noexcept;
