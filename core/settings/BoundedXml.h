#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <memory>
#include <variant>

// The one way the plug-in reads XML that comes from outside the process:
// settings files, the user preset file, host state chunks, share codes and the
// clipboard, the files of an import package and the help documents.
//
// JUCE's XML reader recurses once per nesting level (and so do XmlElement's
// copy and destruction), so a document nested a few ten thousand levels deep
// overflows the stack of whatever thread reads it: the host's. And it reads
// whatever size it is given. So every document first passes a linear scan,
// without recursion, that checks it is well-formed XML of the plain kind these
// files are written in and measures its nesting depth, and only a document
// within the limits ever reaches JUCE's reader. No tree deeper than the limit
// is ever built.
//
// The scan accepts: an optional byte-order mark (UTF-8; UTF-16 is converted),
// an optional XML declaration, comments and processing instructions before the
// root element, one root element with attributes in double or single quotes,
// text, comments, CDATA sections, the five predefined entities and numeric
// character references. It refuses a document type declaration (JUCE would
// expand its entities, recursively and without bounds), other entity
// references, processing instructions inside an element (JUCE's reader loops
// for ever when text follows one), a zero byte, text that is not UTF-8 (unless
// the limits read it as Latin-1) and end tags that do not match; whatever
// follows the root element is ignored, as JUCE does.
//
// Pure functions; any thread (the reader of files does file I/O, so never on
// the audio thread).
namespace BoundedXml
{
struct Limits
{
    std::size_t maxBytes;
    int maxDepth = 64; // the root element is level 1
    // Different element and attribute names. JUCE keeps every name in one
    // sorted process-wide pool, which takes a time that grows with the square
    // of the number of new names: a few MB of names that are all different
    // would stall the host for seconds. The formats use fewer than a hundred.
    int maxNames = 10000;
    // Bytes that are not UTF-8 are read as Windows-1252 (Latin-1 where it
    // defines nothing) instead of refusing the document: a preset name typed
    // into the file by another tool costs the user none of the others.
    bool invalidUtf8AsLatin1 = false;
};

struct Refusal
{
    juce::String reason; // short text for a log line or a notice: "nested deeper than 64 levels"
};

using Result = std::variant<std::unique_ptr<juce::XmlElement>, Refusal>;

[[nodiscard]] Result parseText (const juce::String& text, const Limits&);
[[nodiscard]] Result parseBytes (const void* data, std::size_t size, const Limits&);
// Read through BoundedFile: anything but a regular file is refused, and no
// more than the limit is read, whatever size the file claims.
[[nodiscard]] Result parseFile (const juce::File&, const Limits&);

// A parsed document whose root element is not tagName becomes a refusal
// ("root element is X, expected Y"); a refusal stays as it is.
[[nodiscard]] Result requireRoot (Result, const juce::String& tagName);

[[nodiscard]] inline const Refusal* getRefusal (const Result& result) noexcept
{
    return std::get_if<Refusal> (&result);
}

// The parsed element (the result gives it up), or null for a refusal.
[[nodiscard]] std::unique_ptr<juce::XmlElement> takeElement (Result& result);

// "4 MB", "64 KB" or "100 bytes": how refusals name a limit.
[[nodiscard]] juce::String describeSize (std::size_t bytes);

//==============================================================================
// The limits of each use. The formats themselves never nest deeper than four
// levels (root, "presets", "preset", "logical"), and a full user preset file
// with all 30 user presets stays below 100 KB.
inline constexpr std::size_t kilobyte = 1024;
inline constexpr std::size_t megabyte = 1024 * kilobyte;

// "KVL Brackwater.conf" and "global.conf". Other tools write into them too.
inline constexpr Limits settingsFile { 4 * megabyte, 64, 10000, true };
// The same product config file, read by the user preset operations.
inline constexpr Limits userPresetFile { 4 * megabyte, 64, 10000, true };
// The host's state chunk, its XML text after JUCE's binary envelope.
inline constexpr Limits stateChunk { 4 * megabyte };
// A share code on the clipboard or pasted: one line of well under 1 KB.
inline constexpr Limits shareCode { 64 * kilobyte };
// The help documents.
inline constexpr Limits helpXml { 1 * megabyte };
} // namespace BoundedXml
