#pragma once

#include "core/settings/BoundedXml.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <optional>

class ParamController;

/**
    The processor's host state: the chunk the host stores and hands back.

    The chunk is JUCE's binary envelope around one element named after the
    product (its state tag) that holds every stored parameter's value text by
    id, the plain values in their shortest exact form in a "logical" child,
    and the current preset ("_Current_"); anything else of the preset slots
    stays in the user's preset file.

    Restoring reads the chunk through the bounded reader (StateChunk). A chunk
    in the envelope that is refused (cut, binary, nested too deep, too large)
    changes nothing. Anything else first resets the presets to their stored
    copies; an element with the state tag is then applied, parameters absent
    from it keep their values, and whatever element the chunk held, of any
    tag, is handed to the migration (the product's conversion of older
    states) before the restore returns.

    Threads: the host's state calls (message thread); never the audio thread.
*/
class StateCodec
{
public:
    StateCodec (ParamController& controller, juce::String stateTag);

    // Writes the chunk of the current state.
    void write (juce::MemoryBlock& destination) const;

    using Migration = std::function<void (const juce::XmlElement&)>;

    // Restores a chunk as above. The refusal when the chunk was refused
    // (nothing changed); nothing otherwise, and the values changed may still
    // have to reach the signal path and the host.
    [[nodiscard]] std::optional<BoundedXml::Refusal> restore (const void* data, int sizeInBytes, const Migration& migrate);

private:
    void writeElement (juce::XmlElement& element) const;
    void applyElement (const juce::XmlElement& element);

    ParamController& controller;
    const juce::String stateTag;

    JUCE_DECLARE_NON_COPYABLE (StateCodec)
};
