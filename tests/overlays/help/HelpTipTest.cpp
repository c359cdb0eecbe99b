/*
 * Drives a real DynamicHelpTip the way the help overlay does and checks its layout, fonts,
 * placement, painting and mouse handling. The fixture puts an 800 x 600 editor at (100, 50), makes
 * it the tip's target and gives the tip a scripted environment, so the test controls the screen
 * position and displays. show() works in a fixed order: scale, area and text first, then
 * placeNextTo() computes the body in editor coordinates, and the window bounds come from growing
 * that body by the margin and offsetting it by the editor's position. render() paints the whole
 * component into a transparent image for pixel checks.
 */
#include <gtest/gtest.h>

#include "overlays/help/DynamicHelpTip.h"
#include "overlays/help/HelpTipGeometry.h"
#include "tests/overlays/help/HelpTestEnvironment.h"
#include "widgets/style/FontCache.h"

#include <cstdlib>

namespace
{
// Two paragraphs, long enough to wrap over several lines at the default width.
const char* const longText =
    "Controls the highpass filter cutoff frequency, specified as the point at which the filter reaches -3.0dB of "
    "attenuation.\nA second paragraph that wraps over more than one line in a tip of the default width.";

// A tip beside an area of an 800 x 600 editor whose origin is at (100, 50) on screen.
class HelpTipTest : public ::testing::Test
{
protected:
    // Target and environment are set before any placement, so screen positions and displays come
    // from the scripted values.
    HelpTipTest()
    {
        editor.setBounds (100, 50, 800, 600);
        tip.setTarget (&editor);
        tip.setEnvironment (environment);
    }

    // Fills the tip and gives it its window bounds, as the help overlay does.
    void show (juce::Rectangle<int> area, int side, const juce::String& description, float scale = 1.0f)
    {
        tip.setScale (scale);
        tip.setArea (area, side);
        tip.setTitle ("Frequency");
        tip.setDescription (description);
        // The body comes back in editor coordinates; windowBounds adds the margin and the editor
        // position moves it to the component's bounds.
        body = tip.placeNextTo();
        tip.setBounds (HelpTipGeometry::windowBounds (body, scale) + editor.getPosition());
    }

    juce::Image render()
    {
        // Cleared to transparent, so anything the tip leaves unpainted reads as alpha 0.
        juce::Image image (juce::Image::ARGB, tip.getWidth(), tip.getHeight(), true);
        juce::Graphics g (image);
        tip.paintEntireComponent (g, false);
        return image;
    }

    // The darkest pixel's brightness in an area of the image, and the height of the ink darker than 0x80.
    static std::pair<float, int> darkestAndInkHeight (const juce::Image& image, juce::Rectangle<int> area)
    {
        float darkest = 1.0f;
        int top = area.getBottom(), bottom = area.getY();

        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
            {
                const auto pixel = image.getPixelAt (x, y);
                // Pixels under alpha 200 are skipped, so the soft shadow and anti-aliased edges
                // never count as ink.
                if (pixel.getAlpha() < 200)
                    continue;
                darkest = juce::jmin (darkest, pixel.getBrightness());
                if (pixel.getBrightness() < 0.5f)
                {
                    top = juce::jmin (top, y);
                    bottom = juce::jmax (bottom, y + 1);
                }
            }

        // With no ink, top stays at the area's bottom and bottom at its top, so the negative
        // difference is clamped to 0.
        return { darkest, juce::jmax (0, bottom - top) };
    }

    juce::Component editor;
    ScriptedHelpEnvironment environment;
    DynamicHelpTip tip;
    juce::Rectangle<int> body;
};
} // namespace

TEST_F (HelpTipTest, DescriptionBoxAndBodyFollowTheTextAndTheMaximumWidth)
{
    struct Case
    {
        const char* text;
        float scale;
        int boxWidth, bodyWidth;
        int minLines, maxLines;
    };

    // Box widths are the scaled 282; the body adds two scaled 9-pixel pads, with 423 + 28 = 451
    // held to 450 at 1.5. Line counts are ranges because wrapping depends on the font.
    const Case cases[] = {
        { "Dry/Wet control", 1.0f, 282, 300, 1, 1 },
        { longText, 1.0f, 282, 300, 3, 6 },
        { "Dry/Wet control", 1.5f, 423, 450, 1, 1 },
        { longText, 1.25f, 353, 375, 3, 6 },
    };

    for (const auto& c : cases)
    {
        show ({ 300, 300, 60, 30 }, 0, c.text, c.scale);
        const auto& box = tip.getDescriptionBox();
        const float lineHeight = box.getFont().getHeight();

        EXPECT_EQ (box.getWidth(), c.boxWidth) << c.scale;
        // The box is two pixels taller than its text.
        EXPECT_EQ (box.getHeight(), box.getTextHeight() + 2) << c.scale;
        EXPECT_GE ((float) box.getTextHeight(), lineHeight * (float) c.minLines) << c.text;
        EXPECT_LT ((float) box.getTextHeight(), lineHeight * (float) (c.maxLines + 1)) << c.text;
        EXPECT_EQ (body.getWidth(), c.bodyWidth) << c.scale;
        // Three scaled pads plus the scaled 20-pixel title line plus the box.
        EXPECT_EQ (body.getHeight(), 3 * HelpTipGeometry::px (9, c.scale) + HelpTipGeometry::px (20, c.scale)
                                         + box.getHeight());
        EXPECT_EQ (box.getPosition(), HelpTipGeometry::descriptionPosition (c.scale));
        EXPECT_EQ (box.getText(), c.text);
    }

    // A narrow editor: the maximum width is below the body's minimum.
    tip.setMaxWidth (150);
    // With a maximum of 150 the body keeps its 180 minimum.
    show ({ 300, 300, 60, 30 }, 0, "Dry/Wet control");
    EXPECT_EQ (body.getWidth(), 180);
}

