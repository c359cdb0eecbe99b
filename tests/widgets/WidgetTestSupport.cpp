/*
 * Image and event helpers for the widget tests. Components are painted onto background-filled ARGB
 * images and pixels are compared by their largest channel difference. The box of pixels that a
 * predicate picks out can also be measured. mouseEvent builds a synthetic event for calling
 * handlers directly, and ScopedDefaultLookAndFeel sets the process default look-and-feel and
 * clears it again.
 */
#include "tests/widgets/WidgetTestSupport.h"

#include <algorithm>
#include <cstdlib>

namespace WidgetTest
{
juce::Image makeImage (int width, int height, juce::Colour fill)
{
    juce::Image image (juce::Image::ARGB, width, height, true);
    juce::Graphics g (image);
    g.fillAll (fill);
    return image;
}

juce::Image render (juce::Component& component, juce::Colour fill)
{
    auto image = makeImage (component.getWidth(), component.getHeight(), fill);
    juce::Graphics g (image);
    component.paintEntireComponent (g, true);
    return image;
}

int channelDistance (juce::Colour a, juce::Colour b)
{
    // E.g. ARGB (255, 10, 20, 30) against (255, 12, 20, 25) differs by 0, 2, 0 and 5, so the
    // distance is 5.
    return std::max ({ std::abs ((int) a.getAlpha() - (int) b.getAlpha()),
                       std::abs ((int) a.getRed() - (int) b.getRed()),
                       std::abs ((int) a.getGreen() - (int) b.getGreen()),
                       std::abs ((int) a.getBlue() - (int) b.getBlue()) });
}

juce::Colour over (juce::Colour dst, juce::Colour src)
{
    return dst.overlaidWith (src);
}

std::optional<juce::Rectangle<int>> inkBounds (const juce::Image& image, const std::function<bool (juce::Colour)>& isInk,
                                               juce::Rectangle<int> within)
{
    // An empty rectangle, the default, means the whole image.
    if (within.isEmpty())
        within = image.getBounds();

    within = within.getIntersection (image.getBounds());
    std::optional<juce::Rectangle<int>> bounds;

    for (int y = within.getY(); y < within.getBottom(); ++y)
        for (int x = within.getX(); x < within.getRight(); ++x)
            if (isInk (image.getPixelAt (x, y)))
                bounds = bounds ? bounds->getUnion ({ x, y, 1, 1 }) : juce::Rectangle<int> (x, y, 1, 1);

    return bounds;
}

bool isLight (juce::Colour c)
{
    // Every channel must pass, so a mid grey at 128 in each channel is not light, and nor is any
    // colour with alpha of 128 or less.
    return c.getAlpha() > 128 && c.getRed() > 150 && c.getGreen() > 150 && c.getBlue() > 150;
}

int countDifferences (const juce::Image& a, const juce::Image& b, int tolerance)
{
    // Images of different sizes count as one more than the pixel count of a, a number no same-size
    // comparison with a can reach.
    if (a.getBounds() != b.getBounds())
        return a.getWidth() * a.getHeight() + 1;

    int count = 0;

    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (channelDistance (a.getPixelAt (x, y), b.getPixelAt (x, y)) > tolerance)
                ++count;

    return count;
}

juce::MouseEvent mouseEvent (juce::Component& component, juce::Point<float> position, juce::ModifierKeys mods,
                             juce::Point<float> downPosition, bool dragged)
{
    using Source = juce::MouseInputSource;
    const auto now = juce::Time::getCurrentTime();
    // One instant serves as both event time and down time, with a click count of one, and the
    // component is both the event and the originating component.
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position, mods,
                             Source::defaultPressure, Source::defaultOrientation, Source::defaultRotation,
                             Source::defaultTiltX, Source::defaultTiltY, &component, &component, now,
                             downPosition, now, 1, dragged);
}

ScopedDefaultLookAndFeel::ScopedDefaultLookAndFeel (juce::LookAndFeel& lookAndFeel)
{
    juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel);
}

ScopedDefaultLookAndFeel::~ScopedDefaultLookAndFeel()
{
    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
}
} // namespace WidgetTest
