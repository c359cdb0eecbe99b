/*
 * Renders two small controls onto black images at every scale in uiScales and checks pixels. The
 * resize handle must paint the same whatever its hover and press flags, with a faint grip only
 * below its anti-diagonal. The menu marker must fill its corners with its badge colour and carry a
 * light mark that is centred, taller than half the badge and narrower than half.
 */
#include "tests/widgets/WidgetTestSupport.h"
#include "widgets/base/Scalable.h"
#include "widgets/controls/MenuMarker.h"
#include "widgets/controls/ResizeHandle.h"

#include <gtest/gtest.h>

using namespace WidgetTest;

TEST (ResizeHandle, FaintCornerTriangleThatIgnoresTheMouse)
{
    for (float s : uiScales)
    {
        const int size = roundScaled (20, s);
        ResizeHandle handle;
        handle.setSize (size, size);

        auto draw = [&] (bool over, bool down)
        {
            auto image = makeImage (size, size, juce::Colours::black);
            juce::Graphics g (image);
            handle.paintButton (g, over, down);
            return image;
        };

        const auto plain = draw (false, false);
        // Zero tolerance: any differing pixel between the plain render and a hovered or pressed
        // one fails.
        EXPECT_EQ (countDifferences (plain, draw (true, false), 0), 0) << s;
        EXPECT_EQ (countDifferences (plain, draw (true, true), 0), 0) << s;

        // The grip colour is expected as the handle's translucent colour composited over the black
        // backdrop.
        const auto grip = over (juce::Colours::black, juce::Colour (0x2bffffff));
        EXPECT_LE (channelDistance (plain.getPixelAt (size - 2, size - 2), grip), 1) << s;
        // Both of these near-corner probes have x + y below size - 1, so they lie above the
        // anti-diagonal.
        EXPECT_LE (channelDistance (plain.getPixelAt (size - 6, 2), juce::Colours::black), 1) << "above the diagonal, at " << s;
        EXPECT_LE (channelDistance (plain.getPixelAt (2, size - 6), juce::Colours::black), 1) << s;
        // x + y is size + 6 here, so this probe is inside the triangle.
        EXPECT_LE (channelDistance (plain.getPixelAt (size / 2 + 3, size / 2 + 3), grip), 1) << s;
    }
}

TEST (MenuMarker, BlueBadgeWithACentredWhiteMark)
{
    for (float s : uiScales)
    {
        const int size = roundScaled (20, s);
        MenuMarker marker;
        marker.setSize (size, size);
        const auto image = render (marker, juce::Colours::black);

        EXPECT_LE (channelDistance (image.getPixelAt (1, 1), juce::Colour (0xff0084f2)), 1) << s;
        EXPECT_LE (channelDistance (image.getPixelAt (size - 2, size - 2), juce::Colour (0xff0084f2)), 1) << s;

        const auto ink = inkBounds (image, isLight);
        // The ASSERT stops this scale before an empty optional is dereferenced.
        ASSERT_TRUE (ink.has_value()) << s;
        EXPECT_NEAR (ink->toFloat().getCentreX(), size / 2.0f, 1.5f) << s;
        EXPECT_NEAR (ink->toFloat().getCentreY(), size / 2.0f, 2.0f) << s;
        EXPECT_GT (ink->getHeight(), size / 2) << "the glyph is as tall as the badge, at " << s;
        EXPECT_LT (ink->getWidth(), size / 2) << s;
    }
}
