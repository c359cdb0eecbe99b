#include "core/params/DiscreteParameter.h"

#include "core/params/NumberText.h"

#include <cmath>

DiscreteParameter::DiscreteParameter (const juce::String& idArgument,
                                      const juce::String& nameArgument,
                                      const juce::String& unitArgument,
                                      int minimumArgument,
                                      int maximumArgument,
                                      int defaultArgument,
                                      const juce::String& choicesArgument)
    : Parameter (idArgument, nameArgument, unitArgument, minimumArgument, maximumArgument, defaultArgument, 0,
                 choicesArgument, 0)
{
    typeName = "DiscreteParameter";

    // the choices are per-step labels here, not texts for the ends of the range
    minText.clear();
    maxText.clear();
    midText.clear();
}

int DiscreteParameter::getNumSteps() const
{
    return NumberText::roundHalfUpToInt (std::floor (maximum - minimum + 1.0));
}

void DiscreteParameter::setBounds (double min, double max)
{
    Parameter::setBounds (min, max);
}

double DiscreteParameter::getProcessingValue() const
{
    return getValue();
}

juce::String DiscreteParameter::valueToText (double x) const
{
    if (choices.isEmpty())
        return NumberText::formatRounded (x);

    const double index = std::floor (x - minimum + 0.5);

    if (! (index >= 0.0 && index < (double) choices.size()))
        return {};

    return choices[(int) index];
}

bool DiscreteParameter::textToValue (const juce::String& text, double& out) const
{
    out = getValue();
    bool understood = false;

    double number = 0.0;

    if (NumberText::readNumberPrefix (text, number))
    {
        out = number;
        understood = true;
    }

    // a label wins over a number, and the last matching label wins
    for (int i = 0; i < choices.size(); ++i)
    {
        if (choices[i] == text)
        {
            out = minimum + i;
            understood = true;
        }
    }

    return understood;
}
