#include "plots/rulers/CorrelationParts.h"
#include "tests/plots/support/Ink.h"

#include <gtest/gtest.h>

namespace
{
std::vector<juce::String> textsOf (const std::vector<RulerLabel>& labels)
{
    std::vector<juce::String> texts;

    for (const auto& l : labels)
        texts.push_back (l.text);

    return texts;
}
} // namespace

TEST (VerticalRuler, LabelsTheTensAboveTheBottomBand)
{
    struct Case
    {
        float scale;
        int height;
        std::vector<juce::String> texts;
        juce::Rectangle<int> zeroBox;
    };

    // y (0 dB) = H - 160 / 170 * H; box (trunc (8.5 s), trunc (y) - T(10), T(26), T(20)).
    const Case cases[] = {
        { 1.0f, 600, { "0", "-10", "-20", "-30", "-40", "-50", "-60", "-70", "-80", "-90", "-100", "-110" }, { 8, 25, 26, 20 } },
        { 1.5f, 900, { "0", "-10", "-20", "-30", "-40", "-50", "-60", "-70", "-80", "-90", "-100", "-110" }, { 12, 37, 39, 30 } },
        { 1.25f, 400, { "0", "-10", "-20", "-30", "-40", "-50", "-60", "-70", "-80" }, { 10, 10, 33, 25 } },
    };

    for (const auto& c : cases)
    {
        VerticalRuler ruler;
        ruler.setScale (c.scale);
        ruler.setRange (-160.0f, 10.0f, 6.0f, 2000.0f);
        ruler.setSize (52, c.height);
        const auto labels = ruler.tickLabels();
        EXPECT_EQ (textsOf (labels), c.texts) << c.scale;
        ASSERT_FALSE (labels.empty());
        EXPECT_EQ (labels.front().box, c.zeroBox) << c.scale;
    }
}

TEST (HorizontalRuler, LabelsTheDecadeSteps)
{
    HorizontalRuler ruler;
    ruler.setRange (-160.0f, 10.0f, 6.0f, 2000.0f);
    ruler.setSize (1000, 24);
    const auto labels = ruler.tickLabels();
    EXPECT_EQ (textsOf (labels), (std::vector<juce::String> { "10", "20", "50", "100", "200", "500", "1k" }));

    // Centred on trunc (x) - 0.5: box x = trunc (trunc (x) - 0.5) - T(20).
    const int x100 = (int) (std::trunc (std::log (100.0f / 6.0f) / std::log (2000.0f / 6.0f) * 1000.0f) - 0.5f);
    EXPECT_EQ (labels[3].box, juce::Rectangle<int> (x100 - 20, 0, 40, 22));

    // A label in the last T(30) pixels is left out.
    ruler.setRange (-160.0f, 10.0f, 6.0f, 1000.0f);
    EXPECT_EQ (textsOf (ruler.tickLabels()).back(), "500");
}

TEST (Rulers, TagTexts)
{
    struct Case
    {
        float hz;
        const char* text;
    };

    for (const auto& c : { Case { 3.0f, "DC" }, Case { 4.4f, "DC" }, Case { 4.5f, "5" }, Case { 999.4f, "999" },
                           Case { 1234.0f, "1.2k" }, Case { 20000.0f, "20.0k" } })
        EXPECT_EQ (HorizontalRuler::tagText (c.hz), c.text) << c.hz;

    struct Level
    {
        float db;
        const char* text;
    };

    for (const auto& c : { Level { -23.46f, "-23.5" }, Level { 0.0f, "0.0" }, Level { -0.04f, "0.0" }, Level { 2.25f, "2.3" },
                           Level { -2.25f, "-2.3" } })
        EXPECT_EQ (VerticalRuler::tagText (c.db), c.text) << c.db;
}

TEST (Rulers, SettersStoreOnlyChanges)
{
    VerticalRuler ruler;
    EXPECT_FLOAT_EQ (ruler.getMarkerValue(), 2.0f);
    EXPECT_FALSE (ruler.isMarkerShown());

    ruler.setCursorMarker (-12.0f, false);
    EXPECT_FLOAT_EQ (ruler.getMarkerValue(), -12.0f) << "a hidden tag keeps its new value";
    ruler.setCursorMarker (-12.0f, true);
    EXPECT_TRUE (ruler.isMarkerShown());

    ruler.setNyquistFrequency (24000.0f);
    EXPECT_FLOAT_EQ (ruler.getNyquistFrequency(), 24000.0f);
    ruler.setRange (-100.0f, 12.0f, 20.0f, 20000.0f);
    EXPECT_FLOAT_EQ (ruler.getYMin(), -100.0f);
    EXPECT_FLOAT_EQ (ruler.getXMax(), 20000.0f);
}

