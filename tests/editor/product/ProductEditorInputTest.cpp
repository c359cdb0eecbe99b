#include "tests/editor/product/ProductEditorFixture.h"

#include "editor/base/EditorMenus.h"
#include "editor/product/ProductMenu.h"

#include <algorithm>
#include <cmath>

// The product editor's context menu as it shows it, its results, keys, the
// crosshair and freeze of the display, and full-screen mode entered and left
// from the menu, the button and Escape.

namespace
{
namespace Id = ProductMenu::Id;

// Every item id of a menu and its submenus, with its enabled and ticked states.
struct ItemState
{
    int id;
    juce::String text;
    bool enabled, ticked;
};

void collect (const juce::PopupMenu& menu, std::vector<ItemState>& items)
{
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();

        if (item.subMenu != nullptr)
            collect (*item.subMenu, items);
        else if (item.itemID != 0)
            items.push_back ({ item.itemID, item.text, item.isEnabled, item.isTicked });
    }
}

std::vector<ItemState> itemsOf (const juce::PopupMenu& menu)
{
    std::vector<ItemState> items;
    collect (menu, items);
    return items;
}

const ItemState* find (const std::vector<ItemState>& items, int id)
{
    const auto it = std::find_if (items.begin(), items.end(), [id] (const ItemState& i) { return i.id == id; });
    return it == items.end() ? nullptr : &*it;
}
} // namespace

TEST_F (ProductEditorTest, ContextMenuShowsTheProductItemsFirstInAndOutOfFullScreen)
{
    auto& e = openEditor();
    const auto middle = e.getDisplay().getBounds().getCentre();

    for (const bool fullScreen : { false, true })
    {
        if (fullScreen)
            e.enterFullScreen();

        e.mouseDown (mouseAt (middle, juce::ModifierKeys::rightButtonModifier));
        EXPECT_TRUE (juce::PopupMenu::dismissAllActiveMenus()) << "the menu opened";
        e.mouseUp (mouseAt (middle, {}));

        // What was shown: the product's items, then the editor base's.
        const auto shown = itemsOf (e.buildContextMenu (e.buildProductMenu()));
        const auto product = itemsOf (e.buildProductMenu());
        ASSERT_GT (shown.size(), product.size());
        for (size_t i = 0; i < product.size(); ++i)
            EXPECT_EQ (shown[i].id, product[i].id) << i;

        const auto at = ::testing::Message() << "full screen " << fullScreen;
        ASSERT_NE (find (shown, fullScreen ? Id::exitFullScreen : Id::enterFullScreen), nullptr) << at;
        EXPECT_EQ (find (shown, fullScreen ? Id::enterFullScreen : Id::exitFullScreen), nullptr) << at;
        EXPECT_EQ (find (shown, Id::resetSize)->enabled, ! fullScreen) << at;
        EXPECT_EQ (find (shown, Id::storeSizeAsDefault)->enabled, ! fullScreen) << at;
        EXPECT_FALSE (find (shown, Id::revertDefaultSize)->enabled) << at << ": nothing stored";
        EXPECT_EQ (find (shown, MenuId::scale125) != nullptr, ! fullScreen) << at << ": scale items only in a window";
        EXPECT_NE (find (shown, MenuId::copyState), nullptr) << at;
    }

    e.exitFullScreen();
}

TEST_F (ProductEditorTest, RevertDefaultSizeIsEnabledByEitherStoredSideAtEveryScale)
{
    struct Case
    {
        const char* scale;
        const char* w;
        const char* h;
        bool enabled;
    };

    for (const auto& c : { Case { "1.0", "0", "150", true }, Case { "1.5", "0", "150", true },
                           Case { "1.25", "101", "0", true }, Case { "1.5", "100", "100", false },
                           Case { "1.0", "", "", false } })
    {
        controller().setSetting ("ui_scale", "scale", c.scale);
        controller().setSetting ("custom_default_editor_size", "w", c.w);
        controller().setSetting ("custom_default_editor_size", "h", c.h);
        auto& e = openEditor();
        const auto items = itemsOf (e.buildProductMenu());
        EXPECT_EQ (find (items, Id::revertDefaultSize)->enabled, c.enabled) << c.scale << " " << c.w << " x " << c.h;
        EXPECT_EQ (e.isCustomDefaultSizeStored(), c.enabled);
        closeEditor();
    }
}

