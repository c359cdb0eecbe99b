/*
 * Turns the four curve values into a juce::var array and back, and evaluates the side path's
 * magnitude at a frequency so the editor can draw the curve. Equality compares each of the four
 * values exactly.
 */
#include "dsp/engine/FilterCurveParams.h"

#include <cmath>

juce::var FilterCurveParams::toVar() const
{
    juce::Array<juce::var> values;
    values.ensureStorageAllocated (4);
    values.add (frequency);
    values.add (curveOrder);
    values.add (residualGain);
    values.add (widthGain);
    return juce::var (std::move (values));
}

void FilterCurveParams::fromVar (const juce::var& value)
{
    const auto* values = value.getArray();
    if (values == nullptr)
        return;

    auto element = [values] (int index) -> double
    {
        return index < values->size() ? static_cast<double> ((*values)[index]) : 0.0;
    };

    frequency = element (0);
    curveOrder = element (1);
    residualGain = element (2);
    widthGain = element (3);
}

double FilterCurveParams::getGain (double frequencyHz) const
{
    // For example, at twice the crossover frequency with n = 2, a = 2^4 = 16 and the high-pass
    // term is sqrt(16/17) ≈ 0.970.
    const double a = std::pow (frequencyHz / frequency, 2.0 * curveOrder);

    // A zero crossover frequency (before the first design) would give inf / inf.
    double highPass = 0.0;
    if (std::isinf (a))
        highPass = 1.0;
    else if (! std::isnan (a))
        highPass = std::sqrt (a / (a + 1.0));

    // Far below the crossover the high-pass term tends to 0, so the gain floors at residualGain ·
    // widthGain. With g = 0.25 and k = 1, the term 0.970 gives 0.978.
    return (highPass * (1.0 - residualGain) + residualGain) * widthGain;
}

bool FilterCurveParams::operator== (const FilterCurveParams& other) const noexcept
{
    return frequency == other.frequency && curveOrder == other.curveOrder
        && residualGain == other.residualGain && widthGain == other.widthGain;
}
