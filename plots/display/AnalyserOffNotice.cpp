/*
 * Draws the notice text centred across the whole component in the ruler tick-label colour, sized
 * by fifteen times the scale.
 */
#include "plots/display/AnalyserOffNotice.h"

#include "plots/rulers/Ruler.h"

AnalyserOffNotice::AnalyserOffNotice()
{
    setInterceptsMouseClicks (false, false);
}

void AnalyserOffNotice::paint (juce::Graphics& g)
{
    drawRulerLabel (g, text, 0, 0, getWidth(), getHeight(), juce::Justification::centred, RulerColours::tickLabel,
                    15.0f * scale);
}
