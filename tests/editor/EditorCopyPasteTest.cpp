#include "tests/editor/EditorTestSupport.h"

#include "core/params/ParamManager.h"
#include "editor/base/EditorMenus.h"

// Copy puts the state on the clipboard as a share code; paste reads one back
// like a preset load, as a single undo step.

namespace
{
using Index = KvlHalyardAudioProcessor::ParameterIndex;

const juce::KeyPress ctrlC ('c', juce::ModifierKeys::ctrlModifier, 0);
const juce::KeyPress ctrlV ('v', juce::ModifierKeys::ctrlModifier, 0);

std::vector<juce::String> valueTexts (ParamController& controller)
{
    std::vector<juce::String> texts;
    for (int i = 0; i < controller.getParameterCount(); ++i)
        texts.push_back (controller.getParameter (i).getText());
    return texts;
}
} // namespace

TEST_F (EditorTest, CtrlCPutsOneLineWithoutHeaderAndCtrlVRestoresItAsOneStep)
{
    auto& processor = makeProcessor();
    auto& editor = openEditor (processor);
    editor.stopFrames();
    auto& controller = processor.getParamController();

    controller.setParameterWithUndo (Index::freq, controller.getParameter (Index::freq).normalise (95.0));
    controller.setParameterWithUndo (Index::reflect, 1.0f);
    const auto copied = valueTexts (controller);

    EXPECT_TRUE (editor.keyPressed (ctrlC, &editor));
    const auto code = clipboard.text;
    EXPECT_TRUE (code.startsWith ("<KVLBrackwater ")) << code;
    EXPECT_TRUE (code.endsWith ("/>")) << code;
    EXPECT_FALSE (code.contains ("<?xml"));
    EXPECT_FALSE (code.containsAnyOf ("\r\n"));
    EXPECT_TRUE (code.contains ("freq=\"95")) << code;

    // Later edits, then the paste brings the copied state back.
    controller.setParameterWithUndo (Index::freq, controller.getParameter (Index::freq).normalise (300.0));
    controller.setParameterWithUndo (Index::mix, 0.2f);
    controller.setParameterWithUndo (Index::reflect, 0.0f);
    const auto edited = valueTexts (controller);
    const int stepsBefore = controller.getUndoHistory().getUndoCount();

    EXPECT_TRUE (editor.keyPressed (ctrlV, &editor));
    EXPECT_EQ (valueTexts (controller), copied);
    EXPECT_EQ (controller.getUndoHistory().getUndoCount(), stepsBefore + 1);
    EXPECT_EQ (editor.getInfoBanner(), nullptr) << "a valid code shows no notice";

    ASSERT_TRUE (controller.undo());
    EXPECT_EQ (valueTexts (controller), edited);

    // Pasting what is already there records nothing.
    ASSERT_TRUE (controller.redo());
    const int steps = controller.getUndoHistory().getUndoCount();
    editor.pasteState (code);
    EXPECT_EQ (controller.getUndoHistory().getUndoCount(), steps);
}

TEST_F (EditorTest, OnlyCtrlWithCOrVIsACommand)
{
    auto& editor = openEditor (makeProcessor());
    editor.stopFrames();

    EXPECT_TRUE (editor.keyPressed (juce::KeyPress ('c', juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::shiftModifier, 0), &editor));
    EXPECT_TRUE (clipboard.text.startsWith ("<KVLBrackwater"));
    EXPECT_FALSE (editor.keyPressed (juce::KeyPress ('c'), &editor));
    EXPECT_FALSE (editor.keyPressed (juce::KeyPress ('x', juce::ModifierKeys::ctrlModifier, 0), &editor));
}

TEST_F (EditorTest, PasteReadsKnownAttributesWithClampingAndIgnoresTheRest)
{
    auto& processor = makeProcessor();
    auto& editor = openEditor (processor);
    editor.stopFrames();
    auto& controller = processor.getParamController();

    editor.pasteState ("<KVLBrackwater freq=\"9999\" mix=\"25\" colour=\"blue\" _preset_name=\"Mine\" slope=\"steep\"/>");

    EXPECT_EQ (controller.getParameter (Index::freq).getValue(), 500.0) << "clamped to the range";
    EXPECT_NEAR (controller.getParameter (Index::mix).getValue(), 25.0, 1e-9);
    EXPECT_EQ (controller.getParameter (Index::slope).getText(), controller.getParameter (Index::slope).valueToText (
                                                                       controller.getParameter (Index::slope).getDefaultValue()))
        << "a text that does not parse leaves the value alone";
    EXPECT_EQ (controller.getUndoHistory().getUndoCount(), 1);
}

TEST_F (EditorTest, AnythingElseOnTheClipboardChangesNothingAndSaysSo)
{
    auto& processor = makeProcessor();
    auto& editor = openEditor (processor);
    editor.stopFrames();
    auto& controller = processor.getParamController();
    const auto before = valueTexts (controller);

    const char* texts[] = {
        "",
        "hello",
        "<KVLBrackwater freq=\"100\"",                  // broken XML
        "<OtherProduct freq=\"100\"/>",                 // another root element
        "<kvlbrackwater freq=\"100\"/>",                // the name is exact
        "<KVLBrackwater colour=\"blue\"/>",             // nothing it could set
    };

    for (const auto* text : texts)
    {
        clipboard.text = text;
        EXPECT_FALSE (editor.canPaste()) << text;

        editor.closeInfoBanner();
        EXPECT_TRUE (editor.keyPressed (ctrlV, &editor)) << text;
        EXPECT_EQ (valueTexts (controller), before) << text;
        EXPECT_EQ (controller.getUndoHistory().getUndoCount(), 0) << text;
        ASSERT_NE (editor.getInfoBanner(), nullptr) << text;
        EXPECT_TRUE (editor.getInfoBanner()->getText().contains ("no KVL Brackwater state")) << text;
    }

    clipboard.text = "  <KVLBrackwater mix=\"50\"/>\n";
    EXPECT_TRUE (editor.canPaste()) << "surrounding white space is fine";
}

TEST_F (EditorTest, PasteMenuEntriesFollowTheClipboard)
{
    auto& processor = makeProcessor();
    auto& editor = openEditor (processor);
    editor.stopFrames();
    editor.frameTick();

    auto pasteEnabled = [] (const juce::PopupMenu& menu)
    {
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            if (it.getItem().itemID == MenuId::pasteState)
                return it.getItem().isEnabled;

        ADD_FAILURE() << "no paste entry";
        return false;
    };

    EXPECT_FALSE (pasteEnabled (editor.buildContextMenu ({})));
    EXPECT_FALSE (pasteEnabled (editor.getPresetSelector().buildPresetMenu()));

    editor.handleMenuResult (MenuId::copyState);
    EXPECT_TRUE (pasteEnabled (editor.buildContextMenu ({})));
    EXPECT_TRUE (pasteEnabled (editor.getPresetSelector().buildPresetMenu()));
}
