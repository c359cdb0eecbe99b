/*
 * Checks the shared style pieces: the palette's exact colour values and logo texts, and the
 * embedded icon font's typeface sharing, file header, glyph coverage and centred drawing. It also
 * checks the pixel-rounding helpers and the scale handling of the scalable bases. The font-size
 * check reads a font file from the system, so that file must be installed.
 */
#include "tests/widgets/WidgetTestSupport.h"
#include "widgets/base/Scalable.h"
#include "widgets/style/IconFont.h"
#include "widgets/style/Palette.h"

#include <gtest/gtest.h>

#include <future>
#include <thread>

namespace
{
struct PaletteCase
{
    const char* name;
    // Bound to the palette colour itself, so each check reads the very value the program draws
    // with.
    const juce::Colour& colour;
    juce::uint32 argb;
};

const PaletteCase paletteCases[] = {
    { "black", paletteBlack, 0xff000000 },
    { "white", paletteWhite, 0xffffffff },
    { "near black", paletteNearBlack, 0xff141414 },
    { "blue", paletteBlue, 0xff99ccff },
    { "mint", paletteMint, 0xff99ffc1 },
    { "rose", paletteRose, 0xffff7c8e },
    { "apricot", paletteApricot, 0xffffcc99 },
    { "orchid", paletteOrchid, 0xffff99ff },
    { "soft white", paletteSoftWhite, 0xffffffff },
    { "transparent", paletteTransparent, 0x00000000 },
    { "green yellow", paletteGreenYellow, 0xffadff2f },
};
} // namespace

TEST (Palette, EveryEntryHasItsExactValue)
{
    for (const auto& c : paletteCases)
        EXPECT_EQ (c.colour.getARGB(), c.argb) << c.name;

    EXPECT_EQ (logoProductText, "BRACKWATER");
    EXPECT_EQ (logoMakerText, "SABLE MOOR LABS");
}

TEST (IconFont, OneTypefaceIsSharedByEveryCallerAndThread)
{
    const auto first = getIconTypeface();
    ASSERT_NE (first, nullptr);
    EXPECT_EQ (getIconTypeface().get(), first.get());

    // std::launch::async runs the lambda on a new thread, so the typeface is also fetched off the
    // calling thread and must be the same object.
    auto fromOtherThread = std::async (std::launch::async, [] { return getIconTypeface().get(); });
    EXPECT_EQ (fromOtherThread.get(), first.get());
}

TEST (IconFont, EmbeddedFileIsAnOpenTypeCffFontOfItsRealSize)
{
    const auto data = getIconFontData();
    ASSERT_GT (data.getSize(), 4u);
    // The first four bytes are the OpenType signature for CFF outlines, and the embedded size must
    // equal that of the installed system copy.
    EXPECT_EQ (juce::String::fromUTF8 (static_cast<const char*> (data.getData()), 4), "OTTO");
    EXPECT_EQ ((juce::int64) data.getSize(),
               juce::File ("/usr/share/fonts/opentype/font-awesome/FontAwesome.otf").getSize());
}

TEST (IconFont, EveryGlyphTheProgramDrawsHasAnOutline)
{
    const int codePoints[] = { IconGlyph::check, IconGlyph::cross, IconGlyph::cog, IconGlyph::heart,
                               IconGlyph::arrowLeft, IconGlyph::arrowRight, IconGlyph::arrowUp, IconGlyph::arrowDown,
                               IconGlyph::folderOpen, IconGlyph::twitter, IconGlyph::facebook, IconGlyph::globe,
                               IconGlyph::caretDown, IconGlyph::caretUp, IconGlyph::desktop, IconGlyph::circle,
                               IconGlyph::question, IconGlyph::exclamation, IconGlyph::externalLink, IconGlyph::trash,
                               IconGlyph::f27e };
    juce::Font font (getIconTypeface());
    font.setHeight (20.0f);

    for (int codePoint : codePoints)
    {
        juce::GlyphArrangement glyphs;
        glyphs.addLineOfText (font, iconGlyphText (codePoint), 0.0f, 0.0f);
        // Each code point must shape to exactly one glyph; a failure prints the code point in hex.
        ASSERT_EQ (glyphs.getNumGlyphs(), 1) << std::hex << codePoint;
        juce::Path outline;
        glyphs.createPath (outline);
        EXPECT_FALSE (outline.getBounds().isEmpty()) << std::hex << codePoint;
    }
}