TEST_F (HelpTipTest, FontsFollowTheScale)
{
    show ({ 300, 300, 60, 30 }, 0, longText, 1.5f);

    // At 1.5 the description font is 23 high and the title 24, which is 16 x 1.5.
    EXPECT_FLOAT_EQ (tip.getDescriptionBox().getFont().getHeight(), 23.0f);
    EXPECT_EQ (tip.getDescriptionBox().getFont().getTypefacePtr(), FontCache::getRegularTypeface());
    EXPECT_FLOAT_EQ (DynamicHelpTip::getTitleFont (1.5f).getHeight(), 24.0f);
    EXPECT_EQ (DynamicHelpTip::getTitleFont (1.5f).getTypefacePtr(), FontCache::getBoldTypeface());
    EXPECT_FLOAT_EQ (DynamicHelpTip::getTitleFont (1.0f).getHeight(), 16.0f);
}

TEST_F (HelpTipTest, PlacementUsesTheTargetsScreenPositionAndTheDisplays)
{
    // Below the area, in the editor's coordinates.
    show ({ 300, 300, 60, 30 }, 0, "Dry/Wet control");
    // The area's centre 330 less half the 300 width gives x 180; its bottom 330 plus the 14 margin
    // gives y 344.
    EXPECT_EQ (body.getPosition(), juce::Point<int> (180, 344));
    EXPECT_EQ (tip.getPointerShift(), juce::Point<int>());

    // Near the right edge of a small display: slides left, and the shift is kept for the pointer.
    environment.displays = { { 0, 0, 1024, 768 } };
    show ({ 760, 300, 40, 30 }, 0, "Dry/Wet control");
    EXPECT_EQ (body.getRight() + 100, 1024);
    // The body starts at 780 - 150 = 630, so on screen its right edge is 630 + 300 + 100 = 1030,
    // six past 1024; it slides by -6 and that shift is kept for the pointer.
    EXPECT_EQ (tip.getPointerShift(), juce::Point<int> (-(780 - 150 + 300 + 100 - 1024), 0));

    // Side -1 chooses from the area's place in the top-level window.
    show ({ 20, 300, 40, 30 }, -1, "Dry/Wet control");
    // An area near the left edge gets side 1; one low in the middle gets side 0.
    EXPECT_EQ (tip.chooseSide(), 1);
    show ({ 400, 500, 40, 30 }, -1, "Dry/Wet control");
    EXPECT_EQ (tip.chooseSide(), 0);
}

