#include "tests/widgets/OverlayRenderSupport.h"
#include "widgets/lookandfeel/LookAndFeelToolbar.h"
#include "widgets/style/FontCache.h"
#include "widgets/style/IconFont.h"

using namespace looks;

using namespace OverlayTest;

namespace
{
template <typename ButtonType>
juce::Image renderButton (ButtonType& button, LookAndFeelToolbar& look, float scale, int width, int height,
                          bool down = false, bool over = false)
{
    look.scale = scale;
    button.setLookAndFeel (&look);
    button.setSize (width, height);
    auto image = renderWith (width, height, juce::Colours::black, [&] (juce::Graphics& g) {
        if constexpr (std::is_same_v<ButtonType, juce::TextButton>)
        {
            look.drawButtonBackground (g, button, {}, over, down);
            look.drawButtonText (g, button, over, down);
        }
        else
        {
            look.drawToggleButton (g, button, over, down);
        }
    });
    button.setLookAndFeel (nullptr);
    return image;
}
} // namespace

class ToolbarLook : public DefaultOverlayLookAndFeel {};

// The 80 x 28 key on the 0xff666666 base: the base colour shows along the top
// row, the inner face runs from 64 % down to 36 % of its brightness and the
// outer fill's dark band lies along the bottom row. Pressed, every part is
// 0.7 times as bright; disabled, half as bright.
TEST_F (ToolbarLook, ButtonBodyAndPressedState)
{
    const struct { bool down; bool enabled; int topRow; int faceTop; int bottomRow; } cases[] {
        { false, true, 102, 65, 35 }, { true, true, 71, 46, 24 }, { false, false, 51, 33, 18 },
    };

    for (float s : uiScales)
    {
        for (const auto& c : cases)
        {
            LookAndFeelToolbar look;
            juce::TextButton button;
            button.setEnabled (c.enabled);
            const auto image = renderButton (button, look, s, 80, 28, c.down);

            EXPECT_NEAR (image.getPixelAt (40, 1).getRed(), c.topRow, 4) << "scale " << s << " down " << c.down;
            EXPECT_NEAR (image.getPixelAt (40, 2).getRed(), c.faceTop, 4) << "scale " << s << " down " << c.down;
            EXPECT_NEAR (image.getPixelAt (40, 27).getRed(), c.bottomRow, 4) << "scale " << s << " down " << c.down;
            EXPECT_LT (image.getPixelAt (40, 20).getRed(), image.getPixelAt (40, 4).getRed());
            EXPECT_TRUE (pixelNear (image, 40, 0, juce::Colours::black, 0));
            EXPECT_TRUE (pixelNear (image, 79, 14, juce::Colours::black, 0));
        }
    }
}

// The plain toolbar toggle is drawn pressed while on; the state buttons and
// the icon toggles are not.
TEST_F (ToolbarLook, ToggleStatePressesOnlyThePlainToggle)
{
    LookAndFeelToolbar plain;
    LookAndFeelToolbarAB stateA;
    LookAndFeelToolbarBA stateB;
    LookAndFeelToolbarSymbol symbol;
    const struct { LookAndFeelToolbar* look; int topRow; } cases[] {
        { &plain, 71 }, { &stateA, 102 }, { &stateB, 102 }, { &symbol, 102 },
    };

    for (const auto& c : cases)
    {
        juce::ToggleButton toggle;
        toggle.setToggleState (true, juce::dontSendNotification);
        const auto image = renderButton (toggle, *c.look, 1.0f, 80, 28);
        EXPECT_NEAR (image.getPixelAt (40, 1).getRed(), c.topRow, 4);
    }
}

// AB emphasises the A (full white) over a half-transparent B; BA the other
// way round; disabled, both letters lose half their alpha.
TEST_F (ToolbarLook, StateButtonLetters)
{
    const struct { bool emphasiseA; bool enabled; int strong; int weak; } cases[] {
        { true, true, 255, 150 }, { false, true, 255, 150 }, { true, false, 150, 85 },
    };

    for (float s : uiScales)
    {
        for (const auto& c : cases)
        {
            LookAndFeelToolbarAB ab;
            LookAndFeelToolbarBA ba;
            juce::ToggleButton toggle;
            toggle.setEnabled (c.enabled);
            const int width = (int) (40 * s);
            const int height = (int) (24 * s);
            const auto image = renderButton (toggle, c.emphasiseA ? static_cast<LookAndFeelToolbar&> (ab) : ba, s,
                                             width, height);

            const auto left = brightestLevel (image, { 0, 3, width / 2, height - 6 });
            const auto right = brightestLevel (image, { width / 2, 3, width / 2, height - 6 });
            EXPECT_NEAR (c.emphasiseA ? left : right, c.strong, 14) << "scale " << s;
            EXPECT_NEAR (c.emphasiseA ? right : left, c.weak, 14) << "scale " << s;
        }
    }
}

