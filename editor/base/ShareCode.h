#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <utility>
#include <vector>

class ParamController;

// The share code: the current state as one line of XML, an element named
// after the product without its spaces ("KVLBrackwater") that carries one
// attribute per stored parameter (its value text) and the preset's extra
// attributes, without the XML declaration.
namespace ShareCode
{
// The current state under the controller's lock. Message thread.
[[nodiscard]] juce::String write (const ParamController& controller, const juce::String& elementName);

// (parameter index, normalised value) pairs read back from a share code.
using Values = std::vector<std::pair<int, float>>;

// The attribute that names the user preset a pasted code is to become.
inline constexpr const char* presetNameAttribute = "_preset_name";

// What a share code carries: the values and, when the code names one, the
// user preset to make of them (the name as written, not yet checked).
struct Pasted
{
    Values values;
    std::optional<juce::String> presetName;
};

// Reads a share code the way a preset is loaded, through the bounded reader
// (BoundedXml::shareCode: text nested too deep or larger than 64 KB is no
// share code): the root element must be elementName; each attribute named by a stored parameter's id (or its alias)
// goes through that parameter's text parsing and is clamped to its range;
// parameters that a preset leaves alone, unknown attributes and texts that do
// not parse are ignored. Nothing (no value) when the text is not such an
// element or names no parameter it could set. Message thread.
[[nodiscard]] std::optional<Pasted> read (const juce::String& text, const ParamController& controller,
                                          const juce::String& elementName);
} // namespace ShareCode