TEST_F (HelpTipTest, PaintsAWhiteBubbleWithShadowTitleAndAPointerTowardsTheArea)
{
    show ({ 300, 300, 60, 30 }, 0, longText);
    const auto image = render();
    const int w = image.getWidth(), h = image.getHeight();
    const int cx = w / 2;

    // When the variable names a file, the render is written there as a PNG; the checks below run
    // either way.
    if (const char* path = std::getenv ("BRACKWATER_HELP_TIP_PNG"))
    {
        juce::FileOutputStream out ((juce::File (path)));
        out.setPosition (0);
        out.truncate();
        juce::PNGImageFormat().writeImageToStream (image, out);
    }

    // White body, clear margins, a pointer up towards the area and none elsewhere.
    EXPECT_EQ (image.getPixelAt (20, 20).getARGB(), 0xffffffffu);
    EXPECT_EQ (image.getPixelAt (cx, h - 18).getARGB(), 0xffffffffu);
    EXPECT_EQ (image.getPixelAt (2, 2).getAlpha(), 0);
    // Side 0 puts the pointer on top, so (cx, 8) lies inside it while (cx + 40, 6) and the other
    // margins stay clear.
    EXPECT_EQ (image.getPixelAt (cx, 8).getARGB(), 0xffffffffu);
    EXPECT_EQ (image.getPixelAt (cx + 40, 6).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (cx, h - 4).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (4, h / 2).getAlpha(), 0);

    // A soft shadow to the lower right of the body.
    const auto shadow = image.getPixelAt (w - 13, h / 2);
    // Thirteen pixels in from the right lies inside the 14-pixel margin, where only the shadow
    // draws: present but under half opacity.
    EXPECT_GT (shadow.getAlpha(), 0);
    EXPECT_LT (shadow.getAlpha(), 0x80);

    // Black bold title ink within its line; black description ink below it.
    const auto [titleDarkest, titleInk] = darkestAndInkHeight (image, HelpTipGeometry::titleBounds (w, 1.0f));
    // The title must reach near-black with at least 9 rows of ink, all within its 20-pixel line.
    EXPECT_LT (titleDarkest, 0.15f);
    EXPECT_GE (titleInk, 9);
    EXPECT_LE (titleInk, 20);

    const auto box = tip.getDescriptionBox().getBounds();
    EXPECT_LT (darkestAndInkHeight (image, box).first, 0.25f);
    // More than 40 rows of ink means the long text wrapped over several lines.
    EXPECT_GT (darkestAndInkHeight (image, box).second, 40) << "several lines of text";
}

TEST_F (HelpTipTest, PointerSitsOnTheSideFacingTheAreaAndFollowsTheShift)
{
    struct Case
    {
        const char* name;
        juce::Rectangle<int> area;
        int side;
        bool top, bottom, left, right;
    };

    const Case cases[] = {
        { "below the area: pointer on top", { 300, 300, 60, 30 }, 0, true, false, false, false },
        { "above the area: pointer at the bottom", { 300, 300, 60, 30 }, 2, false, true, false, false },
        { "right of the area: pointer on the left", { 300, 300, 60, 30 }, 3, false, false, true, false },
        { "left of the area: pointer on the right", { 500, 300, 60, 30 }, 1, false, false, false, true },
        { "inside a large area: no pointer", { 0, 0, 800, 600 }, 4, false, false, false, false },
    };

    for (const auto& c : cases)
    {
        show (c.area, c.side, "Dry/Wet control");
        const auto image = render();
        const int w = image.getWidth(), h = image.getHeight();
        // Only pixels above alpha 0xc0 count, so the faint shadow in the margins never reads as a
        // pointer.
        const auto isInk = [&] (int x, int y) { return image.getPixelAt (x, y).getAlpha() > 0xc0; };

        EXPECT_EQ (isInk (w / 2, 6), c.top) << c.name;
        EXPECT_EQ (isInk (w / 2, h - 6), c.bottom) << c.name;
        EXPECT_EQ (isInk (6, h / 2), c.left) << c.name;
        EXPECT_EQ (isInk (w - 6, h / 2), c.right) << c.name;
    }

    // Slid left along the display's right edge: the pointer moves right by as much.
    environment.displays = { { 0, 0, 1024, 768 } };
    // The body starts at 880 - 150 = 730, and on screen its right edge is 1130, 106 past 1024, so
    // it slides left.
    show ({ 860, 300, 40, 30 }, 0, "Dry/Wet control");
    const auto shift = tip.getPointerShift().x;
    ASSERT_LT (shift, -20);
    const auto image = render();
    // The pointer moved right by as much as the body slid left, leaving the old centre spot clear.
    EXPECT_EQ (image.getPixelAt (image.getWidth() / 2 - shift, 6).getARGB(), 0xffffffffu);
    EXPECT_EQ (image.getPixelAt (image.getWidth() / 2, 6).getAlpha(), 0);
}

TEST_F (HelpTipTest, AnInvisibleTipDrawsNothing)
{
    show ({ 300, 300, 60, 30 }, 0, longText);
    // Placement and text stay; switching back paints again without placing the tip anew.
    tip.setInvisible (true);
    const auto image = render();

    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            ASSERT_EQ (image.getPixelAt (x, y).getAlpha(), 0) << x << ", " << y;

    tip.setInvisible (false);
    EXPECT_EQ (render().getPixelAt (20, 20).getARGB(), 0xffffffffu);
}

TEST_F (HelpTipTest, IgnoresTheMouse)
{
    bool self = true, children = true;
    // Both flags start true so that reading false shows the tip really turned them off.
    tip.getInterceptsMouseClicks (self, children);
    EXPECT_FALSE (self);
    EXPECT_FALSE (children);
    EXPECT_FALSE (tip.isOpaque());
    EXPECT_TRUE (tip.getDescriptionBox().isMultiLine());
    EXPECT_TRUE (tip.getDescriptionBox().isVisible());
}
