/*
 * Writes and restores the processor's host state chunk through the ParamController's locked preset
 * manager. write fills an element named by the state tag and wraps it in JUCE's binary envelope.
 * restore decodes through StateChunk, resets to defaults, applies a matching element, then hands
 * any element to the migration. Each stored parameter goes out twice: as the manager's value text
 * and as a shortest exact number in the "logical" child. applyElement prefers the number and falls
 * back to the text.
 */
#include "core/processor/StateCodec.h"

#include "core/controller/ParamController.h"
#include "core/params/Parameter.h"
#include "core/presets/ParamManager.h"
#include "core/processor/StateChunk.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <charconv>
#include <cmath>

namespace
{
const juce::String currentPresetAttribute { "_Current_" };
const juce::String logicalTag { "logical" };

// Locale-independent number texts that read back to the same double.
juce::String exactNumberText (double value)
{
    // One byte is kept back for the terminator; to_chars gives the shortest text that reads back
    // to the same double, so 0.1 becomes "0.1".
    char text[64] = {};
    const auto result = std::to_chars (text, text + sizeof (text) - 1, value);
    *result.ptr = 0;
    return juce::String (text);
}

// Trims and skips one leading '+', which from_chars would reject; the whole text must parse, so
// "1.5dB" or an empty text gives nothing.
std::optional<double> readExactNumber (const juce::String& text)
{
    const auto utf8 = text.trim().toStdString();
    const char* begin = utf8.data();
    const char* end = begin + utf8.size();

    if (begin != end && *begin == '+')
        ++begin;

    double value = 0.0;
    const auto result = std::from_chars (begin, end, value);

    if (result.ec != std::errc() || result.ptr != end)
        return std::nullopt;

    return value;
}
} // namespace

StateCodec::StateCodec (ParamController& paramController, juce::String tag)
    : controller (paramController), stateTag (std::move (tag))
{
}

void StateCodec::write (juce::MemoryBlock& destination) const
{
    juce::XmlElement state (stateTag);
    writeElement (state);
    juce::AudioProcessor::copyXmlToBinary (state, destination);
}

std::optional<BoundedXml::Refusal> StateCodec::restore (const void* data, int sizeInBytes, const Migration& migrate)
{
    auto decoded = StateChunk::decode (data, sizeInBytes);

    // Returning before the reset is what makes a refused chunk change nothing.
    if (auto* refusal = std::get_if<BoundedXml::Refusal> (&decoded))
        return std::move (*refusal);

    const auto* element = std::get_if<std::unique_ptr<juce::XmlElement>> (&decoded);
    const juce::XmlElement* state = element != nullptr ? element->get() : nullptr;

    // Back to the defaults first: data that is no state of ours leaves them.
    controller.resetToDefaults();

    // A chunk of another tag, or no element at all, keeps the defaults; status flags are refreshed
    // only after values were applied.
    if (state != nullptr && state->hasTagName (stateTag))
    {
        applyElement (*state);
        controller.refreshStatusFlags();
    }

    // The migration also sees an element of our own tag, after it has been applied.
    if (state != nullptr && migrate)
        migrate (*state);

    return std::nullopt;
}

void StateCodec::writeElement (juce::XmlElement& element) const
{
    const auto lockedManager = controller.lockManager();
    const auto& manager = *lockedManager;

    PresetSlot current (manager.size());
    manager.storeValuesInto (current);
    manager.writePresetElement (current, element, true);

    // The plain values in their shortest exact form, so a session reopens
    // exactly as it was saved (the usual number text keeps 15 digits).
    if (auto* logical = element.getChildByName (logicalTag))
        for (int i = 0; i < manager.size(); ++i)
            if (const auto* parameter = manager.getParameter (i); ! parameter->hasFlag (ParameterFlags::notStored))
                logical->setAttribute (parameter->getId(), exactNumberText (current.getValue (i)));

    element.setAttribute (currentPresetAttribute, manager.getCurrentPreset());
}

void StateCodec::applyElement (const juce::XmlElement& element)
{
    const auto lockedManager = controller.lockManager();
    auto& manager = *lockedManager;
    const auto* logical = element.getChildByName (logicalTag);

    // A missing attribute reads as -1, which no valid slot matches.
    const int current = element.getIntAttribute (currentPresetAttribute, -1);

    if (manager.isValidSlot (current) && manager.isSlotSelectable (current))
        manager.setCurrentPreset (current);

    for (int i = 0; i < manager.size(); ++i)
    {
        auto& parameter = *manager.getParameter (i);

        if (parameter.hasFlag (ParameterFlags::notStored))
            continue;

        const auto id = parameter.getId();
        std::optional<double> value;

        if (logical != nullptr && logical->hasAttribute (id))
            value = readExactNumber (logical->getStringAttribute (id));

        // The text is the fallback when the exact number is absent, malformed or not finite, such
        // as "inf".
        if ((! value.has_value() || ! std::isfinite (*value)) && element.hasAttribute (id))
        {
            double fromText = 0.0;
            value = parameter.textToValue (element.getStringAttribute (id), fromText) ? std::optional (fromText) : std::nullopt;
        }

        // A value that neither form yields leaves the parameter at its default.
        if (value.has_value() && std::isfinite (*value))
            parameter.setValue (*value, true);
    }

    PresetSlot::AttributeMap extras;

    // Only attribute names the manager lists are taken; others in the element are ignored.
    for (const auto& name : manager.getExtraAttributeNames())
        if (element.hasAttribute (name))
            extras[name] = element.getStringAttribute (name);

    if (! extras.empty())
        manager.mergeExtraAttributes (extras);

    // The restored values are the current state of both A and B.
    manager.storeCurrentValues();
}
