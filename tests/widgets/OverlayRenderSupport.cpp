/*
 * Offscreen drawing probes for the overlay tests. A drawing or a whole component is painted onto a
 * background-filled ARGB image. Single pixels are then compared within a tolerance, or regions are
 * measured by their brightest channel. The level functions and the darkerThan/lighterThan
 * predicates share maxChannel, so a threshold read with darkestLevel or brightestLevel compares
 * like with like when it is passed to inkBounds.
 */
#include "tests/widgets/OverlayRenderSupport.h"

namespace OverlayTest
{
namespace
{
// Brightness is the largest of red, green and blue; alpha is ignored, so a transparent pixel
// counts by its colour alone.
int maxChannel (juce::Colour c)
{
    return juce::jmax ((int) c.getRed(), (int) c.getGreen(), (int) c.getBlue());
}
} // namespace

juce::Image renderWith (int width, int height, juce::Colour background,
                        const std::function<void (juce::Graphics&)>& paint)
{
    juce::Image image (juce::Image::ARGB, width, height, true);
    juce::Graphics g (image);
    g.fillAll (background);
    paint (g);
    return image;
}

juce::Image renderComponent (juce::Component& component, juce::Colour background)
{
    return renderWith (component.getWidth(), component.getHeight(), background,
                       [&component] (juce::Graphics& g) { component.paintEntireComponent (g, true); });
}

::testing::AssertionResult pixelNear (const juce::Image& image, int x, int y, juce::Colour expected, int tolerance)
{
    const auto actual = image.getPixelAt (x, y);
    const int differences[] { actual.getAlpha() - expected.getAlpha(), actual.getRed() - expected.getRed(),
                              actual.getGreen() - expected.getGreen(), actual.getBlue() - expected.getBlue() };

    // Any one channel, alpha included, off by more than the tolerance fails: with tolerance 2, a
    // channel at 0x82 against an expected 0x80 passes, and one at 0x83 fails.
    for (int difference : differences)
        if (std::abs (difference) > tolerance)
            return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is "
                                                 << actual.toDisplayString (true) << ", expected "
                                                 << expected.toDisplayString (true) << " +- " << tolerance;

    return ::testing::AssertionSuccess();
}

juce::Rectangle<int> inkBounds (const juce::Image& image, juce::Rectangle<int> region,
                                const std::function<bool (juce::Colour)>& isInk)
{
    juce::Rectangle<int> bounds;
    bool any = false;
    // Clipping to the image first means an out-of-range region scans nothing and the returned box
    // stays empty.
    region = region.getIntersection (image.getBounds());

    for (int y = region.getY(); y < region.getBottom(); ++y)
    {
        for (int x = region.getX(); x < region.getRight(); ++x)
        {
            if (! isInk (image.getPixelAt (x, y)))
                continue;

            const juce::Rectangle<int> pixel (x, y, 1, 1);
            bounds = any ? bounds.getUnion (pixel) : pixel;
            any = true;
        }
    }

    return bounds;
}

int darkestLevel (const juce::Image& image, juce::Rectangle<int> region)
{
    // Starting at 255 here, and at 0 in brightestLevel, means a region that clips to nothing
    // reports the extreme level.
    int level = 255;
    region = region.getIntersection (image.getBounds());

    for (int y = region.getY(); y < region.getBottom(); ++y)
        for (int x = region.getX(); x < region.getRight(); ++x)
            level = juce::jmin (level, maxChannel (image.getPixelAt (x, y)));

    return level;
}

int brightestLevel (const juce::Image& image, juce::Rectangle<int> region)
{
    int level = 0;
    region = region.getIntersection (image.getBounds());

    for (int y = region.getY(); y < region.getBottom(); ++y)
        for (int x = region.getX(); x < region.getRight(); ++x)
            level = juce::jmax (level, maxChannel (image.getPixelAt (x, y)));

    return level;
}

std::function<bool (juce::Colour)> darkerThan (int level)
{
    // The comparison is strict: darkerThan (128) takes a pixel whose brightest channel is 127 but
    // not one at 128.
    return [level] (juce::Colour c) { return maxChannel (c) < level; };
}

std::function<bool (juce::Colour)> lighterThan (int level)
{
    return [level] (juce::Colour c) { return maxChannel (c) > level; };
}
} // namespace OverlayTest
