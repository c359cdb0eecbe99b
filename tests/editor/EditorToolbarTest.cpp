#include "tests/editor/EditorTestSupport.h"

#include "core/presets/ParamManager.h"
#include "editor/base/EditorMenus.h"
#include "editor/base/ToolbarLayout.h"

// The toolbar: where its controls go at each scale, what its menus offer and
// how its buttons follow the controller.

namespace
{
using Rect = juce::Rectangle<int>;

using Index = KvlHalyardAudioProcessor::ParameterIndex;
} // namespace

TEST_F (EditorTest, ToolbarRectanglesAtEachScale)
{
    struct Case
    {
        float scale;
        int width;
        Rect undo, redo, selector, previous, next, abState, abCopy, help, settings, productPage;
    };

    const Case cases[] = {
        { 1.0f, 400, { 3, 3, 24, 22 }, { 28, 3, 24, 22 }, { 66, 3, 129, 22 }, { 196, 3, 24, 11 }, { 196, 14, 24, 11 },
          { 234, 3, 36, 22 }, { 271, 3, 36, 22 }, { 322, 3, 24, 22 }, { 347, 3, 24, 22 }, { 372, 3, 24, 22 } },
        { 1.25f, 500, { 4, 4, 30, 28 }, { 35, 4, 30, 28 }, { 83, 4, 159, 28 }, { 243, 4, 30, 14 }, { 243, 18, 30, 14 },
          { 291, 4, 45, 28 }, { 337, 4, 45, 28 }, { 403, 4, 30, 28 }, { 434, 4, 30, 28 }, { 465, 4, 30, 28 } },
        { 1.5f, 600, { 5, 5, 36, 33 }, { 43, 5, 36, 33 }, { 100, 5, 191, 33 }, { 293, 5, 36, 17 }, { 293, 22, 36, 17 },
          { 350, 5, 54, 33 }, { 406, 5, 54, 33 }, { 481, 5, 36, 33 }, { 519, 5, 36, 33 }, { 557, 5, 36, 33 } },
    };

    auto& editor = openEditor (makeProcessor());
    editor.stopFrames();
    auto& b = editor.getToolbarButtons();

    for (const auto& c : cases)
    {
        editor.setUIScale (c.scale);
        ASSERT_EQ (editor.getWidth(), c.width);

        EXPECT_EQ (b.undo.getBounds(), c.undo) << c.scale;
        EXPECT_EQ (b.redo.getBounds(), c.redo) << c.scale;
        EXPECT_EQ (editor.getPresetSelector().getBounds(), c.selector) << c.scale;
        EXPECT_EQ (b.previousPreset.getBounds(), c.previous) << c.scale;
        EXPECT_EQ (b.nextPreset.getBounds(), c.next) << c.scale;
        EXPECT_EQ (b.stateA.getBounds(), c.abState) << c.scale;
        EXPECT_EQ (b.stateB.getBounds(), c.abState) << c.scale;
        EXPECT_EQ (b.copyAToB.getBounds(), c.abCopy) << c.scale;
        EXPECT_EQ (b.copyBToA.getBounds(), c.abCopy) << c.scale;
        EXPECT_EQ (b.help.getBounds(), c.help) << c.scale;
        EXPECT_EQ (b.settings.getBounds(), c.settings) << c.scale;
        EXPECT_EQ (b.productPage.getBounds(), c.productPage) << c.scale;
        EXPECT_FLOAT_EQ (editor.getPresetSelector().getScale(), c.scale);
    }
}

TEST_F (EditorTest, PresetSelectorWidthIsCappedInWideEditorsAndNeverNegative)
{
    struct Case
    {
        int width;
        float scale;
        int selectorWidth;
    };

    const Case cases[] = {
        { 800, 1.0f, 214 },   // capped
        { 1000, 1.5f, 321 },  // the cap scales too
        { 330, 1.0f, 59 },
        { 200, 1.0f, 0 },     // no room left: empty, not negative
    };

    for (const auto& c : cases)
        EXPECT_EQ (ToolbarLayout::compute (c.width, c.scale).presetSelector.getWidth(), c.selectorWidth) << c.width;
}

