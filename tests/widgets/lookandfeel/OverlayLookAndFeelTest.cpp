/*
 * Renders LookAndFeelOverlay on real JUCE components at each UI scale from the shared support
 * header and checks pixels, ink bounds and computed sizes. ScaledToggle bundles a look-and-feel
 * with a tick-box button, so tests get a scaled, attached toggle and a detach when it goes out of
 * scope. Several tests draw a component over a known background and then look for where dark or
 * light pixels fall. The popup-menu and slider text box tests call the size methods directly and
 * read the numbers back.
 */
#include "tests/widgets/OverlayRenderSupport.h"
#include "widgets/style/FontCache.h"

using namespace looks;

using namespace OverlayTest;

namespace
{
// Owns both the look-and-feel and the button; look is declared first, so the button is destroyed
// before it, and the destructor detaches the look before either goes.
struct ScaledToggle
{
    explicit ScaledToggle (float scale, bool ticked)
    {
        // Scale is set before attaching and sizing so the button is 120 by 24 scaled, e.g. 150 by
        // 30 at 1.25.
        look.scale = scale;
        button.setLookAndFeel (&look);
        button.setToggleState (ticked, juce::dontSendNotification);
        button.setSize ((int) (120 * scale), (int) (24 * scale));
    }

    ~ScaledToggle() { button.setLookAndFeel (nullptr); }

    LookAndFeelOverlay look;
    juce::ToggleButton button { "Tick" };
};
} // namespace

class OverlayLookAndFeel : public DefaultOverlayLookAndFeel {};

// The round tick box sits at (0, 2 + s) and is 17 s wide; a tick is a black
// dot in its middle, and the face otherwise shows the highlighted gradient.
TEST_F (OverlayLookAndFeel, TickBoxTickedAndUnticked)
{
    for (float s : uiScales)
    {
        for (bool ticked : { false, true })
        {
            ScaledToggle toggle (s, ticked);
            const auto image = renderComponent (toggle.button, midGrey);
            // Centre of the 17 s box: at s = 1.25, cx = (int) 10.625 = 10 and cy = (int) (2 + 1.25
            // + 10.625) = 13; the 3 by 3 square around it absorbs the truncation.
            const int cx = (int) (8.5f * s);
            const int cy = (int) (2.0f + s + 8.5f * s);
            const auto centre = juce::Rectangle<int> (cx - 1, cy - 1, 3, 3);

            // A tick leaves no centre pixel brighter than 40; without one the centre must be near
            // 0xececec.
            if (ticked)
                EXPECT_LE (brightestLevel (image, centre), 40) << "scale " << s;
            else
                EXPECT_TRUE (pixelNear (image, cx, cy, juce::Colour (0xffececec), 6)) << "scale " << s;

            // The box's rim is white, its shadow darkens what lies below it.
            EXPECT_GE (brightestLevel (image, { 0, cy - 2, (int) (3 * s), 4 }), 240) << "scale " << s;
        }
    }
}

// The label starts after the box and a gap: 22 pixels at scale 1, 27 at 1.25.
TEST_F (OverlayLookAndFeel, ToggleTextStartsAfterTheBox)
{
    const struct { float scale; int textX; } cases[] { { 1.0f, 22 }, { 1.25f, 27 }, { 1.5f, 33 } };

    for (const auto& c : cases)
    {
        ScaledToggle toggle (c.scale, false);
        const auto image = renderComponent (toggle.button, midGrey);
        // Trimming 19 s from the left skips the box so only the label's ink is found; its start
        // may lie up to 3 pixels past the expected x.
        const auto ink = inkBounds (image, image.getBounds().withTrimmedLeft ((int) (19 * c.scale)), darkerThan (60));

        ASSERT_FALSE (ink.isEmpty()) << "scale " << c.scale;
        EXPECT_GE (ink.getX(), c.textX) << "scale " << c.scale;
        EXPECT_LE (ink.getX(), c.textX + 3) << "scale " << c.scale;
    }
}

// A disabled button keeps its whole raised box but at half opacity: over
// black, its face is half as bright as the enabled one.
TEST_F (OverlayLookAndFeel, DisabledRaisedBoxIsDrawnAtHalfOpacity)
{
    for (float s : uiScales)
    {
        LookAndFeelOverlay look;
        look.scale = s;
        juce::TextButton enabled, disabled;
        disabled.setEnabled (false);

        // Red channel at the middle of an 80 by 28 button, enabled first and disabled second; this
        // size does not follow the scale.
        int face[2] {};
        int index = 0;

        for (auto* button : { &enabled, &disabled })
        {
            button->setLookAndFeel (&look);
            button->setSize (80, 28);
            // On black, half opacity halves the face brightness: enabled near 0xe3, disabled near
            // 0x71.
            const auto image = renderComponent (*button, juce::Colours::black);
            face[index++] = image.getPixelAt (40, 14).getRed();
            button->setLookAndFeel (nullptr);
        }

        EXPECT_NEAR (face[0], 0xe3, 6) << "scale " << s;
        EXPECT_NEAR (face[1], face[0] / 2, 4) << "scale " << s;
    }
}

