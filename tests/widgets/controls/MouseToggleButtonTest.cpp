/*
 * Renders MouseToggleButton into images over a mid-grey background and checks where its ink lands:
 * a word on each side and a near-black icon in the middle. render sets the toggle state without
 * notification and calls paintButton directly, so hover and press flags can be passed without any
 * mouse. Measurements come from inkBounds with colour predicates: darkerThan for the words,
 * lighterThan for their white copy and isIcon for the icon.
 */
#include "tests/widgets/OverlayRenderSupport.h"
#include "widgets/controls/MouseToggleButton.h"

using namespace OverlayTest;

namespace
{
juce::Image render (MouseToggleButton& button, bool on, bool over = false, bool down = false)
{
    button.setToggleState (on, juce::dontSendNotification);
    return renderWith (button.getWidth(), button.getHeight(), midGrey,
                       [&] (juce::Graphics& g) { button.paintButton (g, over, down); });
}

bool isIcon (juce::Colour c)
{
    // Matches the icon's fill, a grey whose red is within 6 of 0x20 and whose green equals its
    // red. It is only searched within the 70..130 middle strip.
    return std::abs (c.getRed() - 0x20) <= 6 && c.getRed() == c.getGreen();
}
} // namespace

// Empty fixture, so each TEST_F runs with DefaultOverlayLookAndFeel as its fixture.
class MouseToggle : public DefaultOverlayLookAndFeel {};

// A 200 x 40 button: the left word ends at x = 60 and the right word starts
// at x = 140, both in the upper third (black on baseline 13, a white copy one
// pixel higher); the icon is 40 pixels high, about 21 wide, centred at 100.
TEST_F (MouseToggle, IconAndWordAreas)
{
    MouseToggleButton button;
    button.setSize (200, 40);

    for (bool on : { false, true })
    {
        const auto image = render (button, on);
        const auto leftWord = inkBounds (image, { 0, 0, 80, 40 }, darkerThan (0x70));
        const auto rightWord = inkBounds (image, { 120, 0, 80, 40 }, darkerThan (0x70));
        const auto icon = inkBounds (image, { 70, 0, 60, 40 }, isIcon);

        EXPECT_NEAR (leftWord.getRight(), 60, 2) << "on " << on;
        EXPECT_NEAR (rightWord.getX(), 140, 2) << "on " << on;

        for (const auto& word : { leftWord, rightWord })
        {
            EXPECT_GE (word.getY(), 5) << "on " << on;
            EXPECT_LE (word.getY(), 10) << "on " << on;
            EXPECT_LE (word.getBottom(), 16) << "on " << on;
        }

        const auto whiteAbove = inkBounds (image, { 0, 0, 80, 40 }, lighterThan (0xc0));
        // The white copy starts one or two pixels above the black word and ends above its bottom,
        // so it is shifted upward rather than framing the word.
        EXPECT_LE (whiteAbove.getY(), leftWord.getY() - 1) << "on " << on;
        EXPECT_GE (whiteAbove.getY(), leftWord.getY() - 2) << "on " << on;
        EXPECT_LT (whiteAbove.getBottom(), leftWord.getBottom()) << "on " << on;

        // An icon 40 high by about 21 wide has a ratio near 0.53, in line with the 0.54 outline
        // proportion checked below.
        EXPECT_NEAR (icon.getHeight(), 40, 1) << "on " << on;
        EXPECT_NEAR (icon.getWidth(), 21, 2) << "on " << on;
        EXPECT_NEAR (icon.getCentreX(), 100, 1) << "on " << on;
    }
}

// Toggling swaps the two words ("Continuous" is the wider one) and leaves
// the icon alone; hover and press change nothing.
TEST_F (MouseToggle, TogglingSwapsTheWords)
{
    MouseToggleButton button;
    button.setSize (200, 40);

    const auto off = render (button, false);
    const auto on = render (button, true);
    const auto width = [] (const juce::Image& image, juce::Rectangle<int> area)
    { return inkBounds (image, area, darkerThan (0x70)).getWidth(); };

    // When on, the left word widens and the right narrows, and the on-state left width matches the
    // off-state right width within a pixel: the same word has changed sides.
    EXPECT_GT (width (on, { 0, 0, 80, 40 }), width (off, { 0, 0, 80, 40 }));
    EXPECT_LT (width (on, { 120, 0, 80, 40 }), width (off, { 120, 0, 80, 40 }));
    EXPECT_NEAR (width (on, { 0, 0, 80, 40 }), width (off, { 120, 0, 80, 40 }), 1);
    EXPECT_EQ (inkBounds (on, { 70, 0, 60, 40 }, isIcon), inkBounds (off, { 70, 0, 60, 40 }, isIcon));

    // Hover, and hover with press, must give an image identical pixel for pixel to the plain on
    // state. The loops stop at the first difference.
    for (const auto& [over, down] : { std::pair { true, false }, std::pair { true, true } })
    {
        const auto pressed = render (button, true, over, down);
        bool same = true;

        for (int y = 0; y < 40 && same; ++y)
            for (int x = 0; x < 200 && same; ++x)
                same = pressed.getPixelAt (x, y) == on.getPixelAt (x, y);

        EXPECT_TRUE (same) << "over " << over << " down " << down;
    }
}

TEST_F (MouseToggle, IconOutlineProportions)
{
    MouseToggleButton button;
    const auto bounds = button.getIconPath().getBounds();

    // The outline fills with non-zero winding. The button text and name are empty, so the words in
    // the renders come from paintButton itself.
    EXPECT_TRUE (button.getIconPath().isUsingNonZeroWinding());
    EXPECT_NEAR (bounds.getWidth() / bounds.getHeight(), 0.54f, 0.03f);
    EXPECT_TRUE (button.getButtonText().isEmpty());
    EXPECT_TRUE (button.getName().isEmpty());
}
