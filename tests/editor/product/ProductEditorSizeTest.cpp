/*
 * Drives the editor through the fixture's processor and settings controller, then reads back the
 * editor's bounds, its scale and the width and height attributes of the processor's size element.
 * Most tests loop over cases and reopen the editor each time, so a setting written before opening
 * is what the editor reads when it opens. The stored default size is kept unscaled and gains the
 * toolbar height when applied. What setEditorSize stores is the window's own pixel size.
 */
#include "tests/editor/product/ProductEditorFixture.h"

// The product editor's window size: default and minimum per scale, the
// stored size per processor instance, dragging an edge or the corner.

namespace
{
using Rect = juce::Rectangle<int>;
} // namespace

TEST_F (ProductEditorTest, OpensAtTheDefaultSizeOfEachScale)
{
    struct Case
    {
        const char* scaleSetting;
        float scale;
        int toolbar;
        Rect opened, minimum;
    };

    // Without a stored default the width is the minimum's (734 beats 680).
    for (const auto& c : { Case { "1.0", 1.0f, 29, { 0, 0, 734, 539 }, { 0, 0, 734, 429 } },
                           Case { "1.25", 1.25f, 36, { 0, 0, 918, 674 }, { 0, 0, 918, 536 } },
                           Case { "1.5", 1.5f, 43, { 0, 0, 1101, 808 }, { 0, 0, 1101, 643 } },
                           Case { "1.3", 1.0f, 29, { 0, 0, 734, 539 }, { 0, 0, 734, 429 } } })
    {
        // A fresh processor per case, so no size stored by an earlier case's editor carries over.
        processor = std::make_unique<KvlHalyardAudioProcessor>();
        // An unsupported setting such as "1.3" falls back to scale 1.0 with its 29-pixel toolbar,
        // as the last case expects.
        controller().setSetting ("ui_scale", "scale", c.scaleSetting);
        auto& e = openEditor();

        EXPECT_EQ (e.getScale(), c.scale) << c.scaleSetting;
        EXPECT_EQ (e.getToolbarHeight(), c.toolbar) << c.scaleSetting;
        // Each opened and minimum size is close to the 1.0 size times the scale, so 539 at 1.25
        // opens as 674.
        EXPECT_EQ (e.getLocalBounds(), c.opened) << c.scaleSetting;
        EXPECT_EQ (e.getMinimumEditorSize(), c.minimum) << c.scaleSetting;
        EXPECT_FALSE (processor->getSizeElement().hasAttribute ("width")) << "the first sizing is not stored";
        closeEditor();
    }
}

TEST_F (ProductEditorTest, StoredDefaultSizeAndItsFallbacks)
{
    struct Case
    {
        const char* w;
        const char* h;
        Rect defaultSize;
    };

    // Each dimension falls back on its own: a width of 100 reverts to 680 while its height 600 is
    // kept, a non-numeric height reverts to 539 while the width 900 is kept, and empty strings
    // give 680 x 539. A kept height gains the 29-pixel toolbar, so 480 becomes 509.
    for (const auto& c : { Case { "800", "480", { 0, 0, 800, 509 } }, Case { "100", "600", { 0, 0, 680, 629 } },
                           Case { "900", "abc", { 0, 0, 900, 539 } }, Case { "", "", { 0, 0, 680, 539 } } })
    {
        controller().setSetting ("custom_default_editor_size", "w", c.w);
        controller().setSetting ("custom_default_editor_size", "h", c.h);
        auto& e = openEditor();
        EXPECT_EQ (e.getDefaultEditorSize(), c.defaultSize) << c.w << " x " << c.h;
        // The window opens at the default raised to the minimum, so a 680 x 629 default opens at
        // 734 x 629.
        EXPECT_EQ (e.getWidth(), std::max (734, c.defaultSize.getWidth()));
        EXPECT_EQ (e.getHeight(), std::max (429, c.defaultSize.getHeight()));
        closeEditor();
    }
}

TEST_F (ProductEditorTest, SetEditorSizeClampsStoresAndIgnoresFullScreen)
{
    auto& e = openEditor();
    auto& stored = processor->getSizeElement();

    struct Step
    {
        int w, h;
        int expectedW, expectedH;
    };

    // Requests below 734 x 429 go up to it, and requests above 8192 come down to it. The size
    // element stores the clamped size, not the requested one.
    for (const auto& s : { Step { 900, 600, 900, 600 }, Step { 100, 100, 734, 429 }, Step { 9000, 9000, 8192, 8192 },
                           Step { 1000, 700, 1000, 700 } })
    {
        e.setEditorSize (s.w, s.h);
        EXPECT_EQ (e.getWidth(), s.expectedW);
        EXPECT_EQ (e.getHeight(), s.expectedH);
        EXPECT_EQ (stored.getIntAttribute ("width"), s.expectedW);
        EXPECT_EQ (stored.getIntAttribute ("height"), s.expectedH);
    }

    // In full screen a request changes neither the bounds nor the stored 1000 x 700, and the
    // window takes that size back on leaving full screen.
    e.enterFullScreen();
    const auto fullScreenBounds = e.getBounds();
    e.setEditorSize (800, 500);
    EXPECT_EQ (e.getBounds(), fullScreenBounds) << "no resizing in full screen";
    EXPECT_EQ (stored.getIntAttribute ("width"), 1000);
    e.exitFullScreen();
    EXPECT_EQ (e.getLocalBounds(), Rect (0, 0, 1000, 700));
}