TEST_F (ProductEditorTest, MenuResultsEditParametersAndSettings)
{
    auto& e = openEditor();
    tick();

    e.handleMenuResult (Id::fixedLatency);
    EXPECT_TRUE (param (P::fixedLatency).getBoolValue());
    e.handleMenuResult (Id::fixedLatency);
    EXPECT_FALSE (param (P::fixedLatency).getBoolValue());

    e.handleMenuResult (Id::tiltStylus);
    EXPECT_TRUE (param (P::analyserTilt).getBoolValue());
    e.handleMenuResult (Id::smoothingThird);
    EXPECT_EQ (param (P::analyzerSmoothing).getValueAsInt(), 2);

    const auto slopeText = e.getControls().slope.getTextFromValue (e.getControls().slope.getValue());
    e.handleMenuResult (Id::slopeInDecibels);
    EXPECT_EQ (readSetting ("filterslope", "decibel"), "1");
    EXPECT_NE (e.getControls().slope.getTextFromValue (e.getControls().slope.getValue()), slopeText)
        << "the slope knob shows its value in dB";
    e.handleMenuResult (Id::slopeInDecibels);
    EXPECT_EQ (readSetting ("filterslope", "decibel"), "0");

    e.handleMenuResult (Id::fastAnimations);
    e.handleMenuResult (Id::highContrast);
    EXPECT_EQ (readSetting ("animations", "fast"), "1");
    EXPECT_EQ (readSetting ("highcontrast", "active"), "1");

    // The menu ticks follow on the next build.
    const auto items = itemsOf (e.buildProductMenu());
    EXPECT_TRUE (find (items, Id::tiltStylus)->ticked);
    EXPECT_FALSE (find (items, Id::tiltFlat)->ticked);
    EXPECT_TRUE (find (items, Id::smoothingThird)->ticked);
    EXPECT_TRUE (find (items, Id::fastAnimations)->ticked);
    EXPECT_TRUE (find (items, Id::highContrast)->ticked);
}

TEST_F (ProductEditorTest, CopyAndPasteThroughTheMenuAndTheKeys)
{
    auto& e = openEditor();
    tick();

    e.handleMenuResult (MenuId::copyState);
    const auto copied = clipboard.text;
    EXPECT_FALSE (copied.isEmpty()) << "the base's copy reached the clipboard";

    controller().setParameterWithUndo (P::dynamic, 1.0f);
    clipboard.text.clear();
    EXPECT_TRUE (e.keyPressed (juce::KeyPress ('c', juce::ModifierKeys::ctrlModifier, 0), &e));
    EXPECT_FALSE (clipboard.text.isEmpty());
    EXPECT_NE (clipboard.text, copied) << "the copy holds the edited state";

    // Pasting the first copy brings "dynamic" back, and the next frame shows it.
    clipboard.text = copied;
    tick();
    ASSERT_TRUE (e.getControls().dynamic.getToggleState());
    EXPECT_TRUE (e.keyPressed (juce::KeyPress ('v', juce::ModifierKeys::ctrlModifier, 0), &e));
    MessagePump::flush();
    EXPECT_FALSE (param (P::dynamic).getBoolValue());
    tick();
    EXPECT_FALSE (e.getControls().dynamic.getToggleState());
}

TEST_F (ProductEditorTest, PressOnTheDisplayShowsTheCrosshairAndFreezesUnlessFreezeIsOff)
{
    auto& e = openEditor();
    const auto display = e.getDisplay().getBounds();
    const auto onCurves = display.getPosition() + juce::Point<int> (display.getWidth() / 2, 60);

    struct Case
    {
        const char* freezeSetting;
        juce::Point<int> at;
        juce::ModifierKeys mods;
        bool crosshair, frozen;
    };

    const auto left = juce::ModifierKeys::leftButtonModifier;
    const auto knobRow = juce::Point<int> (onCurves.x, e.getHeight() - 40);

    for (const auto& c : { Case { "", onCurves, left, true, true }, Case { "1", onCurves, left, true, false },
                           Case { "0", knobRow, left, false, true },
                           Case { "0", onCurves, juce::ModifierKeys::middleButtonModifier, false, true } })
    {
        controller().setSetting ("plot", "freeze", c.freezeSetting);
        e.mouseDown (mouseAt (c.at, c.mods));
        const auto at = ::testing::Message() << "freeze '" << c.freezeSetting << "' at " << c.at.toString();
        EXPECT_EQ (e.isCrosshairShown(), c.crosshair) << at;
        EXPECT_EQ (e.isDisplayFrozen(), c.frozen) << at;
        EXPECT_FALSE (e.isResizing()) << at;

        e.mouseUp (mouseAt (c.at, {}));
        EXPECT_FALSE (e.isCrosshairShown()) << at;
        EXPECT_FALSE (e.isDisplayFrozen()) << at;
    }
}

