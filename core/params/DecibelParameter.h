#pragma once

#include "core/params/Parameter.h"

// A level in dB with one decimal; the signal path receives it as a linear gain.
class DecibelParameter : public Parameter
{
public:
    DecibelParameter (const juce::String& id,
                      const juce::String& name,
                      const juce::String& unit,
                      double minimum,
                      double maximum,
                      double defaultValue,
                      int unused,
                      const juce::String& choices);

    // decibelsToGain of the value rounded to one decimal.
    double getProcessingValue() const override;
    // Numeric snap steps are equal in normalised position.
    bool hasLinearSteps() const override;
};