// Pressing a button lowers its text by one pixel.
TEST_F (OverlayLookAndFeel, PressedButtonTextSinksOnePixel)
{
    for (float s : uiScales)
    {
        LookAndFeelOverlay look;
        look.scale = s;
        juce::TextButton button ("Save");
        button.setLookAndFeel (&look);
        button.setSize ((int) (80 * s), (int) (28 * s));

        const auto up = renderComponent (button, midGrey);
        // setState forces the pressed look without a mouse event; the ink must move down exactly
        // one pixel and not sideways.
        button.setState (juce::Button::buttonDown);
        const auto down = renderComponent (button, midGrey);
        button.setLookAndFeel (nullptr);

        const auto upInk = inkBounds (up, up.getBounds(), darkerThan (80));
        const auto downInk = inkBounds (down, down.getBounds(), darkerThan (80));
        ASSERT_FALSE (upInk.isEmpty());
        EXPECT_EQ (downInk.getY(), upInk.getY() + 1) << "scale " << s;
        EXPECT_EQ (downInk.getX(), upInk.getX()) << "scale " << s;
    }
}

// The tooltip's bounds always start at the origin of the parent area and
// carry no margin; the box is white with a light frame.
TEST_F (OverlayLookAndFeel, TooltipSitsAtTheOriginInAWhiteFramedBox)
{
    for (float s : uiScales)
    {
        LookAndFeelOverlay look;
        look.scale = s;
        const juce::String text ("Drag to change the crossover");
        // The tip position and parent area play no part: the same text gives the same bounds for
        // (400, 300) in an 800-wide area as for (5, 7) with an empty area.
        const auto bounds = look.getTooltipBounds (text, { 400, 300 }, { 100, 100, 800, 600 });

        EXPECT_EQ (bounds.getPosition(), juce::Point<int>()) << "scale " << s;
        EXPECT_EQ (bounds, look.getTooltipBounds (text, { 5, 7 }, {})) << "scale " << s;

        // The width tracks the regular font at 14 s within 2 pixels, so no horizontal margin is
        // added around the text.
        const float textWidth = FontCache::getRegularFont (14.0f * s).getStringWidthFloat (text);
        EXPECT_NEAR (bounds.getWidth(), textWidth, 2.0f) << "scale " << s;

        // The red background shows up anything left undrawn: the left edge at mid-height must be
        // the light frame, (1, 1) white, and the inside must hold dark text.
        const auto image = renderWith (bounds.getWidth(), bounds.getHeight(), juce::Colours::red,
                                       [&] (juce::Graphics& g)
                                       { look.drawTooltip (g, text, bounds.getWidth(), bounds.getHeight()); });
        EXPECT_TRUE (pixelNear (image, 0, bounds.getHeight() / 2, juce::Colour (0xffb3b3b3), 3)) << "scale " << s;
        EXPECT_TRUE (pixelNear (image, 1, 1, juce::Colours::white, 2)) << "scale " << s;
        EXPECT_LE (darkestLevel (image, image.getBounds().reduced (1)), 40) << "scale " << s;
    }
}

// Long tooltips wrap at 300 pixels (scaled).
TEST_F (OverlayLookAndFeel, LongTooltipWraps)
{
    const juce::String text ("This tooltip explains at some length what the control under the mouse does "
                             "and why one would want to change it at all");

    for (float s : uiScales)
    {
        LookAndFeelOverlay look;
        look.scale = s;
        // Wrapping keeps the width within 300 pixels scaled and needs at least two 14 s lines,
        // e.g. 42 pixels at 1.5.
        const auto bounds = look.getTooltipBounds (text, {}, {});
        EXPECT_LE (bounds.getWidth(), scaledPixels (300, s)) << "scale " << s;
        EXPECT_GE (bounds.getHeight(), (int) (2 * 14 * s)) << "scale " << s;
    }
}

