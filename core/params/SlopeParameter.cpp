/*
 * Keeps a percentage 0..100 as the stored value and maps it linearly onto a slope between
 * slopeMinimum and slopeMaximum for decibel display. The atomic display flag is read at each call
 * to choose the unit, text rule and snap list, so switching mode never moves the value.
 * setSnapValues keeps both definitions plus a percent copy of the decibel list, which
 * setDecibelDisplay reloads as needed.
 */
#include "core/params/SlopeParameter.h"

#include "core/params/NumberText.h"

#include <algorithm>
#include <cmath>

SlopeParameter::SlopeParameter (const juce::String& idArgument,
                                const juce::String& nameArgument,
                                double slopeMinimumArgument,
                                double slopeMaximumArgument)
    : Parameter (idArgument, nameArgument, "%", 0.0, 100.0, 100.0, 1, {}, 0),
      slopeMinimum (slopeMinimumArgument),
      slopeMaximum (slopeMaximumArgument)
{
}

double SlopeParameter::percentToSlope (double percent) const
{
    // With slopeMinimum 6 and slopeMaximum 24, 50 % gives 6 + 0.5 * 18 = 15.
    return slopeMinimum + percent / 100.0 * (slopeMaximum - slopeMinimum);
}

double SlopeParameter::slopeToPercent (double slope) const
{
    const double span = slopeMaximum - slopeMinimum;

    // An empty or non-finite span gives 0 % rather than dividing by zero.
    if (span == 0.0 || ! std::isfinite (span))
        return 0.0;

    // Clamping between the smaller and larger end keeps this valid when slopeMaximum is below
    // slopeMinimum; on 6..24, 30 dB clamps to 24 and gives 100 %.
    const double clamped = std::clamp (slope, std::min (slopeMinimum, slopeMaximum), std::max (slopeMinimum, slopeMaximum));
    return (clamped - slopeMinimum) / span * 100.0;
}

juce::String SlopeParameter::getUnit() const
{
    return decibelDisplay.load() ? juce::String ("dB") : unit;
}

double SlopeParameter::roundForDisplay (double x) const
{
    return decibelDisplay.load() ? x : Parameter::roundForDisplay (x);
}

juce::String SlopeParameter::valueToText (double x) const
{
    // stored and exchanged texts stay in percent whatever the display shows
    if (decibelDisplay.load())
        return NumberText::formatFixed (x, 3);

    return Parameter::valueToText (x);
}

juce::String SlopeParameter::valueToDisplayText (double x) const
{
    if (! decibelDisplay.load())
        return Parameter::valueToDisplayText (x);

    const double slope = percentToSlope (x);
    return NumberText::formatFixed (slope, slope <= 100.0 ? 1 : 0);
}

bool SlopeParameter::displayTextToValue (const juce::String& text, double& out) const
{
    // The base parse reads the number as typed; only in decibel display is it then taken as dB and
    // turned into a percentage.
    if (! Parameter::displayTextToValue (text, out))
        return false;

    if (decibelDisplay.load())
        out = slopeToPercent (out);

    return true;
}

bool SlopeParameter::textToNormalisedLenient (const juce::String& text, float& out) const
{
    double x = 0.0;

    if (! textToValueLenient (text, x))
        return false;

    if (decibelDisplay.load())
        x = slopeToPercent (x);

    out = normalise (x);
    return true;
}

bool SlopeParameter::setSnapValues (const juce::String& definition)
{
    // Only the first "|" splits; any further section is dropped from the decibel part.
    const int bar = definition.indexOfChar ('|');
    const juce::String percentPart = bar >= 0 ? definition.substring (0, bar) : definition;
    const juce::String decibelPart = bar >= 0 ? definition.substring (bar + 1).upToFirstOccurrenceOf ("|", false, false)
                                              : juce::String();

    percentSnapDefinition = percentPart;
    decibelSnapDefinition = decibelPart;

    bool accepted = Parameter::buildSnapValues (percentSnapDefinition);
    // Replaced by the base class's text of the list just built, so getSnapValuesText reports the
    // accepted definition.
    percentSnapDefinition = Parameter::getSnapValuesText();

    if (accepted && decibelSnapDefinition.isNotEmpty())
    {
        // the decibel part is a list of slopes; its ends stand for 0 % and 100 %,
        // which the comma-list rule adds back
        accepted = Parameter::buildSnapValues (decibelSnapDefinition);

        juce::StringArray percentages;

        // This build leaves slopes in snapValues; each inner entry becomes a three-decimal
        // percentage, so 15 dB on 6..24 gives "50.000", and applySnapListForDisplay rebuilds
        // snapValues afterwards.
        for (int i = 1; i < snapValues.size() - 1; ++i)
            percentages.add (NumberText::formatFixed (slopeToPercent (snapValues[i]), 3));

        decibelSnapPercentList = percentages.joinIntoString (",");
    }
    else
    {
        // Without a decibel part both modes snap to the percent list.
        decibelSnapPercentList = percentSnapDefinition;
    }

    if (! accepted)
    {
        // A failure in either part discards both.
        percentSnapDefinition.clear();
        decibelSnapDefinition.clear();
        decibelSnapPercentList.clear();
        setDefaultSnapValues();
        return false;
    }

    applySnapListForDisplay();
    return true;
}

juce::String SlopeParameter::getSnapValuesText() const
{
    // The "|" is written even when the decibel part is empty.
    return percentSnapDefinition + "|" + decibelSnapDefinition;
}

void SlopeParameter::setDecibelDisplay (bool shouldShowDecibels)
{
    decibelDisplay.store (shouldShowDecibels);

    // A parameter whose snap values never came through setSnapValues keeps its default snap values
    // in either mode.
    if (percentSnapDefinition.isNotEmpty() || decibelSnapPercentList.isNotEmpty())
        applySnapListForDisplay();
}

void SlopeParameter::applySnapListForDisplay()
{
    // The result is ignored here; both lists were already checked in setSnapValues.
    Parameter::buildSnapValues (decibelDisplay.load() ? decibelSnapPercentList : percentSnapDefinition);
}
