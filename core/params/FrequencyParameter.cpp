#include "core/params/FrequencyParameter.h"

#include "core/params/NumberText.h"

#include <cmath>

FrequencyParameter::FrequencyParameter (const juce::String& idArgument,
                                        const juce::String& nameArgument,
                                        double minimumArgument,
                                        double maximumArgument,
                                        double defaultArgument,
                                        int,
                                        const juce::String& choicesArgument)
    : Parameter (idArgument, nameArgument, "Hz", minimumArgument, maximumArgument, defaultArgument, 2,
                 choicesArgument, ParameterFlags::sampleRateDependent)
{
    typeName = "FrequencyParameter";
    logMinimum = std::log (minimum);
    logMaximum = std::log (maximum);
    normalised.store (FrequencyParameter::normalise (value.load()));
}

void FrequencyParameter::setBounds (double min, double max)
{
    Parameter::setBounds (min, max);
    logMinimum = std::log (minimum);
    logMaximum = std::log (maximum);
}

double FrequencyParameter::getProcessingValue() const
{
    const double v = getValue();

    if (v <= 2500.0)
        return roundToDecimals (v, 0);

    return roundToDecimals (v / 1000.0, 1) * 1000.0;
}

float FrequencyParameter::normalise (double x) const
{
    if (std::isnan (x))
        x = minimum;

    if (x < minimum) x = minimum;
    if (x > maximum) x = maximum;

    const double logSpan = logMaximum - logMinimum;
    double f = logSpan > 0.0 ? (std::log (x) - logMinimum) / logSpan : 0.0;

    if (! std::isfinite (f))
        f = 0.0;

    return (float) fractionToPosition (f);
}

double FrequencyParameter::denormalise (float position) const
{
    if (std::isnan (position))
        return minimum;

    const double f = positionToFraction (position);

    if (f <= 0.0)
        return minimum;

    if (f >= 1.0)
        return maximum;

    return std::exp (logMinimum + f * (logMaximum - logMinimum));
}

juce::String FrequencyParameter::formatFrequency (double x, bool compact) const
{
    if (const auto bound = boundTextFor (x); bound.isNotEmpty())
        return bound;

    if (x <= 2500.0)
        return NumberText::formatRounded (x);

    const double kilohertz = roundToDecimals (x / 1000.0, 1);

    if (compact)
        return NumberText::formatFixed (kilohertz, 1);

    return NumberText::formatRounded (kilohertz * 1000.0);
}

juce::String FrequencyParameter::valueToText (double x) const
{
    return formatFrequency (x, false);
}

juce::String FrequencyParameter::valueToTextWithUnit (double x) const
{
    const juce::String text = formatFrequency (x, true);

    if (unit.isEmpty() || isAtBoundWithText (x))
        return text;

    return text + (x <= 2500.0 ? " Hz" : " kHz");
}

bool FrequencyParameter::parseFrequency (const juce::String& text, double& out, bool inferKilohertz) const
{
    out = getValue();

    double v = 0.0;

    if (NumberText::readNumberPrefix (text.replaceCharacter (',', '.'), v))
    {
        if (text.containsChar ('k'))
            out = v * 1000.0;
        else if (inferKilohertz && v < minimum && minimum <= v * 1000.0 && v * 1000.0 <= maximum)
            out = v * 1000.0;
        else
            out = v;

        return true;
    }

    return readBoundText (text, out);
}

bool FrequencyParameter::textToValue (const juce::String& text, double& out) const
{
    return parseFrequency (text, out, false);
}

bool FrequencyParameter::textToValueLenient (const juce::String& text, double& out) const
{
    return parseFrequency (text, out, true);
}

bool FrequencyParameter::hasLinearSteps() const { return false; }
