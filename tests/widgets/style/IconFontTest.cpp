/*
 * Tests the icon font. One typeface object is shared across calls, threads and the font cache's
 * lifetime. The embedded data must match the installed font file. Every code point the program
 * draws must have an outline, and drawIconGlyph must centre a glyph in its area using the current
 * colour.
 */
#include "tests/widgets/WidgetTestSupport.h"
#include "widgets/style/FontCache.h"
#include "widgets/style/IconFont.h"

#include <gtest/gtest.h>

#include <future>

TEST (IconFont, OneTypefaceIsSharedByEveryCallerAndThread)
{
    const auto first = getIconTypeface();
    ASSERT_NE (first, nullptr);
    EXPECT_EQ (getIconTypeface().get(), first.get());

    // A call from a second thread must return the same object, so the typeface is built once for
    // the whole process.
    auto fromOtherThread = std::async (std::launch::async, [] { return getIconTypeface().get(); });
    EXPECT_EQ (fromOtherThread.get(), first.get());

    // The font cache hands out the same object, before and after a cache goes.
    EXPECT_EQ (FontCache::getIconTypeface().get(), first.get());
    // A cache is created and deleted to show the icon typeface does not depend on any cache
    // instance.
    FontCache::getInstance();
    FontCache::deleteInstance();
    EXPECT_EQ (FontCache::getIconTypeface().get(), first.get());
}

TEST (IconFont, EmbeddedFileIsAnOpenTypeCffFontOfItsRealSize)
{
    const auto data = getIconFontData();
    ASSERT_GT (data.getSize(), 4u);
    // An OpenType font with CFF outlines starts with the tag "OTTO".
    EXPECT_EQ (juce::String::fromUTF8 (static_cast<const char*> (data.getData()), 4), "OTTO");
    // The size is compared with the font file installed on the machine, so the test needs that
    // file present.
    EXPECT_EQ ((juce::int64) data.getSize(),
               juce::File ("/usr/share/fonts/opentype/font-awesome/FontAwesome.otf").getSize());
}

TEST (IconFont, EveryGlyphTheProgramDrawsHasAnOutline)
{
    const int codePoints[] = { IconGlyph::check, IconGlyph::cross, IconGlyph::cog, IconGlyph::heart,
                               IconGlyph::arrowLeft, IconGlyph::arrowRight, IconGlyph::arrowUp, IconGlyph::arrowDown,
                               IconGlyph::folderOpen, IconGlyph::twitter, IconGlyph::facebook, IconGlyph::globe, IconGlyph::wrench,
                               IconGlyph::caretDown, IconGlyph::caretUp, IconGlyph::desktop, IconGlyph::circle,
                               IconGlyph::question, IconGlyph::exclamation, IconGlyph::unlockAlt, IconGlyph::trash,
                               IconGlyph::f27e };
    juce::Font font (getIconTypeface());
    font.setHeight (20.0f);

    for (int codePoint : codePoints)
    {
        juce::GlyphArrangement glyphs;
        glyphs.addLineOfText (font, iconGlyphText (codePoint), 0.0f, 0.0f);
        // Exactly one glyph per code point; std::hex prints the failing code point in hex.
        ASSERT_EQ (glyphs.getNumGlyphs(), 1) << std::hex << codePoint;
        juce::Path outline;
        glyphs.createPath (outline);
        // Empty bounds would mean the font has no outline for that code point.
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
            // The area spans x 10 to 50 and y 5 to 35, so its centre is (30, 20).
            drawIconGlyph (g, IconGlyph::circle, height, { 10.0f, 5.0f, 40.0f, 30.0f });
        }

        const auto ink = inkBounds (image, isLight);
        ASSERT_TRUE (ink.has_value()) << height;
        EXPECT_NEAR (ink->getCentreX(), 30, 2) << height;
        EXPECT_NEAR (ink->getCentreY(), 20, 2) << height;
        // The filled circle is about as tall as the font's ascent.
        EXPECT_GT (ink->getHeight(), height * 0.5f) << height;
        // The extra pixel allows for antialiased edges.
        EXPECT_LE (ink->getHeight(), height + 1.0f) << height;
    }
}
