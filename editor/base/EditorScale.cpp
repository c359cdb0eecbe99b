/*
 * Converts the UI scale and frame rate between their stored settings and the values the editor
 * uses. choose snaps a scale to one of three, each with a toolbar height of 28 scaled by it.
 * parseSetting and formatSetting turn scale text into a number and back.
 */
#include "editor/base/EditorScale.h"

namespace EditorScale
{
Choice choose (float requested) noexcept
{
    // The comparison is exact, and 1.25 and 1.5 are exact in binary, so a scale parsed from "1.25"
    // matches. A near value such as 1.3 falls through to 1.0.
    if (requested == 1.25f)
        return { 1.25f, 35 };

    if (requested == 1.5f)
        return { 1.5f, 42 };

    return { 1.0f, 28 };
}

float parseSetting (const juce::String& text, float maximum)
{
    const auto value = text.replaceCharacter (',', '.').getFloatValue();
    return juce::jlimit (minimumScale, maximum, value);
}

juce::String formatSetting (float scale)
{
    return juce::String::formatted ("%.*f", 2, (double) scale);
}

int clampFrameRate (int framesPerSecond) noexcept
{
    const auto rate = (unsigned) framesPerSecond;

    if (rate < (unsigned) minimumFrameRate)
        return minimumFrameRate;

    if (rate > (unsigned) maximumFrameRate)
        return maximumFrameRate;

    return (int) rate;
}
} // namespace EditorScale