TEST_F (OverlayLookAndFeel, IdealPopupMenuItemSizes)
{
    // With standard height 0, items take a scaled default (18, 23, 27) and separators are 10 high
    // at any scale; a non-zero standard height becomes the item height and separators take half of
    // it, 30 giving 15 and 16 giving 8. Separator width is 50 s in every row.
    const struct
    {
        float scale;
        int standardHeight;
        int itemHeight;
        int separatorWidth;
        int separatorHeight;
    } cases[] {
        { 1.0f, 0, 18, 50, 10 },  { 1.25f, 0, 23, 63, 10 }, { 1.5f, 0, 27, 75, 10 },
        { 1.0f, 30, 30, 50, 15 }, { 1.5f, 16, 16, 75, 8 },
    };

    for (const auto& c : cases)
    {
        LookAndFeelOverlay look;
        look.scale = c.scale;
        int width = 0, height = 0;

        look.getIdealPopupMenuItemSize ({}, false, c.standardHeight, width, height);
        EXPECT_EQ (height, c.itemHeight) << "scale " << c.scale << " standard " << c.standardHeight;
        // An empty item is twice as wide as it is high; any text makes it wider.
        EXPECT_EQ (width, 2 * c.itemHeight);

        look.getIdealPopupMenuItemSize ("Rename", false, c.standardHeight, width, height);
        EXPECT_GT (width, 2 * c.itemHeight);

        look.getIdealPopupMenuItemSize ({}, true, c.standardHeight, width, height);
        EXPECT_EQ (width, c.separatorWidth) << "scale " << c.scale;
        EXPECT_EQ (height, c.separatorHeight) << "scale " << c.scale;
    }
}

// A label that shows text carries a black frame, even with no text; the
// text is half transparent while the label is disabled.
TEST_F (OverlayLookAndFeel, LabelFrameAndDisabledText)
{
    // A darkestText of -1 marks the empty label, where nothing darker than white may appear inside
    // the frame.
    const struct { const char* text; bool enabled; int darkestText; } cases[] {
        { "Level", true, 0 }, { "Level", false, 0x80 }, { "", true, -1 },
    };

    for (const auto& c : cases)
    {
        LookAndFeelOverlay look;
        juce::Label label ({}, c.text);
        label.setLookAndFeel (&look);
        label.setEnabled (c.enabled);
        label.setSize (80, 24);
        const auto image = renderComponent (label, juce::Colours::white);
        label.setLookAndFeel (nullptr);

        // The left edge at mid-height and the bottom edge at mid-width must be black in every
        // case, with text or without.
        EXPECT_TRUE (pixelNear (image, 0, 12, juce::Colours::black, 2)) << c.text << " " << c.enabled;
        EXPECT_TRUE (pixelNear (image, 40, 23, juce::Colours::black, 2)) << c.text << " " << c.enabled;

        // Reducing by 2 leaves the frame out, so only the text's ink is measured.
        if (c.darkestText >= 0)
            EXPECT_NEAR (darkestLevel (image, image.getBounds().reduced (2)), c.darkestText, 12) << c.enabled;
        else
            EXPECT_EQ (darkestLevel (image, image.getBounds().reduced (2)), 255);
    }
}

// The slider text box keeps its fixed size and plain font at every scale; a
// bar slider's box has no background of its own.
TEST_F (OverlayLookAndFeel, SliderTextBoxIsFiftyByTwentyAtEveryScale)
{
    for (float s : uiScales)
    {
        for (auto style : { juce::Slider::LinearBar, juce::Slider::RotaryHorizontalVerticalDrag })
        {
            LookAndFeelOverlay look;
            look.scale = s;
            juce::Slider slider (style, juce::Slider::TextBoxBelow);
            // The box colour shows which style copies it: the bar's label is fully transparent and
            // its editor about 179 alpha, 0.7 of 255, while the rotary's are opaque 0xff123456 and
            // 255.
            slider.setColour (juce::Slider::textBoxBackgroundColourId, juce::Colour (0xff123456));
            std::unique_ptr<juce::Label> box (look.createSliderTextBox (slider));

            // Size and font stay at 50 by 20 and 14 even at 1.5, unlike LookAndFeelCustom, whose
            // box scales.
            EXPECT_EQ (box->getWidth(), 50);
            EXPECT_EQ (box->getHeight(), 20);
            EXPECT_FLOAT_EQ (box->getFont().getHeight(), 14.0f);
            EXPECT_EQ (box->getJustificationType(), juce::Justification::centred);

            const bool bar = style == juce::Slider::LinearBar;
            EXPECT_EQ (box->findColour (juce::Label::backgroundColourId).getARGB(), bar ? 0x00000000u : 0xff123456u);
            EXPECT_NEAR (box->findColour (juce::TextEditor::backgroundColourId).getAlpha(), bar ? 179 : 255, 1);
        }
    }
}
