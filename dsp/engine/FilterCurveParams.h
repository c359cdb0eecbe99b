#pragma once

#include <juce_core/juce_core.h>

// The four values the editor draws the filter curve from: the crossover
// frequency, the order of the curve, the gain of the side that remains below
// the crossover ("mix") and the width gain of the side.
struct FilterCurveParams
{
    double frequency = 0.0;     // Hz
    double curveOrder = 0.0;    // n, the curve falls at 6·n dB per octave
    double residualGain = 0.0;  // linear
    double widthGain = 1.0;     // linear

    // An array of four doubles, in the order above.
    juce::var toVar() const;

    // Reads the four values from an array; missing elements read as 0. A value
    // that is not an array leaves the parameters unchanged.
    void fromVar (const juce::var& value);

    // Magnitude of the side path at `frequencyHz`:
    // (sqrt(a / (a + 1)) · (1 − g) + g) · k with a = (f / f0)^(2n).
    double getGain (double frequencyHz) const;

    bool operator== (const FilterCurveParams& other) const noexcept;
    bool operator!= (const FilterCurveParams& other) const noexcept { return ! (*this == other); }
};
