/*
 * Maps the 15 trace colour indices to fills, names and base colours, and draws a trace swatch in
 * one of four styles. Indices 0 … 11 are plain colours from a table, and 12 … 14 are horizontal
 * gradients built for the area being filled. fillFor chooses between the two kinds, and draw
 * applies that fill in the line, light fill, fill or fade style.
 */
#include "unshipped/style/TraceSwatch.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace TraceSwatch
{
namespace
{
// One inner colour stop of a gradient, with position from 0 to 1 between the first and last
// colour.
struct Stop
{
    double position;
    juce::uint32 argb;
};

// The plain colours of indices 0 .. 11 (0, 1, 4, 5 and 8 are palette colours).
constexpr std::array<juce::uint32, 12> plainColours { 0xffff7c8e, 0xffffcc99, 0xffffff99, 0xffcde399,
                                                      0xff99ffc1, 0xff99ccff, 0xff7583ff, 0xffa980ff,
                                                      0xffff99ff, 0xffffffff, 0xffa8a8b7, 0xff646473 };

// Name i belongs to colour index i; the last three belong to the gradient indices.
const char* const names[numColours] { "Rose", "Apricot", "Lemon", "Lime", "Mint", "Sky", "Indigo", "Violet",
                                      "Orchid", "White", "Silver", "Slate", "Rainbow", "Sunset", "Aurora" };

// The gradients of indices 12 .. 14, first and last colour at 0 and 1.
juce::ColourGradient gradientFor (int colourIndex, juce::Rectangle<float> area)
{
    // The gradient runs along the top edge, from the area's left to its right, so its colour
    // varies with x only. The stops sit between the two ends.
    const auto make = [&area] (juce::uint32 first, juce::uint32 last, std::initializer_list<Stop> stops)
    {
        juce::ColourGradient gradient (juce::Colour (first), area.getX(), area.getY(),
                                       juce::Colour (last), area.getRight(), area.getY(), false);

        for (const auto& stop : stops)
            gradient.addColour (stop.position, juce::Colour (stop.argb));

        return gradient;
    };

    // Index 12 has two inner stops, 13 has one, and any other index gets the third gradient;
    // through fillFor that is only 14.
    if (colourIndex == 12)
        return make (0xffff0000, 0xff0000ff, { { 0.33, 0xffffff00 }, { 0.66, 0xff40e0d0 } });

    if (colourIndex == 13)
        return make (0xffffff00, 0xffff0000, { { 0.5, 0xffffa500 } });

    return make (0xff8a2be2, 0xff008000, { { 0.7, 0xff40e0d0 } });
}

bool isGradient (int colourIndex)
{
    return colourIndex >= 12 && colourIndex < numColours;
}
} // namespace

juce::Colour baseColour (int colourIndex)
{
    // The gradient indices return the first colour of their gradient, which is what the colour
    // menu shows beside their names.
    if (colourIndex >= 0 && colourIndex < (int) plainColours.size())
        return juce::Colour (plainColours[(size_t) colourIndex]);

    if (colourIndex == 12)
        return juce::Colour (0xffff0000);

    if (colourIndex == 13)
        return juce::Colour (0xffffff00);

    if (colourIndex == 14)
        return juce::Colour (0xff8a2be2);

    // Any index outside 0 … 14 gives the same colour as index 9, just as colourName falls back to
    // "White".
    return juce::Colour (0xffffffff);
}

juce::FillType fillFor (int colourIndex, juce::Rectangle<float> area)
{
    // A gradient is stretched across the area given here, so it must be the area that is filled.
    if (isGradient (colourIndex))
        return juce::FillType (gradientFor (colourIndex, area));

    return juce::FillType (baseColour (colourIndex));
}

juce::String colourName (int colourIndex)
{
    if (colourIndex >= 0 && colourIndex < numColours)
        return names[colourIndex];

    return "White";
}

void draw (juce::Graphics& g, juce::Rectangle<float> area, int colourIndex, int styleIndex)
{
    // An empty area draws nothing and leaves the graphics state untouched.
    if (area.isEmpty())
        return;

    // The fill type set below is undone when the function returns.
    juce::Graphics::ScopedSaveState state (g);
    auto fill = fillFor (colourIndex, area);

    switch (styleIndex)
    {
        case 0:
        {
            // A centred strip a fifth of the height, at least 1 px: height 10 gives 2, and height
            // 3 gives 1.
            const float h = std::max (1.0f, std::round (area.getHeight() * 0.2f));
            g.setFillType (fill);
            g.fillRect (area.withSizeKeepingCentre (area.getWidth(), h));
            break;
        }
        case 1:
        case 2:
            // Style 1 is drawn at about 30 % opacity and style 2 at 60 %.
            fill.setOpacity ((styleIndex == 1 ? 0x4c : 0x99) / 255.0f);
            g.setFillType (fill);
            g.fillRect (area);
            break;
        case 3:
        {
            // Row by row, so a gradient colour fades as a plain one does.
            const int rows = std::max (1, (int) std::ceil (area.getHeight()));
            const float rowHeight = area.getHeight() / (float) rows;

            for (int i = 0; i < rows; ++i)
            {
                fill.setOpacity (1.0f - ((float) i + 0.5f) / (float) rows);
                g.setFillType (fill);
                g.fillRect (area.getX(), area.getY() + (float) i * rowHeight, area.getWidth(), rowHeight);
            }
            break;
        }
        // Any other style, such as -1 for no selection, draws nothing.
        default:
            break;
    }
}
} // namespace TraceSwatch
