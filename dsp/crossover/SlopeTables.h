#pragma once

#include "dsp/filters/AnalogSection.h"

#include <array>

// The crossover's slope tables, one row per slope index 0 … 100. Each row is an
// analog prototype for a crossover at angular frequency 1 whose high-pass has
// the curve order n = index / 100 × 3.5 + 0.5 (3 to 24 dB per octave).
// The data is generated offline by tools/generate_slope_tables.py.
namespace SlopeTables
{
    constexpr int numRows = 101;
    constexpr int maxIndex = numRows - 1;

    // Up to here section 1 is (s² + q1 s) / (s² + q0 s + 1) and the all-pass
    // first order; above it section 1 is s² / (s² + q0 s + q1) and the all-pass
    // second order.
    constexpr int lastLowOrderIndex = 42;

    // Three analog sections of the minimum-phase high-pass: q0 … q9.
    extern const double minimumPhaseSections[numRows][10];

    // The all-pass (f, e) that follows the minimum-phase high-pass's phase;
    // e = 0 marks a first-order all-pass.
    extern const double phaseMatchingAllPass[numRows][2];

    // Three analog sections of the filter that the linear-phase crossover runs
    // backwards and forwards (so its magnitude applies squared).
    extern const double linearPhaseSections[numRows][10];

    // Index clamped to 0 … 100.
    int clampIndex (int index) noexcept;

    // n = index / 100 × 3.5 + 0.5.
    double curveOrder (int index) noexcept;

    // The three sections of a row q of either sections table at the given index.
    std::array<AnalogSection, 3> sectionsFromRow (const double (&q)[10], int index) noexcept;

    std::array<AnalogSection, 3> minimumPhaseHighPass (int index) noexcept;
    std::array<AnalogSection, 3> linearPhaseFilter (int index) noexcept;

    // The phase-matching all-pass of a row as a section at ν: pass-through for
    // f = 0 or for ν at or above half the rate; second order for e ≠ 0; first
    // order otherwise.
    BiquadSection phaseMatchingAllPassSection (int index, double normalisedFrequency) noexcept;

    // Its analog response H(jω) (for checks and displays).
    std::complex<double> phaseMatchingAllPassResponse (int index, double omega) noexcept;
} // namespace SlopeTables
