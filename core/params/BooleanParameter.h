#pragma once

#include "core/params/Parameter.h"

// A two-state parameter (0 or 1) whose texts are its two choices, such as
// "Off|On" or "Min. Phase|Lin. Phase".
class BooleanParameter : public Parameter
{
public:
    BooleanParameter (const juce::String& id,
                      const juce::String& name,
                      const juce::String& unit,
                      bool defaultValue,
                      const juce::String& choices,
                      unsigned flags);

    int getNumSteps() const override;
    // The range of a switch is always 0..1, whatever is asked for.
    void setBounds (double min, double max) override;
    juce::String valueToText (double value) const override;
};
