/*
 * Exposes the embedded icon font as a typeface built once, as a copy of its raw bytes, and as
 * one-character glyph text drawn centred with that typeface.
 */
#include "widgets/style/IconFont.h"

#include "BrackwaterIconFont.h"

juce::Typeface::Ptr getIconTypeface()
{
    // A function-local static is built once even with concurrent first calls, so every call shares
    // one typeface.
    static const juce::Typeface::Ptr typeface =
        juce::Typeface::createSystemTypefaceFor (BrackwaterIconFont::FontAwesome_otf,
                                                 (size_t) BrackwaterIconFont::FontAwesome_otfSize);
    return typeface;
}

juce::MemoryBlock getIconFontData()
{
    // The block holds its own copy of the embedded bytes.
    return { BrackwaterIconFont::FontAwesome_otf, (size_t) BrackwaterIconFont::FontAwesome_otfSize };
}

juce::String iconGlyphText (int codePoint)
{
    return juce::String::charToString ((juce::juce_wchar) codePoint);
}

void drawIconGlyph (juce::Graphics& g, int codePoint, float height, juce::Rectangle<float> area)
{
    // Built on each call from the shared typeface, so only the height varies.
    juce::Font font (getIconTypeface());
    font.setHeight (height);
    g.setFont (font);
    g.drawText (iconGlyphText (codePoint), area, juce::Justification::centred, false);
}
