/*
 * Builds the share code with or without a preset-name attribute, and the mailto URL that carries a
 * code.
 */
#include "overlays/dialogs/ShareText.h"

namespace ShareText
{
juce::String composeShareCode (const juce::String& code, const juce::String& presetName)
{
    // head is the element name up to the first space. With no space, or a leading one, head is
    // empty and rest starts at index 0, so the whole code is kept.
    const int firstSpace = code.indexOfChar (' ');
    const auto head = firstSpace > 0 ? code.substring (0, firstSpace) : juce::String();

    juce::String rest;

    if (code.contains (" _preset_name=\""))
    {
        // The first quote is taken as the opening quote of the existing name, and only the text
        // after its closing quote is kept. For example, `<P _preset_name="A" x="1"/>` leaves rest
        // ` x="1"/>`, and the name B then gives `<P _preset_name="B" x="1"/>`.
        const int openingQuote = code.indexOfChar ('"');
        const int closingQuote = code.indexOfChar (openingQuote + 1, '"');
        rest = closingQuote >= 0 ? code.substring (closingQuote + 1) : code;
    }
    else
    {
        rest = code.substring (juce::jmax (0, firstSpace));
    }

    if (presetName.isEmpty())
        return head + rest;

    return head + " _preset_name=\"" + presetName + "\"" + rest;
}

juce::URL makeMailUrl (const juce::String& productName, const juce::String& code)
{
    juce::String body;
    body << "This e-mail contains a " << productName << " Preset. To load it, just copy and paste the code below into a "
         << productName << " instance.\n\n"
         << "-------- copy code below this line --------\n\n"
         << code << "\n\n"
         << "-------- copy code above this line --------\n\n\n";

    return juce::URL ("mailto:")
        .withParameter ("subject", productName + " Preset")
        .withParameter ("body", body);
}
} // namespace ShareText
