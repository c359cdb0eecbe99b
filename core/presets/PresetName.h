#pragma once

#include <juce_core/juce_core.h>

#include <optional>

// The names a user preset may get: what the name dialogs let a user type
// (the instance name follows the same rules). A name that comes from outside,
// as the preset name a pasted share code carries, is held to them as well.
namespace PresetName
{
inline constexpr int maximumLength = 32;
inline constexpr const char* allowedCharacters =
    "1234567890abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ ()-+,";

enum class Problem
{
    empty,        // nothing but white space
    tooLong,      // more than maximumLength characters
    badCharacter, // a character outside allowedCharacters
    taken         // a preset of that name exists, ignoring case
};

// Whether a name has the form a typed one can have: not empty once trimmed,
// at most maximumLength characters, only allowedCharacters. Whether it is
// taken is the parameter controller's to say. Any thread.
[[nodiscard]] std::optional<Problem> checkForm (const juce::String& name);

// The problem as the end of a sentence about the name: "is empty", "is the
// name of a preset already".
[[nodiscard]] juce::String describe (Problem problem);
} // namespace PresetName