TEST_F (ProductEditorTest, CrosshairReadoutsReachTheRulersOnTheNextFrame)
{
    auto& e = openEditor();
    auto& d = e.getDisplay();
    const auto area = d.getBounds();

    // The readouts come from the real mouse position, so the pointer goes there.
    const auto local = area.getPosition() + juce::Point<int> (area.getWidth() / 2, area.getHeight() / 4);
    juce::Desktop::getInstance().getMainMouseSource().setScreenPosition (e.localPointToGlobal (local).toFloat());
    MessagePump::run (20);
    ASSERT_EQ (e.getMouseXYRelative(), local);

    e.mouseDown (mouseAt (local, juce::ModifierKeys::leftButtonModifier));
    tick();
    EXPECT_TRUE (d.getFrequencyRuler().isMarkerShown());
    EXPECT_TRUE (d.getLevelRuler().isMarkerShown());

    // Half way across the log axis of 6 Hz .. 2 kHz, a quarter down from the top.
    EXPECT_NEAR (d.getFrequencyRuler().getMarkerValue(), std::sqrt (6.0f * 2000.0f), 2.0f);
    EXPECT_NEAR (d.getLevelRuler().getMarkerValue(), -160.0f + 170.0f * 0.75f, 0.5f);

    e.mouseUp (mouseAt (local, {}));
    tick();
    EXPECT_FALSE (d.getFrequencyRuler().isMarkerShown());
    EXPECT_FALSE (d.getLevelRuler().isMarkerShown());
}

TEST_F (ProductEditorTest, FullScreenFromTheMenuTheButtonAndEscape)
{
    auto& e = openEditor();
    const auto windowed = e.getLocalBounds();
    const auto desktopArea = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->totalArea;
    auto c = e.getControls();

    EXPECT_FALSE (e.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey), &e)) << "Escape in a window is not used";

    e.handleMenuResult (Id::enterFullScreen);
    ASSERT_TRUE (e.isFullScreen());
    tick();
    EXPECT_EQ (e.getWidth(), desktopArea.getWidth());
    EXPECT_EQ (e.getHeight(), desktopArea.getHeight());
    EXPECT_TRUE (c.fullScreen.getToggleState());
    EXPECT_FALSE (c.resizeHandle.isVisible());

    // No resizing from the zones while full screen.
    const auto corner = e.getMouseZones().corner.getCentre();
    e.mouseDown (mouseAt (corner, juce::ModifierKeys::leftButtonModifier));
    EXPECT_FALSE (e.isResizing());
    e.mouseUp (mouseAt (corner, {}));

    EXPECT_TRUE (e.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey), &e));
    EXPECT_FALSE (e.isFullScreen());
    tick();
    EXPECT_EQ (e.getLocalBounds(), windowed);
    EXPECT_FALSE (c.fullScreen.getToggleState());
    EXPECT_TRUE (c.resizeHandle.isVisible());

    // The toolbar button toggles both ways.
    c.fullScreen.triggerClick();
    MessagePump::flush();
    EXPECT_TRUE (e.isFullScreen());
    c.fullScreen.triggerClick();
    MessagePump::flush();
    EXPECT_FALSE (e.isFullScreen());

    e.handleMenuResult (Id::enterFullScreen);
    e.handleMenuResult (Id::exitFullScreen);
    EXPECT_FALSE (e.isFullScreen());
    EXPECT_EQ (e.getLocalBounds(), windowed);
}
