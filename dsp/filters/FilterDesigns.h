#pragma once

#include "dsp/filters/AnalogSection.h"
#include "dsp/filters/BiquadSection.h"
#include "dsp/filters/OnePoleFilter.h"

// Designers of the small filters. Frequencies are normalised to the sample
// rate (0.5 = half the rate); every design starts with cleared memories.

// Second-order low-pass; pass-through at or above half the rate.
BiquadSection designLowPass (double normalisedFrequency, double q) noexcept;

// Second-order high-pass; at or above half the rate it outputs zeros (no
// poles at all, so nothing can ring or grow there).
BiquadSection designHighPass (double normalisedFrequency, double q) noexcept;

// Second-order all-pass; pass-through at or above half the rate.
BiquadSection designAllPass (double normalisedFrequency, double q) noexcept;

// First-order low-pass by the bilinear transform; pass-through at or above half the rate.
OnePoleFilter designOnePoleLowPass (double normalisedFrequency) noexcept;

// The one-pole low-pass whose cut-off matches a moving average over N samples:
// ν = 0.442947 / sqrt(N² − 1). Pass-through for N ≤ 1.
OnePoleFilter designMovingAverageLowPass (double windowLength) noexcept;

// Bilinear transform of a first-order analog section at ν. Pass-through when
// the denominator it divides by (D0 + K·D1) is 0; the plain gain N0 / D0 at or
// above half the rate.
OnePoleFilter firstOrderToOnePole (const FirstOrderAnalogSection& section, double normalisedFrequency) noexcept;
