#pragma once

#include <juce_core/juce_core.h>

// The texts of the share dialog, free of any component so they can be checked alone.
namespace ShareText
{
// The share code with the preset name as its first attribute `_preset_name`
// (inserted right after the element name, or replacing the one there), or
// without that attribute when the name is empty. The name goes in as typed:
// the name field admits no character that XML would have to escape.
[[nodiscard]] juce::String composeShareCode (const juce::String& code, const juce::String& presetName);

// The "mailto:" address that opens the user's mail program with the code in
// a new message (subject and body percent-encoded as URL parameters).
[[nodiscard]] juce::URL makeMailUrl (const juce::String& productName, const juce::String& code);
} // namespace ShareText
