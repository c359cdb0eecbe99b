#include "tests/widgets/OverlayRenderSupport.h"
#include "widgets/lookandfeel/LookAndFeelOverlayVariants.h"
#include "widgets/style/IconFont.h"

#include <memory>

using namespace looks;

using namespace OverlayTest;

namespace
{
// Renders `component` with `look` at `scale` over `background`.
template <typename ComponentType>
juce::Image renderWithLook (ComponentType& component, ScalableLookAndFeel& look, float scale, int width, int height,
                            juce::Colour background)
{
    look.scale = scale;
    component.setLookAndFeel (&look);
    component.setSize (width, height);
    auto image = renderComponent (component, background);
    component.setLookAndFeel (nullptr);
    return image;
}
} // namespace

class OverlayVariants : public DefaultOverlayLookAndFeel {};

// The symbol toggle draws its arrow and caret glyphs at 10 s and any other
// glyph at 11 s; its push buttons always use 11 s.
TEST_F (OverlayVariants, SymbolToggleGlyphSizes)
{
    for (float s : uiScales)
    {
        for (const auto& [glyph, smaller] : { std::pair { IconGlyph::arrowDown, true }, std::pair { IconGlyph::cross, false } })
        {
            LookAndFeelOverlaySymbol look;
            juce::ToggleButton toggle (iconGlyphText (glyph));
            juce::TextButton button (iconGlyphText (glyph));
            const int size = (int) (40 * s);

            const auto toggleInk = inkBounds (renderWithLook (toggle, look, s, size, size, juce::Colours::white),
                                              { 0, 0, size, size }, darkerThan (128));
            const auto buttonInk = inkBounds (renderWithLook (button, look, s, size, size, juce::Colours::white),
                                              { 0, 0, size, size }, darkerThan (128));
            ASSERT_FALSE (toggleInk.isEmpty());

            if (smaller)
                EXPECT_LT (toggleInk.getHeight(), buttonInk.getHeight()) << "scale " << s;
            else
                EXPECT_NEAR (toggleInk.getHeight(), buttonInk.getHeight(), 1) << "scale " << s;
        }
    }
}

// A disabled symbol toggle or button shows its glyph at half its colour's alpha.
TEST_F (OverlayVariants, DisabledSymbolGlyphHasHalfAlpha)
{
    for (float s : uiScales)
    {
        for (bool enabled : { true, false })
        {
            LookAndFeelOverlaySymbol look;
            juce::ToggleButton toggle (iconGlyphText (IconGlyph::cross));
            juce::TextButton button (iconGlyphText (IconGlyph::trash));
            toggle.setEnabled (enabled);
            button.setEnabled (enabled);
            const int size = (int) (40 * s);
            const int expected = enabled ? 0x11 : 0x88; // 0xff111111, or half of it over white

            EXPECT_NEAR (darkestLevel (renderWithLook (toggle, look, s, size, size, juce::Colours::white),
                                       { 0, 0, size, size }), expected, 10) << "scale " << s;
            EXPECT_NEAR (darkestLevel (renderWithLook (button, look, s, size, size, juce::Colours::white),
                                       { 0, 0, size, size }), expected, 10) << "scale " << s;
        }
    }
}

