/*
 * Drives an opened editor through Ctrl+C, Ctrl+V, menu results and direct copyState/pasteState
 * calls, then checks what the fixture records. It looks at the fake clipboard's text, the
 * controller's value texts and undo count, the info banner, the recorded prompts and the
 * launcher's opened URLs. Pasting is checked for good codes, clamped and unknown attributes,
 * rejected texts and byte order marks. It also covers the share dialog and a _preset_name
 * attribute that may become a user preset. Each test calls stopFrames, so frames run only where a
 * test calls frameTick itself.
 */
#include "tests/editor/EditorTestSupport.h"

#include "core/presets/ParamManager.h"
#include "editor/base/EditorMenus.h"
#include "overlays/dialogs/SharePresetOverlay.h"

// Copy puts the state on the clipboard as a share code; paste reads one back
// like a preset load, as a single undo step.

namespace
{
using Index = KvlHalyardAudioProcessor::ParameterIndex;

// Ctrl alone with 'c'; the third argument is the text character, left 0.
const juce::KeyPress ctrlC ('c', juce::ModifierKeys::ctrlModifier, 0);
} // namespace

TEST_F (EditorTest, CtrlCPutsOneLineWithoutHeaderAndCtrlVRestoresItAsOneStep)
{
    auto& processor = makeProcessor();
    auto& editor = openEditor (processor);
    editor.stopFrames();
    auto& controller = processor.getParamController();

    // freq goes through normalise so that it holds 95 in its own units; reflect is given 1.0f, its
    // top normalised value, which the expected code later shows as "On".
    controller.setParameterWithUndo (Index::freq, controller.getParameters()[Index::freq].normalise (95.0));
    controller.setParameterWithUndo (Index::reflect, 1.0f);
    // Snapshot the paste must bring back exactly.
    const auto copied = valueTexts (controller);

    // A handled key returns true; the copy must be one self-closed element with no XML declaration
    // and neither CR nor LF.
    EXPECT_TRUE (editor.keyPressed (ctrlC, &editor));
    const auto code = clipboard.text;
    EXPECT_TRUE (code.startsWith ("<KVLBrackwater ")) << code;
    EXPECT_TRUE (code.endsWith ("/>")) << code;
    EXPECT_FALSE (code.contains ("<?xml"));
    EXPECT_FALSE (code.containsAnyOf ("\r\n"));
    // No closing quote, so the check holds whatever decimals follow, such as 95.0.
    EXPECT_TRUE (code.contains ("freq=\"95")) << code;

    // Later edits, then the paste brings the copied state back.
    controller.setParameterWithUndo (Index::freq, controller.getParameters()[Index::freq].normalise (300.0));
    controller.setParameterWithUndo (Index::mix, 0.2f);
    controller.setParameterWithUndo (Index::reflect, 0.0f);
    const auto edited = valueTexts (controller);
    // The paste must add exactly one step on top of this count.
    const int stepsBefore = controller.lockUndoHistory()->getUndoCount();

    EXPECT_TRUE (editor.keyPressed (ctrlV, &editor));
    EXPECT_EQ (valueTexts (controller), copied);
    EXPECT_EQ (controller.lockUndoHistory()->getUndoCount(), stepsBefore + 1);
    EXPECT_EQ (editor.getInfoBanner(), nullptr) << "a valid code shows no notice";

    // One undo returns all three later edits at once, proving the paste was a single step.
    ASSERT_TRUE (controller.undo());
    EXPECT_EQ (valueTexts (controller), edited);

    // Pasting what is already there records nothing.
    ASSERT_TRUE (controller.redo());
    const int steps = controller.lockUndoHistory()->getUndoCount();
    // After the redo the state already equals the code, so pasting it again changes no value and
    // records no step.
    editor.pasteState (code);
    EXPECT_EQ (controller.lockUndoHistory()->getUndoCount(), steps);
}

