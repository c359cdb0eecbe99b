#include "tests/widgets/OverlayRenderSupport.h"
#include "widgets/lookandfeel/LookAndFeelContextMenu.h"
#include "widgets/style/FontCache.h"

using namespace looks;

using namespace OverlayTest;

namespace
{
juce::Image drawItem (LookAndFeelContextMenu& look, int width, int height, bool separator, bool active,
                      bool highlighted, const juce::String& text, const juce::Colour* textColour = nullptr)
{
    return renderWith (width, height, midGrey, [&] (juce::Graphics& g) {
        look.drawPopupMenuItem (g, { 0, 0, width, height }, separator, active, highlighted, false, false, text, {},
                                nullptr, textColour);
    });
}
} // namespace

class ContextMenuLook : public DefaultOverlayLookAndFeel {};

// A separator row of height 10 draws a dark line at row 4 and a light one at
// row 5, each inset 4 pixels from both sides; nothing else.
TEST_F (ContextMenuLook, SeparatorRows)
{
    const struct { int height; int darkRow; } cases[] { { 10, 4 }, { 7, 2 }, { 2, 0 } };

    for (float s : uiScales)
    {
        for (const auto& c : cases)
        {
            LookAndFeelContextMenu look;
            look.scale = s;
            const auto image = drawItem (look, 100, c.height, true, true, false, {});

            EXPECT_TRUE (pixelNear (image, 50, c.darkRow, juce::Colour (0xff707070), 2)) << c.height;
            EXPECT_TRUE (pixelNear (image, 4, c.darkRow, juce::Colour (0xff707070), 2)) << c.height;
            EXPECT_TRUE (pixelNear (image, 95, c.darkRow, juce::Colour (0xff707070), 2)) << c.height;
            EXPECT_TRUE (pixelNear (image, 3, c.darkRow, midGrey, 0)) << c.height;
            EXPECT_TRUE (pixelNear (image, 96, c.darkRow, midGrey, 0)) << c.height;
            EXPECT_TRUE (pixelNear (image, 50, c.darkRow + 1, juce::Colour (0xff878787), 2)) << c.height;

            if (c.darkRow + 2 < c.height)
            {
                EXPECT_TRUE (pixelNear (image, 50, c.darkRow + 2, midGrey, 0)) << c.height;
            }
        }
    }
}

// An inactive highlighted item still gets the highlight bar, and its text is
// drawn in the highlighted text colour at alpha 0.3; the item's own colour
// is ignored while highlighted.
TEST_F (ContextMenuLook, InactiveHighlightedItem)
{
    for (float s : uiScales)
    {
        LookAndFeelContextMenu look;
        look.scale = s;
        const juce::Colour red (0xffff0000);
        const int height = (int) (24 * s);
        const auto image = drawItem (look, (int) (200 * s), height, false, false, true, "Paste state", &red);

        EXPECT_TRUE (pixelNear (image, 1, height / 2, juce::Colour (0xffe0e0e0), 1)) << "scale " << s;
        EXPECT_TRUE (pixelNear (image, 0, height / 2, midGrey, 0)) << "scale " << s;
        // Black at alpha 0.3 over the bar: no pixel darker than 0x9d.
        const int darkest = darkestLevel (image, image.getBounds().reduced (2));
        EXPECT_GE (darkest, 0x9d - 3) << "scale " << s;
        EXPECT_LE (darkest, 0x9d + 16) << "scale " << s;

        const auto reddish = inkBounds (image, image.getBounds(),
                                        [] (juce::Colour c) { return c.getRed() > c.getGreen() + 20; });
        EXPECT_TRUE (reddish.isEmpty()) << "scale " << s;
    }
}

// An item's own text colour is used when it is not highlighted.
TEST_F (ContextMenuLook, ItemTextColour)
{
    LookAndFeelContextMenu look;
    const juce::Colour red (0xffff0000);
    const auto own = drawItem (look, 200, 24, false, true, false, "Undo", &red);
    const auto plain = drawItem (look, 200, 24, false, true, false, "Undo");

    EXPECT_FALSE (inkBounds (own, own.getBounds(), [] (juce::Colour c) { return c.getRed() > c.getGreen() + 60; }).isEmpty());
    EXPECT_LE (darkestLevel (plain, plain.getBounds()), 20);
}

// With no standard height the font is never reduced: items are 21, 26 and
// 32 pixels high, separators 50 x 10. A standard height only limits the font.
TEST_F (ContextMenuLook, IdealPopupMenuItemSizes)
{
    const struct { float scale; int standardHeight; int itemHeight; int separatorHeight; } cases[] {
        { 1.0f, 0, 21, 10 }, { 1.25f, 0, 26, 10 }, { 1.5f, 0, 32, 10 },
        { 1.0f, 20, 21, 10 }, { 1.5f, 20, 23, 10 }, { 1.25f, 30, 26, 15 },
    };

    for (const auto& c : cases)
    {
        LookAndFeelContextMenu look;
        look.scale = c.scale;
        int width = 0, height = 0;

        look.getIdealPopupMenuItemSize ({}, false, c.standardHeight, width, height);
        EXPECT_EQ (height, c.itemHeight) << "scale " << c.scale << " standard " << c.standardHeight;
        EXPECT_EQ (width, 2 * height);

        look.getIdealPopupMenuItemSize ({}, true, c.standardHeight, width, height);
        EXPECT_EQ (width, 50);
        EXPECT_EQ (height, c.separatorHeight) << "standard " << c.standardHeight;
    }
}

// The tooltip sits at the origin whatever the mouse position; a one-line
// tooltip is its text width + 6 wide, and a text wider than 200 pixels wraps.
TEST_F (ContextMenuLook, TooltipBounds)
{
    LookAndFeelContextMenu look;
    const juce::String shortText ("Reset");
    const auto bounds = look.getTooltipBounds (shortText, { 300, 200 }, { 50, 50, 500, 400 });

    EXPECT_EQ (bounds.getPosition(), juce::Point<int>());
    EXPECT_EQ (bounds, look.getTooltipBounds (shortText, {}, {}));
    EXPECT_NEAR (bounds.getWidth(), FontCache::getRegularFont (14.0f).getStringWidthFloat (shortText) + 6.0f, 1.5f);

    const auto wrapped = look.getTooltipBounds ("A tooltip long enough that it cannot stay on a single line", {}, {});
    EXPECT_LE (wrapped.getWidth(), 206);
    EXPECT_GE (wrapped.getHeight(), 2 * bounds.getHeight() - 8);

    // Not scaled.
    look.scale = 1.5f;
    EXPECT_EQ (look.getTooltipBounds (shortText, {}, {}), bounds);
}

// Labels, combo boxes and button backgrounds draw nothing at all.
TEST_F (ContextMenuLook, PlainComponentsDrawNothing)
{
    LookAndFeelContextMenu look;
    juce::Label label ({}, "Text");
    label.setColour (juce::Label::backgroundColourId, juce::Colours::red);
    juce::ComboBox box;
    juce::TextButton button;

    for (juce::Component* component : std::initializer_list<juce::Component*> { &label, &box, &button })
    {
        component->setLookAndFeel (&look);
        component->setSize (80, 24);
        const auto image = renderComponent (*component, midGrey);
        component->setLookAndFeel (nullptr);

        EXPECT_EQ (darkestLevel (image, image.getBounds()), 0x80);
        EXPECT_EQ (brightestLevel (image, image.getBounds()), 0x80);
    }
}