// An idle icon button shows its glyph faintly, hovering raises it, and
// pressing draws it at full strength T(1.5) lower.
TEST_F (ToolbarLook, SymbolButtonStates)
{
    for (float s : uiScales)
    {
        LookAndFeelToolbarSymbol look;
        juce::TextButton button (iconGlyphText (IconGlyph::question));
        const int size = (int) (28 * s);

        const auto idle = renderButton (button, look, s, size, size);
        const auto over = renderButton (button, look, s, size, size, false, true);
        const auto down = renderButton (button, look, s, size, size, true, false);

        const int idleLevel = brightestLevel (idle, idle.getBounds().reduced (2));
        const int overLevel = brightestLevel (over, over.getBounds().reduced (2));
        const int downLevel = brightestLevel (down, down.getBounds().reduced (2));
        EXPECT_NEAR (idleLevel, 0x90, 20) << "scale " << s;
        EXPECT_NEAR (overLevel, 0xee, 10) << "scale " << s;
        EXPECT_GE (downLevel, 0xf8) << "scale " << s;

        const auto overInk = inkBounds (over, over.getBounds(), lighterThan (0xc0));
        const auto downInk = inkBounds (down, down.getBounds(), lighterThan (0xc0));
        EXPECT_EQ (downInk.getY(), overInk.getY() + (int) (1.5f * s)) << "scale " << s;
    }
}

// The tooltip box lies beside the mouse, T(10.5) right of and below it, and
// T(16.5) x T(8.5) larger than its text; it is not kept inside the parent.
TEST_F (ToolbarLook, TooltipBesideTheMouse)
{
    const struct { float scale; int offset; int extraWidth; int extraHeight; } cases[] {
        { 1.0f, 10, 16, 8 }, { 1.25f, 13, 20, 10 }, { 1.5f, 15, 24, 12 },
    };
    const juce::String text ("Undo");

    for (const auto& c : cases)
    {
        LookAndFeelToolbar look;
        look.scale = c.scale;
        const juce::Rectangle<int> parent (0, 0, 120, 60);
        const auto bounds = look.getTooltipBounds (text, { 100, 50 }, parent);

        EXPECT_EQ (bounds.getPosition(), juce::Point<int> (100 + c.offset, 50 + c.offset)) << "scale " << c.scale;
        EXPECT_FALSE (parent.contains (bounds));

        const float textWidth = FontCache::getRegularFont (13.0f * c.scale).getStringWidthFloat (text);
        EXPECT_NEAR (bounds.getWidth() - c.extraWidth, textWidth, 1.5f) << "scale " << c.scale;
        EXPECT_NEAR (bounds.getHeight() - c.extraHeight, 13.0f * c.scale, 2.0f) << "scale " << c.scale;
    }
}

// Menu rows are 1.5 times the menu font high whatever the standard height.
TEST_F (ToolbarLook, IdealPopupMenuItemSizes)
{
    const struct { float scale; int standardHeight; int itemHeight; int separatorHeight; } cases[] {
        { 1.0f, 0, 21, 10 }, { 1.25f, 0, 26, 10 }, { 1.5f, 0, 32, 10 }, { 1.5f, 20, 32, 10 }, { 1.0f, 24, 21, 12 },
    };

    for (const auto& c : cases)
    {
        LookAndFeelToolbar look;
        look.scale = c.scale;
        int width = 0, height = 0;

        look.getIdealPopupMenuItemSize ({}, false, c.standardHeight, width, height);
        EXPECT_EQ (height, c.itemHeight) << "scale " << c.scale;
        EXPECT_EQ (width, 2 * height);

        look.getIdealPopupMenuItemSize ({}, true, c.standardHeight, width, height);
        EXPECT_EQ (width, 50);
        EXPECT_EQ (height, c.separatorHeight);
    }
}

// The preset selector's body is the toolbar key, and its menu takes the
// box's own menu colour.
TEST_F (ToolbarLook, ComboBoxBodyAndMenuColour)
{
    LookAndFeelToolbar look;
    juce::ComboBox box;
    box.setColour (juce::PopupMenu::backgroundColourId, juce::Colour (0xff203040));
    box.setLookAndFeel (&look);
    box.setSize (80, 28);
    const auto image = renderComponent (box, juce::Colours::black);
    box.setLookAndFeel (nullptr);

    EXPECT_NEAR (image.getPixelAt (40, 1).getRed(), 102, 4);
    EXPECT_EQ (look.findColour (juce::PopupMenu::backgroundColourId).getARGB(), 0xff203040u);
}

// Text editors on the toolbar have JUCE's classic outline: a 1-pixel frame
// and a bevel, drawn only while enabled.
TEST_F (ToolbarLook, TextEditorOutline)
{
    for (bool enabled : { true, false })
    {
        LookAndFeelToolbar look;
        juce::TextEditor editor;
        editor.setEnabled (enabled);
        editor.setLookAndFeel (&look);
        editor.setSize (100, 24);
        const auto image = renderComponent (editor, juce::Colours::black);
        editor.setLookAndFeel (nullptr);

        EXPECT_TRUE (pixelNear (image, 50, 12, juce::Colours::white, 1)) << enabled;
        EXPECT_EQ (image.getPixelAt (50, 0).getRed() < 0xf0, enabled) << enabled;
    }
}