TEST_F (EditorTest, OnlyCtrlWithCOrVIsACommand)
{
    auto& editor = openEditor (makeProcessor());
    editor.stopFrames();

    // An added Shift does not stop the copy.
    EXPECT_TRUE (editor.keyPressed (juce::KeyPress ('c', juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::shiftModifier, 0), &editor));
    EXPECT_TRUE (clipboard.text.startsWith ("<KVLBrackwater"));
    // Keys that are not commands return false, so they pass on to other handlers; Ctrl+X is not
    // treated as cut.
    EXPECT_FALSE (editor.keyPressed (juce::KeyPress ('c'), &editor));
    EXPECT_FALSE (editor.keyPressed (juce::KeyPress ('x', juce::ModifierKeys::ctrlModifier, 0), &editor));
}

TEST_F (EditorTest, PasteReadsKnownAttributesWithClampingAndIgnoresTheRest)
{
    auto& processor = makeProcessor();
    auto& editor = openEditor (processor);
    editor.stopFrames();
    auto& controller = processor.getParamController();

    // 9999 lies above the freq range, mix=25 is in range, colour is no parameter, and "steep" is
    // no slope text.
    editor.pasteState ("<KVLBrackwater freq=\"9999\" mix=\"25\" colour=\"blue\" _preset_name=\"Mine\" slope=\"steep\"/>");

    // Exact equality: an out-of-range value is clamped to the top of the range, 500.
    EXPECT_EQ (controller.getParameters()[Index::freq].getValue(), 500.0) << "clamped to the range";
    EXPECT_NEAR (controller.getParameters()[Index::mix].getValue(), 25.0, 1e-9);
    const auto& slope = controller.getParameters()[Index::slope];
    EXPECT_EQ (slope.getText(), slope.valueToText (slope.getDefaultValue()))
        << "a text that does not parse leaves the value alone";
    // The fresh processor had no steps, so freq and mix changing together count as one.
    EXPECT_EQ (controller.lockUndoHistory()->getUndoCount(), 1);
}

TEST_F (EditorTest, AnythingElseOnTheClipboardChangesNothingAndSaysSo)
{
    auto& processor = makeProcessor();
    auto& editor = openEditor (processor);
    editor.stopFrames();
    auto& controller = processor.getParamController();
    const auto before = valueTexts (controller);

    // Each text below must be refused both by canPaste and by the paste itself.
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

        // Closing the banner first means the check below sees a banner raised by this text, not by
        // the one before.
        editor.closeInfoBanner();
        EXPECT_TRUE (editor.keyPressed (ctrlV, &editor)) << text;
        EXPECT_EQ (valueTexts (controller), before) << text;
        // Zero because the processor is fresh and nothing in this loop may add a step.
        EXPECT_EQ (controller.lockUndoHistory()->getUndoCount(), 0) << text;
        ASSERT_NE (editor.getInfoBanner(), nullptr) << text;
        EXPECT_TRUE (editor.getInfoBanner()->getText().contains ("no KVL Brackwater state")) << text;
    }

    // Leading spaces and a trailing newline are trimmed before the code is read.
    clipboard.text = "  <KVLBrackwater mix=\"50\"/>\n";
    EXPECT_TRUE (editor.canPaste()) << "surrounding white space is fine";
}

