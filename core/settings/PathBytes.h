#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <string>

// Paths of the user's data as the bytes the system knows them by.
//
// A path need not be UTF-8: a folder named in Latin-1 ("caf\xE9") is a
// folder all the same. juce::String keeps such bytes as they are when it is
// made from them and when strings are joined, but every operation that
// counts characters (a file's name, its parent, a sibling) walks the bytes
// with decoders that disagree about a byte that starts no valid sequence, and
// cuts the path at the wrong place ("…/K/.L Brackwater.conf"). Worse, for an
// overlong sequence (such as "\xC1\xA1") juce::String reserves fewer bytes
// than it copies. So names and folders are split here on the bytes (a '/'
// is never part of a character in UTF-8 or Latin-1), and a juce::String is
// only made from bytes it holds unchanged (canCarry).
//
// Functions only; any thread.
namespace PathBytes
{
// The bytes of file's path.
[[nodiscard]] std::string of (const juce::File& file);

// True when a juce::String made from the bytes holds exactly those bytes.
[[nodiscard]] bool canCarry (const std::string& bytes);

// True when the bytes are UTF-8 text.
[[nodiscard]] bool isUtf8 (const std::string& bytes);

// A File naming exactly these bytes (no character of them looked at), or
// nothing when juce::String cannot carry them.
[[nodiscard]] std::optional<juce::File> toFile (const std::string& bytes);

// The folder part of an absolute path ("/" for a top-level entry) and the name after the last '/'.
[[nodiscard]] std::string folderOf (const std::string& path);
[[nodiscard]] std::string nameOf (const std::string& path);
[[nodiscard]] std::string join (const std::string& folder, const std::string& name);

// The path as words for the user: UTF-8 as it is, any other byte taken as
// the Latin-1 character of that number.
[[nodiscard]] juce::String readable (const std::string& bytes);
[[nodiscard]] juce::String readable (const juce::File& file);
} // namespace PathBytes
