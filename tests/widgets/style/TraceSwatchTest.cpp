/*
 * Tests TraceSwatch. It checks the colour table, and that indices outside the table fall back to
 * white. It samples the gradient entries across a swatch and checks the four draw styles: thin
 * line, light fill, dense fill and fade. A style outside those four must draw nothing. Each check
 * draws into a 60×40 image and reads single pixels or the bounds of the lit pixels.
 */
#include "tests/widgets/WidgetTestSupport.h"
#include "widgets/style/TraceSwatch.h"

#include <gtest/gtest.h>

namespace
{
using WidgetTest::channelDistance;

juce::Image drawSwatch (juce::Rectangle<float> area, int colourIndex, int styleIndex, juce::Colour background = juce::Colours::black)
{
    auto image = WidgetTest::makeImage (60, 40, background);
    juce::Graphics g (image);
    TraceSwatch::draw (g, area, colourIndex, styleIndex);
    return image;
}
} // namespace

TEST (TraceSwatch, ColourTableHoldsItsLiteralsAndWhiteOutsideIt)
{
    const juce::uint32 expected[] = { 0xffff7c8e, 0xffffcc99, 0xffffff99, 0xffcde399, 0xff99ffc1,
                                      0xff99ccff, 0xff7583ff, 0xffa980ff, 0xffff99ff, 0xffffffff,
                                      0xffa8a8b7, 0xff646473, 0xffff0000, 0xffffff00, 0xff8a2be2 };

    for (int i = 0; i < TraceSwatch::numColours; ++i)
        EXPECT_EQ (TraceSwatch::baseColour (i).getARGB(), expected[i]) << i;

    // -1 and 15 sit just outside the table and 99 far outside; each must give white and a plain
    // colour fill.
    for (int i : { -1, 15, 99 })
    {
        EXPECT_EQ (TraceSwatch::baseColour (i).getARGB(), 0xffffffffu) << i;
        EXPECT_TRUE (TraceSwatch::fillFor (i, { 0, 0, 10, 10 }).isColour()) << i;
    }

    // Index 11 is the last plain colour, just below the gradient entries.
    EXPECT_TRUE (TraceSwatch::fillFor (11, { 0, 0, 10, 10 }).isColour());
    EXPECT_EQ (TraceSwatch::colourName (12), "Rainbow");
}

TEST (TraceSwatch, GradientsRunAcrossTheSwatchThroughTheirStops)
{
    struct Probe
    {
        int colourIndex;
        float at; // fraction of the width
        juce::uint32 expected;
    };

    const Probe probes[] = {
        { 12, 0.0f, 0xffff0000 }, { 12, 0.33f, 0xffffff00 }, { 12, 0.66f, 0xff40e0d0 }, { 12, 1.0f, 0xff0000ff },
        { 13, 0.0f, 0xffffff00 }, { 13, 0.5f, 0xffffa500 }, { 13, 1.0f, 0xffff0000 },
        { 14, 0.0f, 0xff8a2be2 }, { 14, 0.7f, 0xff40e0d0 }, { 14, 1.0f, 0xff008000 },
    };

    const juce::Rectangle<float> area (5.0f, 5.0f, 50.0f, 20.0f);

    for (const auto& p : probes)
    {
        // A dense fill on white shows the gradient's colours at opacity 0x99.
        const auto image = drawSwatch (area, p.colourIndex, 2, juce::Colours::white);
        // The probe column is 5 + at × 50, truncated; at 0.33 this gives 21. The clamp pulls at
        // 1.0, which would be x 55, back onto column 54 inside the area.
        const int x = juce::jlimit (5, 54, (int) (5.0f + p.at * 50.0f));
        // The stop colour at alpha 0x99 laid over white: what the dense style shows on a white
        // background.
        const auto expected = juce::Colours::white.overlaidWith (juce::Colour (p.expected).withAlpha ((juce::uint8) 0x99));
        // A tolerance of 10 per channel covers the gradient's interpolation between the probed
        // column and the exact stop.
        EXPECT_LE (channelDistance (image.getPixelAt (x, 15), expected), 10)
            << p.colourIndex << " at " << p.at << ": " << image.getPixelAt (x, 15).toDisplayString (true);
    }
}

TEST (TraceSwatch, EachStyleFillsItsShape)
{
    const juce::Rectangle<float> area (10.0f, 10.0f, 40.0f, 20.0f);
    // Colour 9 is white, so a fill at opacity level on black reads as that level in every channel.
    const auto grey = [] (int level) { return juce::Colour ((juce::uint8) level, (juce::uint8) level, (juce::uint8) level); };

    // Thin line: a bar a fifth of the height across the middle.
    {
        const auto image = drawSwatch (area, 9, 0);
        const auto ink = WidgetTest::inkBounds (image, WidgetTest::isLight);
        ASSERT_TRUE (ink.has_value());
        EXPECT_EQ (ink->getX(), 10);
        EXPECT_EQ (ink->getRight(), 50);
        // A fifth of the area's 20-pixel height is 4 pixels, centred on row 20.
        EXPECT_EQ (ink->getHeight(), 4);
        EXPECT_NEAR (ink->getCentreY(), 20, 1);
    }

    // Light and dense fills: the whole area at opacity 0x4c and 0x99.
    for (auto [style, level] : { std::pair { 1, 0x4c }, std::pair { 2, 0x99 } })
    {
        const auto image = drawSwatch (area, 9, style);

        // The top-left corner, the centre and the bottom-right corner of an area covering x 10 to
        // 49 and y 10 to 29.
        for (auto p : { juce::Point<int> (10, 10), juce::Point<int> (30, 20), juce::Point<int> (49, 29) })
            EXPECT_LE (channelDistance (image.getPixelAt (p.x, p.y), grey (level)), 2) << style << " at " << p.toString();

        // Column 9 lies just left of the area, and row 30 just below it.
        EXPECT_EQ (image.getPixelAt (9, 20), juce::Colours::black) << "nothing outside the area";
        EXPECT_EQ (image.getPixelAt (30, 30), juce::Colours::black);
    }

    // Fade: opaque at the top, falling row by row to nearly clear at the bottom.
    {
        const auto image = drawSwatch (area, 9, 3);
        EXPECT_GE (image.getPixelAt (30, 10).getRed(), 0xf0);
        EXPECT_LE (image.getPixelAt (30, 29).getRed(), 0x10);

        // Each row must be strictly darker than the one above it.
        for (int y = 11; y < 30; ++y)
            EXPECT_LT (image.getPixelAt (30, y).getRed(), image.getPixelAt (30, y - 1).getRed()) << y;
    }

    // A style outside the four draws nothing.
    const auto none = drawSwatch (area, 9, 4);
    // Any pixel other than black would count as drawing.
    EXPECT_FALSE (WidgetTest::inkBounds (none, [] (juce::Colour c) { return c != juce::Colours::black; }).has_value());
}
