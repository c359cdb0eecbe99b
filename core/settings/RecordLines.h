#pragma once

#include <juce_core/juce_core.h>

#include <string>
#include <utility>
#include <variant>
#include <vector>

// The text form of the small records the plug-in keeps in the lock folder
// (an import's record of its swap, the notices of what was done to the
// data): a first line naming the kind of record, one line per field
// ("<key> <value>", the value's bytes outside printable ASCII, spaces and
// '%' written as "%XX", so that any path is one line of its own bytes), and
// a last line with a checksum of everything before it, so that a record cut
// short or changed anywhere is told from a whole one.
//
// Functions only; any thread.
namespace RecordLines
{
using Fields = std::vector<std::pair<std::string, std::string>>;

[[nodiscard]] std::string encode (const std::string& header, const Fields& fields);

// The fields of a whole record of that header, in their order; or what is
// wrong with the bytes, in a few words for the user ("it is cut short",
// "its checksum does not match", "an unknown kind of record", "a name it
// cannot read").
[[nodiscard]] std::variant<Fields, juce::String> decode (const std::string& header, const std::string& bytes);
} // namespace RecordLines
