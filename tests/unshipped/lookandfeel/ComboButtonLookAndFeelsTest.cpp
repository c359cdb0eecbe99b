#include "tests/widgets/WidgetTestSupport.h"
#include "unshipped/controls/ComboSlider.h"
#include "unshipped/controls/SubMenuComboButton.h"
#include "unshipped/lookandfeel/ComboButtonLookAndFeels.h"
#include "unshipped/style/TraceSwatch.h"

#include <gtest/gtest.h>

using namespace looks;

namespace
{
using WidgetTest::backdrop;
using WidgetTest::channelDistance;
using WidgetTest::over;

// The combo body over the editor's backdrop.
const juce::Colour body = over (backdrop, juce::Colour (0x45000000));

juce::MouseWheelDetails notch (float deltaY)
{
    juce::MouseWheelDetails wheel {};
    wheel.deltaY = deltaY;
    return wheel;
}

// Every pixel of the area within `tolerance` of `colour`.
bool isFlat (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour, int tolerance)
{
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (channelDistance (image.getPixelAt (x, y), colour) > tolerance)
                return false;

    return true;
}
} // namespace

TEST (ComboButtonLookAndFeels, NameButtonDrawsItsTextLeftAndTheArrowRight)
{
    for (float scale : { 1.0f, 1.5f })
    {
        LookAndFeelComboButton look;
        look.scale = scale;
        juce::TextButton button ("Input spectrum");
        button.setLookAndFeel (&look);
        button.setBounds (0, 0, roundScaled (124, scale), roundScaled (26, scale));
        const int w = button.getWidth();
        const int h = button.getHeight();

        const auto image = WidgetTest::render (button);
        const auto text = WidgetTest::inkBounds (image, WidgetTest::isLight);
        ASSERT_TRUE (text.has_value()) << scale;
        EXPECT_NEAR (text->getX(), scaledPixels (4, scale), 2) << scale << ": text starts at the left";
        EXPECT_LT (text->getRight(), w - scaledPixels (16, scale)) << scale;
        EXPECT_NEAR (text->getCentreY(), h / 2, 3) << scale;

        // The arrow: dimmed white in the strip at the right.
        const auto arrow = WidgetTest::inkBounds (image, [] (juce::Colour c) { return c.getBrightness() > 0.3f; },
                                                  { text->getRight() + 1, 0, w - text->getRight() - 1, h });
        ASSERT_TRUE (arrow.has_value()) << scale;
        EXPECT_NEAR (arrow->getX(), w - 12.0f * scale, 2) << scale;
        EXPECT_NEAR (arrow->getRight(), w - 6.0f * scale, 2) << scale;

        // A flat stretch of the body between text and arrow; lighter under the mouse.
        const juce::Point<int> flat (w - scaledPixels (14, scale), 4 * h / 5);
        EXPECT_LE (channelDistance (image.getPixelAt (flat.x, flat.y), body), 2) << scale;
        button.setState (juce::Button::buttonOver);
        const auto hovered = WidgetTest::render (button);
        EXPECT_GT (hovered.getPixelAt (flat.x, flat.y).getBrightness(), image.getPixelAt (flat.x, flat.y).getBrightness() + 0.02f);

        button.setLookAndFeel (nullptr);
    }
}

TEST (ComboButtonLookAndFeels, ColourButtonShowsTheSelectedTraceColourAndFollowsTheWheel)
{
    LookAndFeelColourComboButton look;
    SubMenuComboButton button;
    button.setButtonText ("Colour"); // never drawn: the swatch is the content
    button.setLookAndFeel (&look);
    button.setNumItems (TraceSwatch::numColours);
    button.setBounds (0, 0, 32, 26);
    const juce::Rectangle<int> inner (6, 7, 20, 12); // well inside the swatch

    for (int index : { 0, 5, 9, 11 })
    {
        button.setSelectedIndex (index);
        const auto image = WidgetTest::render (button);
        EXPECT_TRUE (isFlat (image, inner, TraceSwatch::baseColour (index), 2)) << index;
    }

    // A gradient: its first colour at the left, its last at the right.
    button.setSelectedIndex (13);
    auto image = WidgetTest::render (button);
    EXPECT_LE (channelDistance (image.getPixelAt (5, 13), juce::Colour (0xffffff00)), 40);
    EXPECT_LE (channelDistance (image.getPixelAt (26, 13), juce::Colour (0xffff0000)), 40);

    // One notch down: the next colour.
    button.setSelectedIndex (4);
    const auto e = WidgetTest::mouseEvent (button, { 16.0f, 13.0f }, {}, { 16.0f, 13.0f });
    button.mouseWheelMove (e, notch (-1.0f));
    image = WidgetTest::render (button);
    EXPECT_TRUE (isFlat (image, inner, TraceSwatch::baseColour (5), 2));

    button.setLookAndFeel (nullptr);
}

TEST (ComboButtonLookAndFeels, StyleSelectorShowsTheStyleSwatchInsteadOfText)
{
    struct Case
    {
        int itemId;
        juce::uint8 alpha; // of the swatch colour over the body, at the swatch centre
    };

    const Case cases[] = { { 1, 0xff }, { 2, 0x4c }, { 3, 0x99 } };

    for (const auto& c : cases)
    {
        LookAndFeelStyleComboButton look;
        look.swatchColourIndex = 4;
        ComboSlider box;
        box.setLookAndFeel (&look);

        for (const char* item : { "Line", "Light fill", "Fill", "Fade" })
            box.addItem (item, box.getNumItems() + 1);

        box.setBounds (0, 0, 32, 26);
        box.setSelectedId (c.itemId, juce::dontSendNotification);

        const auto image = WidgetTest::render (box);
        const auto expected = over (body, TraceSwatch::baseColour (4).withAlpha (c.alpha));
        EXPECT_LE (channelDistance (image.getPixelAt (16, 13), expected), 3) << c.itemId;

        if (c.itemId != 1)
        {
            EXPECT_TRUE (isFlat (image, { 6, 7, 20, 12 }, expected, 3)) << c.itemId << ": no text over the swatch";
        }

        box.setLookAndFeel (nullptr);
    }
}