TEST (IconFont, GlyphIsDrawnCentredInItsAreaInTheCurrentColour)
{
    using namespace WidgetTest;

    for (float height : { 12.0f, 24.0f })
    {
        auto image = makeImage (60, 40, juce::Colours::black);
        {
            juce::Graphics g (image);
            g.setColour (juce::Colours::white);
            // The area's centre is (10 + 40 / 2, 5 + 30 / 2) = (30, 20), which the ink box must
            // hit within two pixels; white on black lets isLight pick out only the glyph.
            drawIconGlyph (g, IconGlyph::circle, height, { 10.0f, 5.0f, 40.0f, 30.0f });
        }

        const auto ink = inkBounds (image, isLight);
        ASSERT_TRUE (ink.has_value()) << height;
        EXPECT_NEAR (ink->getCentreX(), 30, 2) << height;
        EXPECT_NEAR (ink->getCentreY(), 20, 2) << height;
        // The filled circle is about as tall as the font's ascent.
        EXPECT_GT (ink->getHeight(), height * 0.5f) << height;
        EXPECT_LE (ink->getHeight(), height + 1.0f) << height;
    }
}

TEST (Scalable, PixelConstantsRoundHalfUpAtEveryUiScale)
{
    // Worked through: 18 at 1.25 gives trunc (18.5 * 1.25) = trunc (23.125) = 23 and trunc (22.5 +
    // 0.5) = 23; 7 at 1.5 gives trunc (11.25) = 11 and trunc (10.5 + 0.5) = 11.
    struct Case { double n, scale; int scaled, rounded; };
    // scaledPixels(n) = trunc((n + 0.5) * s); roundScaled(x) = trunc(x * s + 0.5)
    const Case cases[] = {
        { 8, 1.0, 8, 8 },    { 8, 1.25, 10, 10 }, { 8, 1.5, 12, 12 },
        { 18, 1.25, 23, 23 }, { 64, 1.5, 96, 96 }, { 7, 1.5, 11, 11 },
        { 5, 1.25, 6, 6 },   { 100, 0.59, 59, 59 },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (scaledPixels (c.n, c.scale), c.scaled) << c.n << " at " << c.scale;
        EXPECT_EQ (roundScaled (c.n, c.scale), c.rounded) << c.n << " at " << c.scale;
    }
}

TEST (Scalable, BasesStartAtScaleOneAndScalableCompLaysOutOnlyOnChangeOrForce)
{
    juce::ScalableLookAndFeel lookAndFeel;
    ScalableComponent component;
    EXPECT_EQ (lookAndFeel.scale, 1.0f);
    EXPECT_EQ (component.scale, 1.0f);

    struct Counting : ScalableComp
    {
        void resized() override { ++layouts; }
        int layouts = 0;
    } comp;

    EXPECT_EQ (comp.scale, 1.0f);
    EXPECT_FALSE (comp.scaleChanged);

    // Setting the scale it already has, without force, neither lays out nor marks a change. A new
    // scale lays out once, and a forced repeat lays out again.
    comp.setScale (1.0f, false);
    EXPECT_EQ (comp.layouts, 0);
    EXPECT_FALSE (comp.scaleChanged);

    comp.setScale (1.5f, false);
    EXPECT_EQ (comp.layouts, 1);
    EXPECT_EQ (comp.scale, 1.5f);
    EXPECT_TRUE (comp.scaleChanged);

    comp.setScale (1.5f, true);
    EXPECT_EQ (comp.layouts, 2);
}
