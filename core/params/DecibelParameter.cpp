#include "core/params/DecibelParameter.h"

DecibelParameter::DecibelParameter (const juce::String& idArgument,
                                    const juce::String& nameArgument,
                                    const juce::String& unitArgument,
                                    double minimumArgument,
                                    double maximumArgument,
                                    double defaultArgument,
                                    int,
                                    const juce::String& choicesArgument)
    : Parameter (idArgument, nameArgument, unitArgument, minimumArgument, maximumArgument, defaultArgument, 1,
                 choicesArgument, 0)
{
    typeName = "DecibelParameter";
}

double DecibelParameter::getProcessingValue() const
{
    return decibelsToGain (roundForDisplay (getValue()));
}

bool DecibelParameter::hasLinearSteps() const { return false; }