TEST_F (EditorTest, ACodeAfterAByteOrderMarkPastes)
{
    auto& processor = makeProcessor();
    auto& editor = openEditor (processor);
    editor.stopFrames();
    auto& controller = processor.getParamController();
    // U+FEFF as a one-character string.
    const juce::String mark = juce::String::charToString (0xfeff);

    // As a text editor or a mail program saves a code it was given.
    const juce::String texts[] = {
        mark + "<KVLBrackwater mix=\"25\"/>",
        mark + mark + "<KVLBrackwater mix=\"25\"/>",
        " \r\n" + mark + " <KVLBrackwater mix=\"25\"/>\r\n",
    };

    for (const auto& text : texts)
    {
        // Mix is reset to 100 before each text, so each paste must itself bring it to 25.
        controller.setParameterWithUndo (Index::mix, controller.getParameters()[Index::mix].normalise (100.0));
        clipboard.text = text;
        EXPECT_TRUE (editor.canPaste()) << text;
        EXPECT_TRUE (editor.keyPressed (ctrlV, &editor)) << text;
        EXPECT_NEAR (controller.getParameters()[Index::mix].getValue(), 25.0, 1e-9) << text;
    }

    // A mark inside the code is part of it: no code.
    clipboard.text = "<KVLBrackwater" + mark + " mix=\"25\"/>";
    // The mark is only skipped in front of the code.
    EXPECT_FALSE (editor.canPaste());
}

TEST_F (EditorTest, PasteMenuEntriesFollowTheClipboard)
{
    auto& processor = makeProcessor();
    auto& editor = openEditor (processor);
    editor.stopFrames();
    editor.frameTick();

    // ADD_FAILURE makes a missing entry fail the test instead of passing as "disabled" in the
    // EXPECT_FALSE checks.
    auto pasteEnabled = [] (const juce::PopupMenu& menu)
    {
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            if (it.getItem().itemID == MenuId::pasteState)
                return it.getItem().isEnabled;

        ADD_FAILURE() << "no paste entry";
        return false;
    };

    // Before any copy, both menus keep their paste entries disabled.
    EXPECT_FALSE (pasteEnabled (editor.buildContextMenu ({})));
    EXPECT_FALSE (pasteEnabled (editor.getPresetSelector().buildPresetMenu()));

    // Copying through the menu puts a valid code on the clipboard, which enables paste in both
    // menus.
    editor.handleMenuResult (MenuId::copyState);
    EXPECT_TRUE (pasteEnabled (editor.buildContextMenu ({})));
    EXPECT_TRUE (pasteEnabled (editor.getPresetSelector().buildPresetMenu()));
}

TEST_F (EditorTest, ShareCodeAndMailAddressOfAGivenState)
{
    auto& processor = makeProcessor();
    auto& editor = openEditor (processor);
    editor.stopFrames();
    auto& controller = processor.getParamController();
    controller.setParameterWithUndo (Index::freq, controller.getParameters()[Index::freq].normalise (95.0));
    controller.setParameterWithUndo (Index::mix, controller.getParameters()[Index::mix].normalise (40.0));
    controller.setParameterWithUndo (Index::reflect, 1.0f);

    editor.copyState();
    // A plain copy carries no _preset_name, and it gives each value as its display text, e.g.
    // phase "Min. Phase" and analyzerSmoothing "1/12 oct".
    const juce::String expected = "<KVLBrackwater freq=\"95.0\" bypass=\"Off\" analyserIn=\"On\" analyserOut=\"On\" "
                                  "slope=\"50.0\" mix=\"40.0\" dynamic=\"Off\" reflect=\"On\" even=\"Off\" odd=\"Off\" "
                                  "analyserTilt=\"Off\" phase=\"Min. Phase\" fixedLatency=\"Off\" width=\"0.0\" "
                                  "filterEnergyFactor=\"100\" analyzerSmoothing=\"1/12 oct\" "
                                  "filterEnergyFactorNew=\"100.0\"/>";
    EXPECT_EQ (clipboard.text, expected);

    editor.handleMenuResult (MenuId::shareState);
    auto* share = dynamic_cast<SharePresetOverlay*> (editor.getDialogOverlay());
    ASSERT_NE (share, nullptr);
    MessagePump::type (share->getNameEditor(), "Low Mono");
    share->getMailButton().triggerClick();
    // The click's work is queued; flushing the message loop delivers it before the launcher is
    // checked.
    MessagePump::flush();

    ASSERT_EQ (launcher.openedUrls.size(), 1u);
    // Subject and body are percent-encoded (space as %20, newline as %0A), and the body wraps the
    // code between two marker lines. Here _preset_name is the first attribute, before freq.
    EXPECT_EQ (launcher.openedUrls[0],
               "mailto:?subject=KVL%20Brackwater%20Preset&body=This%20e-mail%20contains%20a%20KVL%20Brackwater%20Preset."
               "%20To%20load%20it%2C%20just%20copy%20and%20paste%20the%20code%20below%20into%20a%20KVL%20Brackwater%20"
               "instance.%0A%0A--------%20copy%20code%20below%20this%20line%20--------%0A%0A"
               "%3CKVLBrackwater%20_preset_name%3D%22Low%20Mono%22%20freq%3D%2295.0%22%20bypass%3D%22Off%22%20"
               "analyserIn%3D%22On%22%20analyserOut%3D%22On%22%20slope%3D%2250.0%22%20mix%3D%2240.0%22%20"
               "dynamic%3D%22Off%22%20reflect%3D%22On%22%20even%3D%22Off%22%20odd%3D%22Off%22%20"
               "analyserTilt%3D%22Off%22%20phase%3D%22Min.%20Phase%22%20fixedLatency%3D%22Off%22%20width%3D%220.0%22%20"
               "filterEnergyFactor%3D%22100%22%20analyzerSmoothing%3D%221%2F12%20oct%22%20"
               "filterEnergyFactorNew%3D%22100.0%22%2F%3E%0A%0A--------%20copy%20code%20above%20this%20line%20--------"
               "%0A%0A%0A");
}

