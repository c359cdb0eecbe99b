#pragma once

#include "core/params/FrequencyParameter.h"

// A frequency in the bass range: always shown in Hz with finer texts
// (160.0 Hz, 500 Hz), handed to the signal path unrounded.
class LowFrequencyParameter : public FrequencyParameter
{
public:
    LowFrequencyParameter (const juce::String& id,
                           const juce::String& name,
                           double minimum,
                           double maximum,
                           double defaultValue,
                           int unused,
                           const juce::String& choices = {});

    double getProcessingValue() const override;
    juce::String valueToTextWithUnit (double value) const override;
    // As the frequency parser without kHz inference, clamped into the range.
    bool textToValue (const juce::String& text, double& out) const override;
    // compact is ignored: 3 decimals below 0.1, 2 below 1, 1 below 500, none above.
    juce::String formatFrequency (double value, bool compact) const override;
};
