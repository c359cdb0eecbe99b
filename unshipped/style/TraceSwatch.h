#pragma once

#include <juce_graphics/juce_graphics.h>

// The colours and drawing styles of an analyser trace, as the plot
// configuration panel and its selector looks show them. Message thread (or
// whichever thread owns the Graphics).
namespace TraceSwatch
{
// Colour indices 0 .. 14; 12, 13 and 14 are horizontal gradients.
inline constexpr int numColours = 15;

// Style indices: 0 a thin line, 1 a light fill, 2 a denser fill, 3 a fill
// that fades out downwards.
inline constexpr int numStyles = 4;

// The colour of an index; for a gradient index, its first colour. Any index
// outside the table is white.
[[nodiscard]] juce::Colour baseColour (int colourIndex);

// What a swatch over `area` is filled with: the plain colour, or for 12 .. 14
// the gradient running across the area from its left to its right edge.
[[nodiscard]] juce::FillType fillFor (int colourIndex, juce::Rectangle<float> area);

// A short name for menus ("Rose", "Rainbow", ...).
[[nodiscard]] juce::String colourName (int colourIndex);

// Fills `area` with the colour of `colourIndex` drawn in style `styleIndex`:
// 0 a bar a fifth of the height (at least one pixel) across the middle,
// 1 the whole area at opacity 0x4c, 2 at opacity 0x99, 3 fading from opaque
// at the top to clear at the bottom. Any other style draws nothing.
void draw (juce::Graphics& g, juce::Rectangle<float> area, int colourIndex, int styleIndex);
} // namespace TraceSwatch
