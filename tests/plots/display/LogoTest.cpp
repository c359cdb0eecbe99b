/*
 * Checks the Logo layout computed from height and scale. It then paints a logo and finds its mark
 * and two lines of lettering by colour, to confirm they land where that layout says. Ink does the
 * painting and the pixel searches, each of which takes a region and a colour predicate.
 */
#include "plots/display/Logo.h"
#include "tests/plots/support/Ink.h"

#include <gtest/gtest.h>

TEST (Logo, LayoutHangsFromTheBottom)
{
    struct Case
    {
        float scale;
        int height;
        int centre, maker, product;
        juce::Rectangle<int> mark;
    };

    // Every position is measured from the bottom edge. At scale 1 the product baseline is 18 px
    // above it, the maker baseline 40 px and the mark's top 109 px, so a height of 150 gives 132,
    // 110 and 41, and a height of 90 gives 72, 50 and -19. The centre and the mark's size do not
    // change with height.
    const Case cases[] = {
        { 1.0f, 150, 78, 110, 132, { 38, 41, 80, 49 } },
        { 1.25f, 185, 98, 135, 163, { 48, 49, 100, 61 } },
        { 1.5f, 222, 117, 162, 195, { 57, 58, 120, 74 } },
        // Lower than the mark needs: its box starts above the top and is clipped.
        { 1.0f, 90, 78, 50, 72, { 38, -19, 80, 49 } },
    };

    for (const auto& c : cases)
    {
        const auto layout = Logo::layoutFor (c.height, c.scale);
        EXPECT_EQ (layout.centreX, c.centre) << c.scale;
        EXPECT_EQ (layout.makerBaseline, c.maker) << c.scale;
        EXPECT_EQ (layout.productBaseline, c.product) << c.scale;
        EXPECT_EQ (layout.markBox, c.mark) << c.scale;
    }
}

TEST (Logo, MarkAndLetteringLandInTheirPlaces)
{
    for (float scale : { 1.0f, 1.5f })
    {
        Logo logo;
        logo.setScale (scale);
        // This is the same 150 by 148 scaled size the display gives its logo.
        logo.setSize (scaledPixels (150, scale), scaledPixels (148, scale));
        const auto layout = Logo::layoutFor (logo.getHeight(), scale);
        const auto image = Ink::paint (logo);

        // The mark: light ink filling its box to within a pixel in one direction.
        const auto mark = Ink::bounds (image, layout.markBox.expanded (4), [] (juce::Colour c) { return c.getAlpha() > 128 && c.getBrightness() > 0.8f; });
        // The search reaches 4 px past the box, but the ink found must stay within 1 px of it.
        ASSERT_FALSE (mark.isEmpty()) << scale;
        EXPECT_TRUE (layout.markBox.expanded (1).contains (mark)) << scale;
        EXPECT_TRUE (mark.getWidth() >= layout.markBox.getWidth() - 2 || mark.getHeight() >= layout.markBox.getHeight() - 2) << scale;

        // Product lettering in light grey on its baseline; maker lettering in dark grey on its own.
        const auto light = [] (juce::Colour c) { return c.getAlpha() > 160 && c.getBrightness() > 0.8f; };
        const auto dark = [] (juce::Colour c) { return c.getAlpha() > 160 && c.getBrightness() > 0.35f && c.getBrightness() < 0.5f; };
        const auto product = Ink::bounds (image, { 0, layout.makerBaseline + 1, logo.getWidth(), logo.getHeight() - layout.makerBaseline - 1 }, light);
        // The maker region runs from the mark's bottom to 2 rows past the maker baseline. The
        // product region starts 1 row below that baseline, and each search also filters by its own
        // grey.
        const auto maker = Ink::bounds (image, { 0, layout.markBox.getBottom(), logo.getWidth(), layout.makerBaseline - layout.markBox.getBottom() + 2 }, dark);

        ASSERT_FALSE (product.isEmpty()) << scale;
        ASSERT_FALSE (maker.isEmpty()) << scale;
        const auto productRows = Ink::rows (image, image.getBounds(), light, 6);
        const auto makerRows = Ink::rows (image, { 0, layout.markBox.getBottom(), logo.getWidth(), layout.makerBaseline - layout.markBox.getBottom() + 2 }, dark, 6);
        EXPECT_NEAR (productRows.getEnd(), layout.productBaseline, 2) << scale;
        EXPECT_NEAR (makerRows.getEnd(), layout.makerBaseline, 2) << scale;
        EXPECT_NEAR (product.getCentreX(), layout.centreX, 3) << "centred on A";
        EXPECT_NEAR (maker.getCentreX(), layout.centreX, 3);
        EXPECT_GT (product.getWidth(), maker.getWidth()) << "the product name is the larger lettering";
    }
}