// The checkbox variant's box is a raised box at (0, 5); ticking it adds a
// glyph larger than the box without changing the box. Disabled, the whole
// toggle is halved once, not twice.
TEST_F (OverlayVariants, CheckboxTickGlyphOverTheRaisedBox)
{
    for (float s : uiScales)
    {
        LookAndFeelOverlayCheckbox look;
        juce::ToggleButton off, on;
        on.setToggleState (true, juce::dontSendNotification);
        const int width = (int) (60 * s);
        const int height = (int) (30 * s);
        const int box = (int) (15 * s);

        const auto offImage = renderWithLook (off, look, s, width, height, juce::Colours::white);
        const auto onImage = renderWithLook (on, look, s, width, height, juce::Colours::white);

        EXPECT_GT (darkestLevel (offImage, offImage.getBounds()), 150) << "scale " << s;
        const auto tick = inkBounds (onImage, onImage.getBounds(), darkerThan (60));
        ASSERT_FALSE (tick.isEmpty()) << "scale " << s;
        EXPECT_GT (tick.getWidth(), box / 2) << "scale " << s;
        EXPECT_LT (tick.getY(), 5 + box / 2) << "scale " << s;

        // Where the tick does not reach, the box is the same in both.
        EXPECT_EQ (offImage.getPixelAt (2, 5 + box - 3), onImage.getPixelAt (2, 5 + box - 3)) << "scale " << s;

        juce::ToggleButton disabled;
        disabled.setEnabled (false);
        const auto enabledFace = renderWithLook (off, look, s, width, height, juce::Colours::black)
                                     .getPixelAt (box / 2, 5 + box / 2).getRed();
        const auto disabledFace = renderWithLook (disabled, look, s, width, height, juce::Colours::black)
                                      .getPixelAt (box / 2, 5 + box / 2).getRed();
        EXPECT_NEAR (disabledFace, enabledFace / 2, 4) << "scale " << s;
    }
}

// The text-entry variants fill their fields flat and draw no frame, where
// the overlay look draws a frame with a bevel.
TEST_F (OverlayVariants, TextFieldsWithoutFrame)
{
    const struct { const char* name; std::function<std::unique_ptr<ScalableLookAndFeel>()> make; juce::uint32 fill; bool framed; } cases[] {
        { "LfTextEditor", [] { return std::make_unique<LfTextEditor>(); }, 0xffeeeeee, false },
        { "LfBubbleTextEditor", [] { return std::make_unique<LfBubbleTextEditor>(); }, 0xffffffff, false },
        { "Overlay", [] { return std::make_unique<LookAndFeelOverlay>(); }, 0xffe0e0e0, true },
    };

    for (float s : uiScales)
    {
        for (const auto& c : cases)
        {
            auto look = c.make();
            juce::TextEditor editor;
            const auto image = renderWithLook (editor, *look, s, 120, 24, juce::Colours::red);

            EXPECT_TRUE (pixelNear (image, 60, 12, juce::Colour (c.fill), 1)) << c.name;
            EXPECT_EQ (pixelNear (image, 60, 0, juce::Colour (c.fill), 3), ! c.framed) << c.name;
            EXPECT_EQ (pixelNear (image, 0, 12, juce::Colour (c.fill), 3), ! c.framed) << c.name;
        }
    }
}

// A disabled label of the bubble is drawn in full black whatever its colour,
// one of the text field variant at half alpha.
TEST_F (OverlayVariants, DisabledLabels)
{
    for (float s : uiScales)
    {
        int darkest[2][2] {}; // [bubble][enabled]

        for (bool bubbleLook : { false, true })
        {
            for (bool enabled : { false, true })
            {
                LfBubbleTextEditor bubble;
                LfTextEditor field;
                juce::Label label ({}, "Band");
                label.setEnabled (enabled);
                label.setColour (juce::Label::textColourId, juce::Colour (0xff404040));
                const auto image = renderWithLook (label, bubbleLook ? static_cast<ScalableLookAndFeel&> (bubble) : field,
                                                   s, (int) (80 * s), (int) (24 * s), juce::Colours::white);
                darkest[bubbleLook][enabled] = darkestLevel (image, image.getBounds().reduced (2));
            }
        }

        EXPECT_LE (darkest[1][1], 0x30) << "scale " << s;
        EXPECT_EQ (darkest[1][0], darkest[1][1]) << "scale " << s;
        EXPECT_GE (darkest[0][1], 0x40) << "scale " << s;
        EXPECT_NEAR (darkest[0][0], (darkest[0][1] + 255) / 2, 10) << "scale " << s;
    }
}
