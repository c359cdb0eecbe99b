#include "tests/widgets/OverlayRenderSupport.h"
#include "widgets/lookandfeel/LookAndFeelOverlayButton.h"

using namespace looks;

using namespace OverlayTest;

namespace
{
template <typename ComponentType>
juce::Image renderWithLook (ComponentType& component, ScalableLookAndFeel& look, float scale, int width, int height)
{
    look.scale = scale;
    component.setLookAndFeel (&look);
    component.setSize (width, height);
    auto image = renderComponent (component, midGrey);
    component.setLookAndFeel (nullptr);
    return image;
}
} // namespace

class OverlayButtons : public DefaultOverlayLookAndFeel {};

// The toggle is text only: black while on or under the mouse, grey otherwise.
TEST_F (OverlayButtons, ToggleTextOnAndOff)
{
    const struct { bool on; bool highlighted; int darkest; } cases[] {
        { true, false, 0 }, { false, false, 0x99 }, { false, true, 0 },
    };

    for (float s : uiScales)
    {
        for (const auto& c : cases)
        {
            LookAndFeelOverlayButton look;
            look.scale = s;
            juce::ToggleButton toggle ("Linear");
            toggle.setToggleState (c.on, juce::dontSendNotification);
            toggle.setSize ((int) (100 * s), (int) (24 * s));

            const auto image = renderWith (toggle.getWidth(), toggle.getHeight(), juce::Colours::white, [&] (juce::Graphics& g)
                                           { look.drawToggleButton (g, toggle, c.highlighted, false); });

            EXPECT_NEAR (darkestLevel (image, image.getBounds()), c.darkest, 12)
                << "scale " << s << " on " << c.on << " highlighted " << c.highlighted;
            // No tick box: the text starts at the left edge.
            EXPECT_LE (inkBounds (image, image.getBounds(), darkerThan (0x70)).getX(), 2);
        }
    }
}

// Push buttons show only their text, with a white copy one pixel lower; the
// drawing does not change when the button is disabled.
TEST_F (OverlayButtons, PushButtonTextIsEmbossedAndIgnoresState)
{
    for (float s : uiScales)
    {
        LookAndFeelOverlayButton look;
        juce::TextButton button ("Cancel");
        const int width = (int) (90 * s);
        const int height = (int) (30 * s);

        const auto enabled = renderWithLook (button, look, s, width, height);
        button.setEnabled (false);
        const auto disabled = renderWithLook (button, look, s, width, height);

        const auto dark = inkBounds (enabled, enabled.getBounds(), darkerThan (0x40));
        const auto light = inkBounds (enabled, enabled.getBounds(), lighterThan (0xd0));
        ASSERT_FALSE (dark.isEmpty());
        EXPECT_EQ (light.getBottom(), dark.getBottom() + 1) << "scale " << s;
        EXPECT_NEAR (light.getX(), dark.getX(), 1) << "scale " << s;

        // No background: the corners keep the colour below.
        EXPECT_TRUE (pixelNear (enabled, 1, 1, midGrey, 0));

        bool same = true;

        for (int y = 0; y < height && same; ++y)
            for (int x = 0; x < width && same; ++x)
                same = enabled.getPixelAt (x, y) == disabled.getPixelAt (x, y);

        EXPECT_TRUE (same) << "scale " << s;
    }
}

// A disabled overlay label draws its text at half alpha; a heading draws at
// full strength in its own dark colour whatever the label's colour.
TEST_F (OverlayButtons, LabelAlphaAndHeading)
{
    const struct { bool heading; bool enabled; int darkest; } cases[] {
        { false, true, 0 }, { false, false, 0x40 }, { true, true, 0x11 }, { true, false, 0x11 },
    };

    for (const auto& c : cases)
    {
        LookAndFeelOverlayButton buttonLook;
        LookAndFeelBigLabel headingLook;
        juce::Label label ({}, "Rename");
        label.setColour (juce::Label::textColourId, juce::Colours::black);
        label.setEnabled (c.enabled);
        auto& look = c.heading ? static_cast<ScalableLookAndFeel&> (headingLook) : buttonLook;
        const auto image = renderWithLook (label, look, 1.0f, 160, 40);

        EXPECT_NEAR (darkestLevel (image, image.getBounds()), c.darkest, 12)
            << (c.heading ? "heading" : "label") << " enabled " << c.enabled;
    }
}

// Headings are larger: 24 s against the label's 16 s.
TEST_F (OverlayButtons, HeadingTextIsLargerThanLabelText)
{
    for (float s : uiScales)
    {
        LookAndFeelOverlayButton buttonLook;
        LookAndFeelBigLabel headingLook;
        juce::Label label ({}, "H");
        const int width = (int) (60 * s);
        const int height = (int) (40 * s);

        const auto small = inkBounds (renderWithLook (label, buttonLook, s, width, height), { 0, 0, width, height },
                                      darkerThan (0x40));
        const auto large = inkBounds (renderWithLook (label, headingLook, s, width, height), { 0, 0, width, height },
                                      darkerThan (0x40));
        EXPECT_NEAR ((float) large.getHeight() / (float) small.getHeight(), 24.0f / 16.0f, 0.2f) << "scale " << s;
    }
}