TEST_F (ProductEditorTest, DraggingEdgesAndCornerResizesAndReopensAtTheStoredSize)
{
    auto& e = openEditor();
    ASSERT_EQ (e.getLocalBounds(), Rect (0, 0, 734, 539));

    struct Drag
    {
        juce::Point<int> from;
        juce::Point<int> by;
        Rect after;
    };

    // Corner, right edge (only the width follows), bottom edge (only the height).
    for (const auto& d : { Drag { { 725, 530 }, { 100, 50 }, { 0, 0, 834, 589 } },
                           Drag { { 830, 200 }, { 40, 90 }, { 0, 0, 874, 589 } },
                           Drag { { 300, 585 }, { 70, -30 }, { 0, 0, 874, 559 } },
                           Drag { { 870, 555 }, { -900, -900 }, { 0, 0, 734, 429 } } })
    {
        // A left press inside a resize zone starts the resize. Each start point lies in a zone of
        // the size the previous case left: 830 is within 10 pixels of the right edge of an
        // 834-wide window, and 585 is within 10 of the bottom of a 589-high one.
        e.mouseDown (mouseAt (d.from, juce::ModifierKeys::leftButtonModifier));
        EXPECT_TRUE (e.isResizing()) << d.from.toString();
        EXPECT_FALSE (e.isCrosshairShown()) << "a resize shows no crosshair";

        // Two steps, each measured from the last.
        e.mouseDrag (mouseAt (d.from + d.by / 2, juce::ModifierKeys::leftButtonModifier));
        e.mouseDrag (mouseAt (d.from + d.by, juce::ModifierKeys::leftButtonModifier));
        e.mouseUp (mouseAt (d.from + d.by, {}));
        // The last case drags far past the minimum and stops at 734 x 429.
        EXPECT_EQ (e.getLocalBounds(), d.after) << d.from.toString();
        EXPECT_FALSE (e.isResizing());
    }

    e.setEditorSize (950, 610);
    closeEditor();

    // The same instance's next editor opens at that size, another instance's not.
    EXPECT_EQ (openEditor().getLocalBounds(), Rect (0, 0, 950, 610));
    closeEditor();
    // A fresh processor has no stored size, so its editor opens at the default.
    processor = std::make_unique<KvlHalyardAudioProcessor>();
    EXPECT_EQ (openEditor().getLocalBounds(), Rect (0, 0, 734, 539));
}

TEST_F (ProductEditorTest, RightClickInAResizeZoneOpensTheMenuInstead)
{
    auto& e = openEditor();
    const auto corner = e.getMouseZones().corner.getCentre();
    // The right button opens the context menu at once, so no resize starts and the right-button
    // drag leaves the size as it was.
    e.mouseDown (mouseAt (corner, juce::ModifierKeys::rightButtonModifier));
    EXPECT_FALSE (e.isResizing());
    EXPECT_TRUE (juce::PopupMenu::dismissAllActiveMenus()) << "the context menu is open";

    e.mouseDrag (mouseAt (corner + juce::Point<int> (80, 80), juce::ModifierKeys::rightButtonModifier));
    EXPECT_EQ (e.getLocalBounds(), Rect (0, 0, 734, 539));
}

TEST_F (ProductEditorTest, MenuSizeItemsResetStoreAndRevertTheDefault)
{
    controller().setSetting ("ui_scale", "scale", "1.25");
    auto& e = openEditor();
    e.setEditorSize (1000, 636);

    // The window at 1.25 stored unscaled: 1000 / 1.25, (636 - 36) / 1.25.
    e.handleMenuResult (60001);
    EXPECT_EQ (readSetting ("custom_default_editor_size", "w"), "800");
    EXPECT_EQ (readSetting ("custom_default_editor_size", "h"), "480");
    EXPECT_TRUE (e.isCustomDefaultSizeStored());

    // Reset: scale 1.0 and the stored default.
    e.handleMenuResult (60000);
    EXPECT_EQ (e.getScale(), 1.0f);
    EXPECT_EQ (readSetting ("ui_scale", "scale"), "1.00");
    // At 1.0 the stored 800 x 480 becomes 800 x 509, the height gaining the 29-pixel toolbar.
    EXPECT_EQ (e.getLocalBounds(), Rect (0, 0, 800, 509));

    e.handleMenuResult (60002);
    // Reverting writes 0 as the width, and the default falls back to 680 x 539.
    EXPECT_EQ (readSetting ("custom_default_editor_size", "w"), "0");
    EXPECT_FALSE (e.isCustomDefaultSizeStored());
    EXPECT_EQ (e.getDefaultEditorSize(), Rect (0, 0, 680, 539));
}

TEST_F (ProductEditorTest, ScaleChangeKeepsTheStoredSizeWithinTheNewMinimum)
{
    auto& e = openEditor();
    e.setEditorSize (1200, 700);

    struct Case
    {
        float requested;
        float scale;
        const char* stored;
        Rect bounds;
    };

    // A requested 1.3 is not a supported scale, so 1.0 is applied and saved as "1.00". 1200 x 700
    // is above every scale's minimum and stays.
    for (const auto& c : { Case { 1.5f, 1.5f, "1.50", { 0, 0, 1200, 700 } }, Case { 1.3f, 1.0f, "1.00", { 0, 0, 1200, 700 } },
                           Case { 1.25f, 1.25f, "1.25", { 0, 0, 1200, 700 } } })
    {
        e.setUIScale (c.requested);
        EXPECT_EQ (e.getScale(), c.scale) << c.requested;
        EXPECT_EQ (readSetting ("ui_scale", "scale"), c.stored);
        EXPECT_EQ (e.getLocalBounds(), c.bounds) << c.requested;
    }

    // The scale is still 1.25 from the loop's last case, so this request is lifted to at least
    // that scale's minimum. Scale 1.5 then lifts the window to its own 1101 x 643.
    e.setEditorSize (734, 429);
    e.setUIScale (1.5f);
    EXPECT_EQ (e.getLocalBounds(), Rect (0, 0, 1101, 643)) << "raised to the minimum at 1.5";
}