namespace
{
// The user presets by name.
juce::StringArray userPresetNames (ParamController& controller)
{
    juce::StringArray names;

    // User slots follow the factory slots, so the scan starts at the factory count; names come out
    // in slot order.
    for (int i = controller.lockManager()->getFactorySlotCount(); i < controller.lockManager()->getNumSlots(); ++i)
        if (controller.lockManager()->isSlotUsed (i))
            names.add (controller.getPresetName (i));

    return names;
}
} // namespace

TEST_F (EditorTest, ACodeFromTheShareDialogWithANameBecomesThatUserPreset)
{
    auto& processor = makeProcessor();
    auto& editor = openEditor (processor);
    editor.stopFrames();
    auto& controller = processor.getParamController();
    controller.setParameterWithUndo (Index::mix, controller.getParameters()[Index::mix].normalise (40.0));

    // The name typed into the share dialog goes into the copied code.
    editor.handleMenuResult (MenuId::shareState);
    auto* share = dynamic_cast<SharePresetOverlay*> (editor.getDialogOverlay());
    ASSERT_NE (share, nullptr);
    // Spaces on both sides check that the copied code keeps the name unchanged while the stored
    // preset trims it.
    MessagePump::type (share->getNameEditor(), " Low Mono ");
    share->getCopyButton().triggerClick();
    MessagePump::flush();
    ASSERT_TRUE (clipboard.text.contains ("_preset_name=\" Low Mono \"")) << clipboard.text;
    editor.closeDialog();

    // Mix moves to 80 so the paste has to set 40 again.
    controller.setParameterWithUndo (Index::mix, controller.getParameters()[Index::mix].normalise (80.0));
    EXPECT_TRUE (editor.keyPressed (ctrlV, &editor));

    EXPECT_NEAR (controller.getParameters()[Index::mix].getValue(), 40.0, 1e-4);
    EXPECT_EQ (userPresetNames (controller), juce::StringArray ("Low Mono")) << "trimmed, as the add dialog stores it";
    // The paste makes the new preset the current one without marking it modified.
    const int slot = controller.lockManager()->getCurrentPreset();
    EXPECT_EQ (controller.getPresetName (slot), "Low Mono") << "the new preset is the current one";
    EXPECT_FALSE (controller.isPresetModified());
    EXPECT_EQ (editor.getInfoBanner(), nullptr) << "nothing to explain";

    // Stored in the file: another instance sees it.
    EXPECT_TRUE (makeProcessor().getParamController().presetNameExists ("Low Mono"));
}

