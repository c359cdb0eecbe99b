#pragma once

#include "core/params/Parameter.h"

/**
    A percentage 0..100 that stands for a filter slope between slopeMinimum
    (at 0 %) and slopeMaximum (at 100 %) in dB per octave. In decibel display
    every text shown with the unit (editor, host, undo steps) gives the slope
    in dB and texts typed there are read as dB, while every stored or
    exchanged text (getText, valueToText) stays in percent (three decimals).

    Snap definitions hold a percent part and a decibel part separated by "|", as in
    ":0:100:10|:3:24:3"; the list in use follows the display mode.
*/
class SlopeParameter : public Parameter
{
public:
    SlopeParameter (const juce::String& id,
                    const juce::String& name,
                    double slopeMinimum,
                    double slopeMaximum);

    juce::String getUnit() const override;
    double roundForDisplay (double value) const override;
    juce::String valueToText (double value) const override;
    // In decibel display the slope in dB, one decimal up to 100 dB and none
    // above; every text that shows the unit uses it.
    juce::String valueToDisplayText (double value) const override;
    // In decibel display a slope in dB, turned into its percentage.
    bool displayTextToValue (const juce::String& text, double& out) const override;
    bool textToNormalisedLenient (const juce::String& text, float& out) const override;
    bool setSnapValues (const juce::String& definition) override;
    juce::String getSnapValuesText() const override;

    // Switches between percent and decibel display and loads the snap list of
    // that mode (when snap values were set).
    void setDecibelDisplay (bool shouldShowDecibels);
    bool isDecibelDisplay() const noexcept { return decibelDisplay.load(); }

    double percentToSlope (double percent) const;
    double slopeToPercent (double slope) const;

private:
    void applySnapListForDisplay();

    // Read by the audio thread through getProcessingValue.
    std::atomic<bool> decibelDisplay { false };
    double slopeMinimum, slopeMaximum;
    juce::String percentSnapDefinition, decibelSnapDefinition, decibelSnapPercentList;
};
