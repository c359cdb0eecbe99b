#pragma once

#include "core/settings/BoundedXml.h"

#include <juce_core/juce_core.h>

#include <memory>
#include <variant>

// Reads a host state chunk: JUCE's binary envelope (the magic "VC2!", the
// text's length as a little-endian 32-bit number, the UTF-8 XML text, a zero
// byte) around the processor's state element. The text goes through the
// bounded reader (BoundedXml::stateChunk) instead of JUCE's own decoding, so
// a chunk nested too deep or too large in a session file is refused rather
// than overflowing the host's stack.
//
// Pure; any thread (the state calls come on the message thread).
namespace StateChunk
{
// Data without the envelope: random bytes, nothing this plug-in wrote.
struct NotAState
{
};

using Decoded = std::variant<NotAState, std::unique_ptr<juce::XmlElement>, BoundedXml::Refusal>;

// An envelope whose text is empty, cut, binary, nested too deep or too large
// gives the refusal; a well-formed element of any tag is returned as it is.
[[nodiscard]] Decoded decode (const void* data, int sizeInBytes);
} // namespace StateChunk
