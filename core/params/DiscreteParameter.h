#pragma once

#include "core/params/Parameter.h"

// Integer steps from minimum to maximum, optionally with one label per step
// (label i stands for the value minimum + i).
class DiscreteParameter : public Parameter
{
public:
    DiscreteParameter (const juce::String& id,
                       const juce::String& name,
                       const juce::String& unit,
                       int minimum,
                       int maximum,
                       int defaultValue,
                       const juce::String& choices);

    int getNumSteps() const override;
    void setBounds (double min, double max) override;
    double getProcessingValue() const override;
    juce::String valueToText (double value) const override;
    bool textToValue (const juce::String& text, double& out) const override;
};
