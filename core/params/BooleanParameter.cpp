#include "core/params/BooleanParameter.h"

#include <cmath>

BooleanParameter::BooleanParameter (const juce::String& idArgument,
                                    const juce::String& nameArgument,
                                    const juce::String& unitArgument,
                                    bool defaultArgument,
                                    const juce::String& choicesArgument,
                                    unsigned flagsArgument)
    : Parameter (idArgument, nameArgument, unitArgument, 0.0, 1.0, defaultArgument ? 1.0 : 0.0, 0,
                 choicesArgument, flagsArgument)
{
    typeName = "TimeParameter";
}

int BooleanParameter::getNumSteps() const { return 2; }

void BooleanParameter::setBounds (double, double)
{
    Parameter::setBounds (0.0, 1.0);
}

double BooleanParameter::denormalise (float position) const
{
    if (std::isnan (position))
        return minimum;

    // VST3's rule for two steps: below 0.5 the first, from 0.5 the second;
    // inverted, the first step is the maximum.
    const bool secondStep = positionToFraction (position) >= 0.5;
    return secondStep != hasFlag (ParameterFlags::inverted) ? maximum : minimum;
}

juce::String BooleanParameter::valueToText (double x) const
{
    return x < 0.5 ? minText : maxText;
}
