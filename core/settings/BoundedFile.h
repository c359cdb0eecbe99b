#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <memory>
#include <variant>

// The one way the plug-in opens a file that it did not make in this process:
// the settings and preset files, the user's help file, an import package, and
// the files of the data folder that an export packs or a backup copies.
//
// Whatever the path leads to is outside input. A named pipe is a "file" to
// juce::File, with a size of 0, and an ordinary open of it waits for a writer
// that may never come; /dev/zero and /dev/urandom claim a size of 0 and never
// end; a regular file may grow while it is read; and a link can lead to any of
// them. So the file is opened without waiting, the opened descriptor (not the
// path, which can change in between) must be a regular file, and no more than
// the limit plus one byte is ever read, whatever size the file claims.
//
// Any thread but the audio thread (file I/O).
namespace BoundedFile
{
struct Refusal
{
    enum class Kind
    {
        missing,   // nothing at that path (a dangling link included)
        folder,    // a folder, or a link to one
        notAFile,  // a named pipe, device or socket, or a link to one
        tooLarge,  // more bytes than the limit, claimed or found while reading
        unreadable // it could not be opened or read (permissions, a loop of links, an I/O error)
    };

    Kind kind;
    // A short phrase for a log line or a notice: "a named pipe, not a file",
    // "larger than 4 MB", "cannot be read: Permission denied".
    juce::String reason;
};

// The whole file: at most maxBytes, else a refusal of kind tooLarge.
using Bytes = std::variant<juce::MemoryBlock, Refusal>;
[[nodiscard]] Bytes read (const juce::File& file, std::size_t maxBytes);

// An open stream over the file, for readers that seek (a zip's directory) or
// copy without holding the whole file. It yields bytes until the file ends,
// never past maxBytes + 1 in all, so a caller that finds its position past
// maxBytes knows the file was too large; its total length is the size the
// file had when it was opened (refused when that was past maxBytes). A read
// error ends it too, with a read that returns -1.
using Stream = std::variant<std::unique_ptr<juce::InputStream>, Refusal>;
[[nodiscard]] Stream open (const juce::File& file, std::size_t maxBytes);

[[nodiscard]] inline const Refusal* getRefusal (const Bytes& result) noexcept { return std::get_if<Refusal> (&result); }
[[nodiscard]] inline const Refusal* getRefusal (const Stream& result) noexcept { return std::get_if<Refusal> (&result); }
} // namespace BoundedFile
