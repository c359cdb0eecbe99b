#pragma once

#include "core/params/Parameter.h"

// A frequency on a logarithmic scale, shown in Hz up to 2500 Hz and in kHz
// above. Unit "Hz", two decimals, pushed again on a sample-rate change.
class FrequencyParameter : public Parameter
{
public:
    FrequencyParameter (const juce::String& id,
                        const juce::String& name,
                        double minimum,
                        double maximum,
                        double defaultValue,
                        int unused,
                        const juce::String& choices = {});

    void setBounds (double min, double max) override;
    // Whole hertz up to 2500 Hz, then steps of 100 Hz.
    double getProcessingValue() const override;
    double denormalise (float position) const override;
    float normalise (double value) const override;
    juce::String valueToText (double value) const override;
    juce::String valueToTextWithUnit (double value) const override;
    // "," reads as "."; a "k" anywhere multiplies by 1000. Not clamped.
    bool textToValue (const juce::String& text, double& out) const override;
    // As textToValue, and a number below the minimum whose thousandfold lies in
    // the range is taken as kHz ("2.5" gives 2500 on 20..20000).
    bool textToValueLenient (const juce::String& text, double& out) const override;
    bool hasLinearSteps() const override;

    // The value text; compact writes values above 2500 Hz in kHz with one decimal.
    virtual juce::String formatFrequency (double value, bool compact) const;

protected:
    bool parseFrequency (const juce::String& text, double& out, bool inferKilohertz) const;

    double logMinimum = 0.0, logMaximum = 0.0;
};
