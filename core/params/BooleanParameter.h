#pragma once

#include "core/params/Parameter.h"

// A two-state parameter (0 or 1) whose texts are its two choices, such as
// "Off|On" or "Min. Phase|Lin. Phase". A position below 0.5 is the first
// state, from 0.5 on the second (VST3's rule for two steps), and the plain
// value is that state: the text of a position, the switch the signal path
// reads and what a host shows as the step all say the same.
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
    double denormalise (float position) const override;
    juce::String valueToText (double value) const override;
};
