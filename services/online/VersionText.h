#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <variant>

// What the version endpoint's reply means, and how a stored version compares
// with the running build. Pure functions, callable from any thread.
namespace VersionText
{
// A version reply is a short line; anything longer is not one.
inline constexpr std::size_t maxReplyBytes = 64 * 1024;

// Versions have one to four fields of at most nine digits each, so every field
// fits an int.
inline constexpr int maxFields = 4;
inline constexpr int maxFieldDigits = 9;

// The reply trimmed of surrounding white space, digits and dots only.
struct Accepted
{
    juce::String version;
};

// The endpoint does not know the product (a reply beginning with "Unknown").
struct UnknownProduct
{
};

// Anything else: an empty text, an error page, a number with letters in it.
struct Invalid
{
};

using Reply = std::variant<Accepted, UnknownProduct, Invalid>;

[[nodiscard]] Reply classifyReply (const juce::String& text);

// The decimal value of one field as the C library reads it: leading white
// space skipped, an optional sign, the digits up to the first other
// character; no digits give 0. Values beyond the int range saturate.
[[nodiscard]] int fieldValue (const juce::String& field);

struct Comparison
{
    bool updateAvailable = false;
    // The build version, or the stored text when the two differ in a field.
    juce::String latestVersion;
};

// Compares the stored text field by field with the build version (split at
// "."; an empty text has no field, an empty text between two dots is a field
// of value 0, a field the build lacks counts as 0). The first field that
// differs decides; fields of the build beyond the stored ones are not looked at.
[[nodiscard]] Comparison compareWithBuild (const juce::String& stored, const juce::String& buildVersion);
} // namespace VersionText
