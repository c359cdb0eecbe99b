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

// A File naming exactly these bytes; where juce::String cannot carry them, a
// path below "/dev/null" (the text of the bytes, see readable), in which
// nothing can be read, made or removed: no operation reaches another place by
// a path cut in the wrong place.
[[nodiscard]] juce::File toFileOrNowhere (const std::string& bytes);

// A juce::String holding exactly these bytes, for names handed back to JUCE
// (a zip entry, a list of names) or compared with others as bytes. The bytes
// must pass canCarry (any part of a carried path does); never shown to the
// user (readable is for that).
[[nodiscard]] juce::String asString (const std::string& bytes);

// The folder part of an absolute path ("/" for a top-level entry) and the name after the last '/'.
[[nodiscard]] std::string folderOf (const std::string& path);
[[nodiscard]] std::string nameOf (const std::string& path);
[[nodiscard]] std::string join (const std::string& folder, const std::string& name);

// The same for files, split and joined on the bytes of their paths (JUCE's
// getParentDirectory, getFileName, getSiblingFile and getChildFile count
// characters). name is a file or folder name, or a relative path of such
// names joined by '/', taken as it is ("." and ".." included).
[[nodiscard]] juce::File parentOf (const juce::File& file);
[[nodiscard]] std::string nameOf (const juce::File& file);
[[nodiscard]] juce::File childOf (const juce::File& folder, const std::string& name);
[[nodiscard]] juce::File siblingOf (const juce::File& file, const std::string& name);

// The path of what lies below folder relative to it ("presets/a.conf"), or
// nothing when path is folder itself or does not lie below it.
[[nodiscard]] std::optional<std::string> relativeTo (const std::string& path, const std::string& folder);

// Where the symbolic link at path leads: its target when that is absolute,
// else the target taken from the folder the link lies in, with its "." and
// ".." parts taken away as their names say (as JUCE's getLinkedTarget does,
// but on the bytes). Nothing when path is no link.
[[nodiscard]] std::optional<std::string> linkTarget (const std::string& path);

// The path as words for the user: UTF-8 as it is, any other byte taken as
// the Latin-1 character of that number.
[[nodiscard]] juce::String readable (const std::string& bytes);
[[nodiscard]] juce::String readable (const juce::File& file);
} // namespace PathBytes