TEST (Rulers, DrawnLabelsAndTags)
{
    VerticalRuler levels;
    levels.setRange (-160.0f, 10.0f, 6.0f, 2000.0f);
    levels.setSize (52, 600);
    levels.setCursorMarker (-23.46f, true);
    const auto image = Ink::paint (levels);

    // The "0" label: light grey ink right-aligned in its box, none in the bottom band.
    const auto zero = Ink::bounds (image, { 8, 25, 26, 20 }, Ink::opaque);
    EXPECT_FALSE (zero.isEmpty());
    EXPECT_GE (zero.getRight(), 30) << "right-aligned";
    EXPECT_TRUE (Ink::bounds (image, { 0, 451, 52, 149 }, Ink::opaque).isEmpty());

    // The tag: a box in the tag colour with white text; its flat left part is plain tag colour.
    const float y = 600.0f - (-23.46f + 160.0f) / 170.0f * 600.0f;
    EXPECT_LE (Ink::distance (image.getPixelAt (7, (int) y - 8), RulerColours::tag), 2);
    const auto text = Ink::bounds (image, { 0, (int) y - 10, 52, 20 }, [] (juce::Colour c) { return c.getBrightness() > 0.9f; });
    EXPECT_FALSE (text.isEmpty()) << "white tag text";

    HorizontalRuler frequencies;
    frequencies.setRange (-160.0f, 10.0f, 6.0f, 2000.0f);
    frequencies.setSize (900, 24);
    frequencies.setNyquistFrequency (22050.0f);

    struct Case
    {
        float hz;
        bool leftPointer;
        bool grey;
    };

    for (const auto& c : { Case { 3.0f, true, false }, Case { 1234.0f, false, false }, Case { 1999.0f, false, true } })
    {
        if (c.grey)
            frequencies.setNyquistFrequency (1500.0f);

        frequencies.setCursorMarker (c.hz, true);
        const auto tag = Ink::paint (frequencies);
        const float xm = std::max (std::log (c.hz / 6.0f) / std::log (2000.0f / 6.0f) * 900.0f, 34.0f);

        // The pointer: left of the box at mid height, or above the box at the marked frequency.
        const auto pointerPixel = c.leftPointer ? tag.getPixelAt ((int) (xm - 22.0f), 14) : tag.getPixelAt ((int) xm, 3);
        EXPECT_LE (Ink::distance (pointerPixel, RulerColours::tag), 2) << c.hz;

        float brightest = 0.0f;

        for (int py = 4; py < 24; ++py)
            for (int px = (int) xm - 20; px < (int) xm + 20; ++px)
                brightest = std::max (brightest, tag.getPixelAt (px, py).getBrightness());

        if (c.grey)
            EXPECT_NEAR (brightest, 0x73 / 255.0f, 0.02f) << "beyond the Nyquist frequency";
        else
            EXPECT_GT (brightest, 0.95f) << c.hz;
    }
}

TEST (CorrelationRuler, LabelsRunFromMinusOneAtTheBottom)
{
    struct Case
    {
        int height;
        std::vector<int> rows;
    };

    for (const auto& c : { Case { 220, { 200, 150, 100, 50, 0 } }, Case { 222, { 202, 151, 101, 50, 0 } } })
    {
        CorrelationRuler ruler;
        ruler.setSize (72, c.height);
        const auto labels = ruler.labels();
        ASSERT_EQ (labels.size(), 5u);

        for (size_t i = 0; i < 5; ++i)
            EXPECT_EQ (labels[i].box.getY(), c.rows[i]) << c.height << " " << i;

        EXPECT_EQ (textsOf (labels), (std::vector<juce::String> { "-1", "-0.5", "0", "0.5", "1" }));
    }

    CorrelationRuler scaled;
    scaled.setScale (1.5f);
    scaled.setSize (108, 330);
    EXPECT_EQ (scaled.labels().front().box, juce::Rectangle<int> (0, 330 - 30, 39, 30)) << "margin T(10) = 15, span 300";
}

TEST (CorrelationTitle, AFaintCaptionAboveItsBottomMargin)
{
    for (float scale : { 1.0f, 1.25f, 1.5f })
    {
        CorrelationTitle title;
        title.setScale (scale);
        title.setSize (scaledPixels (60, scale), scaledPixels (24, scale));
        const auto image = Ink::paint (title);
        const auto ink = Ink::bounds (image, image.getBounds(), [] (juce::Colour c) { return c.getAlpha() > 8; });

        ASSERT_FALSE (ink.isEmpty()) << scale;
        EXPECT_GE (ink.getRight(), title.getWidth() - 3) << "right-aligned";
        EXPECT_LE (ink.getBottom(), title.getHeight() - (int) (2.5f * scale)) << scale;

        int strongest = 0;

        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                strongest = std::max (strongest, (int) image.getPixelAt (x, y).getAlpha());

        EXPECT_LE (strongest, 0x22 + 1) << "white at alpha 0x22";
    }
}