TEST_F (EditorTest, APastedNameThatCannotBeAPresetStillPastesTheValuesAndSaysWhy)
{
    auto& processor = makeProcessor();
    auto& editor = openEditor (processor);
    editor.stopFrames();
    auto& controller = processor.getParamController();
    // "Mine" in slot 8 makes the "mine" case a clash; this shows the name comparison ignores case.
    ASSERT_TRUE (controller.saveAsUserPreset (8, "Mine"));

    struct Case
    {
        // Escapes such as &lt; and &#9; are decoded by the XML reader, so the names arrive with
        // '<', '>' and a tab.
        juce::String name; // as written into the code (escaped for XML)
        const char* notice;
    };

    const Case cases[] = {
        { "mine", "\"mine\" is the name of a preset already" },
        { "DEFAULT", "\"DEFAULT\" is the name of a preset already" },
        { "", "its name is empty" },
        { "   ", "its name is empty" },
        { "Under_score", "its name has characters a preset name cannot have" },
        { "Tag &lt;b&gt;", "its name has characters a preset name cannot have" },
        { "Tab&#9;inside", "its name has characters a preset name cannot have" },
        { juce::String::repeatedString ("x", 33), "its name is over 32 characters long" },
        { juce::String::repeatedString ("y", 1000), "its name is over 32 characters long" },
    };

    for (const auto& c : cases)
    {
        // Taken afresh for each case, as the check below compares against it.
        const auto presets = userPresetNames (controller);
        // Mix moves to 80 so that reaching 25 proves the values were pasted despite the refused
        // name.
        controller.setParameterWithUndo (Index::mix, controller.getParameters()[Index::mix].normalise (80.0));
        editor.closeInfoBanner();

        editor.pasteState ("<KVLBrackwater _preset_name=\"" + c.name + "\" mix=\"25\"/>");

        EXPECT_NEAR (controller.getParameters()[Index::mix].getValue(), 25.0, 1e-9) << c.notice;
        EXPECT_EQ (userPresetNames (controller), presets) << c.notice;
        ASSERT_NE (editor.getInfoBanner(), nullptr) << c.notice;
        // The banner joins a fixed lead-in, the case's reason and a full stop.
        EXPECT_EQ (editor.getInfoBanner()->getText(),
                   "State pasted, but no user preset made: " + juce::String (c.notice) + ".");
    }
}

TEST_F (EditorTest, APastedNameWithoutAFreeSlotStillPastesTheValuesAndSaysWhy)
{
    auto& processor = makeProcessor();
    auto& editor = openEditor (processor);
    editor.stopFrames();
    auto& controller = processor.getParamController();

    // Fills every free user slot with names like P12. The ASSERT ends the test on a failed save,
    // so the loop cannot spin on a slot that never fills.
    while (controller.findFreeUserSlot() >= 0)
        ASSERT_TRUE (controller.saveAsNewUserPreset ("P" + juce::String (controller.findFreeUserSlot())));

    const auto presets = userPresetNames (controller);
    editor.pasteState ("<KVLBrackwater _preset_name=\"One Too Many\" mix=\"25\"/>");

    EXPECT_NEAR (controller.getParameters()[Index::mix].getValue(), 25.0, 1e-9);
    EXPECT_EQ (userPresetNames (controller), presets);
    ASSERT_NE (editor.getInfoBanner(), nullptr);
    EXPECT_EQ (editor.getInfoBanner()->getText(),
               "State pasted, but no user preset made: all user preset slots are in use.");
    // The full-slots case is reported in the banner only; no prompt is recorded.
    EXPECT_TRUE (prompts.prompts.empty()) << "a notice, no box";
}