TEST_F (EditorTest, ContextMenuItems)
{
    auto& processor = makeProcessor();
    auto& editor = openEditor (processor);
    editor.stopFrames();
    editor.setUIScale (1.5f);
    processor.setInstanceName ("Bass Bus", false);

    juce::PopupMenu productItems;
    productItems.addItem (1000, "Full Screen");

    EXPECT_EQ (describeMenu (editor.buildContextMenu (productItems)), (std::vector<juce::String> {
        "1000 Full Screen",
        "# User Interface Scale",
        "20 100%",
        "21 125%",
        "22 150% [x]",
        "---",
        "99 Instance: Bass Bus",
        "---",
        "5 Copy State (Ctrl+C)",
        "6 Paste State (Ctrl+V) [off]",
        "7 Share State...",
    }));

    // Without the scale section, and with a share code on the clipboard to paste.
    editor.copyState();
    const auto menu = buildEditorContextMenu ({}, { false, 1.0f, "X", editor.canPaste() });
    EXPECT_EQ (describeMenu (menu), (std::vector<juce::String> {
        "99 Instance: X", "---", "5 Copy State (Ctrl+C)", "6 Paste State (Ctrl+V)", "7 Share State...",
    }));
}

TEST_F (EditorTest, PresetListAndPresetMenu)
{
    auto& processor = makeProcessor();
    auto& editor = openEditor (processor);
    editor.stopFrames();
    editor.frameTick();

    auto& selector = editor.getPresetSelector();
    ASSERT_EQ (selector.getNumItems(), 8 + 30);
    EXPECT_EQ (selector.getItemText (0), "Default");
    EXPECT_EQ (selector.getSelectedId(), 1);

    for (int i = 0; i < selector.getNumItems(); ++i)
        EXPECT_EQ (selector.isItemEnabled (selector.getItemId (i)), i < 8) << i;

    const std::vector<juce::String> notModified {
        "1 Reset to Original State [off]",
        "---",
        "2 Save As New Global User Preset...",
        "3 Overwrite/Rename Selected User Preset... [off]",
        "4 Delete Selected User Preset [off]",
        "---",
        "8 Save As Default State",
        "9 Revert Default State To Factory Setting [off]",
        "---",
        "5 Copy State (Ctrl+C)",
        "6 Paste State (Ctrl+V) [off]",
        "7 Share State...",
    };
    EXPECT_EQ (describeMenu (selector.buildPresetMenu()), notModified);

    // A user preset stored by another instance of the process shows up in the list.
    auto& other = makeProcessor();
    ASSERT_TRUE (other.getParamController().saveAsUserPreset (8, "Wide Bass"));
    processor.getParamController().resetToDefaults();
    editor.frameTick();
    EXPECT_EQ (selector.getItemText (8), "Wide Bass");
    EXPECT_TRUE (selector.isItemEnabled (9));
    EXPECT_FALSE (selector.isItemEnabled (10));

    // On a stored user preset, edited, the user-preset entries enable.
    auto& controller = processor.getParamController();
    controller.setCurrentPreset (8);
    controller.setParameterWithUndo (Index::mix, 0.25f);
    editor.frameTick();
    EXPECT_EQ (selector.getText(), "Wide Bass");

    const auto menu = describeMenu (selector.buildPresetMenu());
    EXPECT_EQ (menu[0], "1 Reset to Original State");
    EXPECT_EQ (menu[3], "3 Overwrite/Rename Selected User Preset...");
    EXPECT_EQ (menu[4], "4 Delete Selected User Preset");
}

TEST_F (EditorTest, PickingAPresetInTheListSelectsIt)
{
    auto& processor = makeProcessor();
    auto& editor = openEditor (processor);
    editor.stopFrames();

    editor.getPresetSelector().setSelectedId (4, juce::sendNotificationSync);
    EXPECT_EQ (processor.getParamController().lockManager()->getCurrentPreset(), 3);

    // The frame tick moves the selection itself without selecting anything.
    processor.getParamController().setCurrentPreset (5);
    editor.frameTick();
    EXPECT_EQ (editor.getPresetSelector().getSelectedId(), 6);
    EXPECT_EQ (processor.getParamController().lockManager()->getCurrentPreset(), 5);
}

