#pragma once

#include <juce_graphics/juce_graphics.h>

// The icon font (FontAwesome), embedded in the binary and reached only through
// these two functions; it is not one of the named resources.

// Code points of the glyphs the program draws.
namespace IconGlyph
{
constexpr int check        = 0xf00c;
constexpr int cross        = 0xf00d;
constexpr int cog          = 0xf013;
constexpr int heart        = 0xf004;
constexpr int arrowLeft    = 0xf060;
constexpr int arrowRight   = 0xf061;
constexpr int arrowUp      = 0xf062;
constexpr int arrowDown    = 0xf063;
constexpr int folderOpen   = 0xf07c;
constexpr int twitter      = 0xf099;
constexpr int facebook     = 0xf09a;
constexpr int globe        = 0xf0ac;
constexpr int wrench       = 0xf0ad;
constexpr int caretDown    = 0xf0d7;
constexpr int caretUp      = 0xf0d8;
constexpr int desktop      = 0xf108;
constexpr int circle       = 0xf111;
constexpr int question     = 0xf128;
constexpr int exclamation  = 0xf12a;
constexpr int unlockAlt    = 0xf13e; // a toolbar button
constexpr int externalLink = unlockAlt; // older name of the same glyph (it draws a padlock)
constexpr int trash        = 0xf1f8;
constexpr int f27e         = 0xf27e;
} // namespace IconGlyph

// The icon typeface, made once per process on first use (thread-safe); every
// call returns a reference to the same object. Any thread.
[[nodiscard]] juce::Typeface::Ptr getIconTypeface();

// The embedded icon font file. Any thread.
[[nodiscard]] juce::MemoryBlock getIconFontData();

// Draws one glyph centred in `area` in g's current colour; leaves the icon
// font set on g. Message thread (or whichever thread owns g).
void drawIconGlyph (juce::Graphics& g, int codePoint, float height, juce::Rectangle<float> area);

// A one-character text holding the glyph, for button texts drawn by the
// symbol look-and-feels.
[[nodiscard]] juce::String iconGlyphText (int codePoint);
