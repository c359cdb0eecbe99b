/*
 * Checks a typed preset name's form and turns each problem into the end of a sentence for the
 * user.
 */
#include "core/presets/PresetName.h"

namespace PresetName
{
std::optional<Problem> checkForm (const juce::String& name)
{
    // The checks run in this order, so a name of 40 spaces reports empty rather than tooLong,
    // while spaces around a real name still count toward the length.
    if (name.trim().isEmpty())
        return Problem::empty;

    if (name.length() > maximumLength)
        return Problem::tooLong;

    if (! name.containsOnly (allowedCharacters))
        return Problem::badCharacter;

    return std::nullopt;
}

juce::String describe (Problem problem)
{
    switch (problem)
    {
        case Problem::empty:        return "is empty";
        case Problem::tooLong:      return "is over " + juce::String (maximumLength) + " characters long";
        case Problem::badCharacter: return "has characters a preset name cannot have";
        case Problem::taken:        return "is the name of a preset already";
    }

    return {};
}
} // namespace PresetName