TEST_F (EditorTest, ABButtonsFollowTheController)
{
    auto& processor = makeProcessor();
    auto& editor = openEditor (processor);
    editor.stopFrames();
    auto& b = editor.getToolbarButtons();
    auto& controller = processor.getParamController();

    struct Expected
    {
        bool stateAVisible, stateAEnabled, copyEnabled;
    };

    auto check = [&] (Expected e, const char* when)
    {
        editor.frameTick();
        EXPECT_EQ (b.stateA.isVisible(), e.stateAVisible) << when;
        EXPECT_EQ (b.stateB.isVisible(), ! e.stateAVisible) << when;
        EXPECT_EQ (b.copyAToB.isVisible(), e.stateAVisible) << when;
        EXPECT_EQ (b.copyBToA.isVisible(), ! e.stateAVisible) << when;
        EXPECT_EQ (b.stateA.isEnabled(), e.stateAEnabled) << when;
        EXPECT_EQ (b.stateB.isEnabled(), e.stateAEnabled) << when;
        EXPECT_EQ (b.copyAToB.isEnabled(), e.copyEnabled) << when;
    };

    check ({ true, false, true }, "linked after construction");

    b.copyAToB.triggerClick();
    MessagePump::flush();
    EXPECT_FALSE (controller.lockManager()->isABLinked());
    check ({ true, true, false }, "after copy A > B: in sync");

    controller.setParameterWithUndo (Index::mix, 0.5f);
    check ({ true, true, true }, "after an edit");

    b.stateA.triggerClick();
    MessagePump::flush();
    EXPECT_TRUE (controller.lockManager()->isStateBActive());
    check ({ false, true, true }, "on B");

    b.stateB.triggerClick();
    MessagePump::flush();
    EXPECT_FALSE (controller.lockManager()->isStateBActive());
}

TEST_F (EditorTest, UndoButtonsAndTooltipsFollowTheHistory)
{
    auto& processor = makeProcessor();
    auto& editor = openEditor (processor);
    editor.stopFrames();
    auto& b = editor.getToolbarButtons();
    auto& controller = processor.getParamController();

    editor.frameTick();
    EXPECT_FALSE (b.undo.isEnabled());
    EXPECT_FALSE (b.redo.isEnabled());
    EXPECT_TRUE (b.undo.getTooltip().isEmpty());

    controller.setParameterWithUndo (Index::mix, 0.5f);
    editor.frameTick();
    EXPECT_TRUE (b.undo.isEnabled());
    EXPECT_FALSE (b.redo.isEnabled());
    EXPECT_EQ (b.undo.getTooltip(), controller.getUndoText());
    EXPECT_TRUE (b.undo.getTooltip().contains ("Mix"));
    EXPECT_TRUE (b.redo.getTooltip().isEmpty());

    b.undo.triggerClick();
    MessagePump::flush();
    editor.frameTick();
    EXPECT_FLOAT_EQ (controller.getParameters()[Index::mix].getValueNormalised(), 1.0f);
    EXPECT_FALSE (b.undo.isEnabled());
    EXPECT_TRUE (b.redo.isEnabled());
    EXPECT_TRUE (b.undo.getTooltip().isEmpty());
    EXPECT_EQ (b.redo.getTooltip(), controller.getRedoText());

    b.redo.triggerClick();
    MessagePump::flush();
    EXPECT_FLOAT_EQ (controller.getParameters()[Index::mix].getValueNormalised(), 0.5f);
}

TEST_F (EditorTest, NextAndPreviousPresetAtTheEndsOfTheList)
{
    auto& processor = makeProcessor();
    auto& editor = openEditor (processor);
    editor.stopFrames();
    auto& b = editor.getToolbarButtons();
    auto& controller = processor.getParamController();

    editor.frameTick();
    EXPECT_FALSE (b.previousPreset.isEnabled()) << "on the first preset";
    EXPECT_TRUE (b.nextPreset.isEnabled());

    b.nextPreset.triggerClick();
    MessagePump::flush();
    EXPECT_EQ (controller.lockManager()->getCurrentPreset(), 1);

    controller.setCurrentPreset (7);
    editor.frameTick();
    EXPECT_TRUE (b.previousPreset.isEnabled());
    EXPECT_FALSE (b.nextPreset.isEnabled()) << "the last factory preset, no user preset stored";

    // Clicked anyway (a stale state): nothing is selected and no step recorded.
    const int steps = controller.lockUndoHistory()->getUndoCount();
    b.nextPreset.setEnabled (true);
    b.nextPreset.triggerClick();
    MessagePump::flush();
    EXPECT_EQ (controller.lockManager()->getCurrentPreset(), 7);
    EXPECT_EQ (controller.lockUndoHistory()->getUndoCount(), steps);

    // A stored user preset further up makes next reachable again.
    ASSERT_TRUE (controller.saveAsUserPreset (12, "Later"));
    controller.setCurrentPreset (7);
    editor.frameTick();
    EXPECT_TRUE (b.nextPreset.isEnabled());
    b.nextPreset.triggerClick();
    MessagePump::flush();
    EXPECT_EQ (controller.lockManager()->getCurrentPreset(), 12);
}
