#include "core/params/LowFrequencyParameter.h"

#include "core/params/NumberText.h"

LowFrequencyParameter::LowFrequencyParameter (const juce::String& idArgument,
                                              const juce::String& nameArgument,
                                              double minimumArgument,
                                              double maximumArgument,
                                              double defaultArgument,
                                              int unused,
                                              const juce::String& choicesArgument)
    : FrequencyParameter (idArgument, nameArgument, minimumArgument, maximumArgument, defaultArgument, unused,
                          choicesArgument)
{
}

double LowFrequencyParameter::getProcessingValue() const
{
    return getValue();
}

juce::String LowFrequencyParameter::formatFrequency (double x, bool) const
{
    if (const auto bound = boundTextFor (x); bound.isNotEmpty())
        return bound;

    const int digits = x < 0.1 ? 3 : x < 1.0 ? 2 : x < 500.0 ? 1 : 0;
    return NumberText::formatFixed (roundToDecimals (x, digits), digits);
}

juce::String LowFrequencyParameter::valueToTextWithUnit (double x) const
{
    const juce::String text = formatFrequency (x, true);

    if (unit.isEmpty() || isAtBoundWithText (x))
        return text;

    return text + " Hz";
}

bool LowFrequencyParameter::textToValue (const juce::String& text, double& out) const
{
    if (! parseFrequency (text, out, false))
        return false;

    if (out < minimum) out = minimum;
    if (out > maximum) out = maximum;
    return true;
}
