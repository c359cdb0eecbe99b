#include "core/params/BooleanParameter.h"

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

juce::String BooleanParameter::valueToText (double x) const
{
    return x < 0.5 ? minText : maxText;
}
