#include "editor/base/ShareCode.h"

#include "core/controller/ParamController.h"
#include "core/params/Parameter.h"
#include "core/presets/ParamManager.h"
#include "core/settings/BoundedXml.h"

namespace
{
constexpr juce::juce_wchar byteOrderMark = 0xfeff;

// Parameters a preset load sets: stored in presets and not kept.
bool isPastable (const Parameter& p)
{
    const auto flags = (unsigned) p.getFlags();
    return (flags & (ParameterFlags::notStored | ParameterFlags::kept)) == 0;
}

std::optional<float> readValue (const Parameter& p, const juce::XmlElement& element)
{
    for (const auto& name : { p.getId(), p.hasAliasId() ? p.getAliasId() : juce::String() })
    {
        if (name.isEmpty() || ! element.hasAttribute (name))
            continue;

        double value = 0.0;

        if (p.textToValue (element.getStringAttribute (name), value))
            return p.normalise (juce::jlimit (p.getMinimum(), p.getMaximum(), value));
    }

    return std::nullopt;
}

std::optional<juce::String> presetNameOf (const juce::XmlElement& element)
{
    if (! element.hasAttribute (ShareCode::presetNameAttribute))
        return std::nullopt;

    return element.getStringAttribute (ShareCode::presetNameAttribute);
}
} // namespace

namespace ShareCode
{
juce::String write (const ParamController& controller, const juce::String& elementName)
{
    juce::XmlElement element (elementName);
    controller.writeStateXml (element);
    return element.toString (juce::XmlElement::TextFormat().singleLine().withoutHeader());
}

std::optional<Pasted> read (const juce::String& text, const ParamController& controller,
                            const juce::String& elementName)
{
    // A byte-order mark that an editor or the program the code was copied
    // from put before it is no part of the code.
    auto trimmed = text.trim();

    while (trimmed.startsWithChar (byteOrderMark))
        trimmed = trimmed.substring (1).trim();

    // The parser forgives a missing end; a cut-off code must not half apply.
    if (! trimmed.startsWithChar ('<') || ! trimmed.endsWithChar ('>'))
        return std::nullopt;

    // Any program may have left the clipboard's text: bounded, so that text
    // nested far too deep is refused instead of overflowing the stack.
    auto parsed = BoundedXml::requireRoot (BoundedXml::parseText (trimmed, BoundedXml::shareCode), elementName);
    const auto element = BoundedXml::takeElement (parsed);

    if (element == nullptr)
        return std::nullopt;

    Values values;
    const auto& parameters = controller.getParameters();

    for (int i = 0; i < parameters.size(); ++i)
    {
        const auto& p = parameters[i];

        if (! isPastable (p))
            continue;

        if (const auto value = readValue (p, *element))
            values.emplace_back (i, *value);
    }

    if (values.empty())
        return std::nullopt;

    return Pasted { std::move (values), presetNameOf (*element) };
}
} // namespace ShareCode
