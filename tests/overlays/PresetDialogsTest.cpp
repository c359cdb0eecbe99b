/*
 * Drives the preset and instance-name dialogs through their public controls, and checks what they
 * enable and what they send. The fixture gives each test a fresh data folder and a processor whose
 * slot 8 holds the user preset "Wide Bass", so name clashes can be tested against it. Text goes in
 * through MessagePump::type. Requests and close requests are caught by an OverlayLog attached to
 * the dialog, and the tests flush the message pump before reading that log. The size and layout
 * tests compare pixel bounds at scales 1.0 and 1.5.
 */
#include "core/controller/ParamController.h"
#include "plugin/KvlHalyardAudioProcessor.h"
#include "overlays/dialogs/ConfirmationOverlays.h"
#include "overlays/dialogs/EditInstanceNameOverlay.h"
#include "overlays/dialogs/UserPresetOverlays.h"
#include "tests/common/MessagePump.h"
#include "tests/common/TestDataFolder.h"
#include "tests/overlays/OverlayLog.h"

#include <gtest/gtest.h>

// The preset and instance dialogs: name validation, Return, what they send.

namespace
{
// Calls the editor's Return callback directly, in place of a key press, so no key events are
// needed.
void pressReturn (NameDialogOverlay& dialog)
{
    dialog.textEditorReturnKeyPressed (dialog.getNameEditor());
}

class PresetDialogs : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The folder is renewed before the processor is built, so presets saved by earlier tests
        // cannot cause name clashes.
        TestDataFolder::makeFresh();
        processor = std::make_unique<KvlHalyardAudioProcessor>();
        // Slot 8 now holds "Wide Bass". The validation cases below treat that name as taken, in
        // any letter case and after trimming.
        ASSERT_TRUE (controller().saveAsUserPreset (8, "Wide Bass"));
    }

    ParamController& controller() { return processor->getParamController(); }

    std::unique_ptr<KvlHalyardAudioProcessor> processor;
};
} // namespace

TEST_F (PresetDialogs, CreateNameValidation)
{
    struct Case
    {
        const char* typed;
        bool enabled;
    };

    // The cases run in turn on one dialog, so each expected button state must hold whatever was
    // typed before it. Preset names are trimmed and compared without regard to case, against
    // factory and user presets alike.
    const Case cases[] = {
        { "", false },
        { "   ", false },          // blank
        { "Default", false },      // a factory preset's name
        { "default", false },      // in any case
        { "WIDE BASS", false },    // a user preset's name
        { " Wide Bass ", false },  // compared trimmed
        { "Deep Sub", true },
        { " Deep Sub ", true },
    };

    AddUserPresetOverlay dialog ("CREATE USER PRESET", controller());
    EXPECT_FALSE (dialog.getConfirmButton().isEnabled()) << "starts disabled";

    for (const auto& c : cases)
    {
        MessagePump::type (dialog.getNameEditor(), c.typed);
        EXPECT_EQ (dialog.getConfirmButton().isEnabled(), c.enabled) << "'" << c.typed << "'";
    }
}

TEST_F (PresetDialogs, ReturnConfirmsOnlyWhatTheButtonWould)
{
    // Each input gets a fresh dialog and log, so a close from one case cannot leak into the next.
    // Of the four inputs only " Deep Sub " is valid. The blank input, the whitespace and the
    // factory name in another case must send nothing and must not close the dialog.
    for (const auto* typed : { "", "   ", "default", " Deep Sub " })
    {
        AddUserPresetOverlay dialog ("CREATE USER PRESET", controller());
        OverlayLog log (dialog);
        MessagePump::type (dialog.getNameEditor(), typed);
        pressReturn (dialog);
        MessagePump::flush();

        const bool accepted = juce::String (typed) == " Deep Sub ";
        EXPECT_EQ (log.actions, accepted ? juce::StringArray ("addUserPresetOverlay_add") : juce::StringArray())
            << "'" << typed << "'";
        EXPECT_EQ (log.closeRequests, accepted ? 1 : 0) << "'" << typed << "'";

        if (accepted)
        {
            ASSERT_EQ (log.requests.size(), 1u);
            ASSERT_TRUE (std::holds_alternative<OverlayRequests::AddUserPreset> (log.requests[0]));
            EXPECT_EQ (std::get<OverlayRequests::AddUserPreset> (log.requests[0]).name, "Deep Sub") << "sent trimmed";
            EXPECT_EQ (log.closedAfterRequests, std::vector<int> { 1 }) << "the request arrives before the close request";
        }
    }
}

TEST_F (PresetDialogs, OverwriteKeepsItsOwnNameAndRefusesOthers)
{
    OverwriteUserPresetOverlay dialog ("OVERWRITE USER PRESET", controller());
    // Opened for slot 8 with that slot's current name, the dialog starts enabled: an overwrite may
    // keep the preset's own name.
    dialog.setPreset (8, "Wide Bass");
    EXPECT_EQ (dialog.getSlotIndex(), 8);
    EXPECT_EQ (dialog.getNameEditor().getText(), "Wide Bass");
    EXPECT_TRUE (dialog.getConfirmButton().isEnabled());

    struct Case
    {
        const char* typed;
        bool enabled;
    };

    // The preset's own name is accepted only with its exact case. "wide bass" is refused, like the
    // factory name "Default".
    for (const auto& c : { Case { "Wide Bass", true }, Case { "Default", false }, Case { "wide bass", false },
                           Case { "Wider Bass", true }, Case { "  ", false } })
    {
        MessagePump::type (dialog.getNameEditor(), c.typed);
        EXPECT_EQ (dialog.getConfirmButton().isEnabled(), c.enabled) << c.typed;
    }

    // The log is attached only after the validation loop, so it sees just the final confirm click.
    OverlayLog log (dialog);
    MessagePump::type (dialog.getNameEditor(), "Wider Bass");
    dialog.getConfirmButton().triggerClick();
    MessagePump::flush();
    EXPECT_EQ (log.actions, juce::StringArray ("overwriteUserPresetOverlay_add"));
    ASSERT_EQ (log.requests.size(), 1u);
    const auto& overwrite = std::get<OverlayRequests::OverwriteUserPreset> (log.requests[0]);
    EXPECT_EQ (overwrite.name, "Wider Bass");
    EXPECT_EQ (overwrite.slot, 8) << "the slot it was opened for";
}

TEST_F (PresetDialogs, RenameValidatesTheTrimmedName)
{
    // A second processor takes "Kick Bus". The cases below refuse that name even though the dialog
    // is given only the first processor.
    KvlHalyardAudioProcessor other;
    other.setInstanceName ("Kick Bus", false);
    processor->setInstanceName ("Bass Bus", false);

    EditInstanceNameOverlay dialog ("RENAME INSTANCE", *processor);
    EXPECT_EQ (dialog.getNameEditor().getText(), "Bass Bus");
    EXPECT_FALSE (dialog.getConfirmButton().isEnabled()) << "its own name is taken";

    struct Case
    {
        const char* typed;
        bool enabled;
    };

    // Unlike preset names, instance names are compared with case: "kick bus" is accepted while
    // "Kick Bus" is not. Trimming still applies.
    for (const auto& c : { Case { "", false }, Case { "   ", false }, Case { "Kick Bus", false },
                           Case { " Kick Bus ", false }, Case { "kick bus", true }, Case { " Snare Bus ", true } })
    {
        MessagePump::type (dialog.getNameEditor(), c.typed);
        EXPECT_EQ (dialog.getConfirmButton().isEnabled(), c.enabled) << "'" << c.typed << "'";
    }

    // Return on a blank name does nothing; on a good one it renames, trimmed.
    OverlayLog log (dialog);
    MessagePump::type (dialog.getNameEditor(), "  ");
    pressReturn (dialog);
    MessagePump::flush();
    EXPECT_TRUE (log.actions.isEmpty());
    EXPECT_EQ (processor->getInstanceName(), "Bass Bus");

    MessagePump::type (dialog.getNameEditor(), " Snare Bus ");
    pressReturn (dialog);
    MessagePump::flush();
    // The rename is applied to the processor itself, trimmed. It is also reported as one action
    // and one close request.
    EXPECT_EQ (processor->getInstanceName(), "Snare Bus");
    EXPECT_EQ (log.actions, juce::StringArray ("editInstanceNamerOverlay_rename"));
    EXPECT_EQ (log.closeRequests, 1);
}

TEST_F (PresetDialogs, NameFieldsTakeAtMost32AllowedCharacters)
{
    AddUserPresetOverlay dialog ("CREATE USER PRESET", controller());
    auto& editor = dialog.getNameEditor();

    // Disallowed characters are dropped on insert instead of refusing the whole text. Here '.' and
    // '_' vanish, while letters, digits, space, parentheses, '-', '+' and ',' stay.
    editor.insertTextAtCaret ("Bass.Mono_1 (x)-+,");
    EXPECT_EQ (editor.getText(), "BassMono1 (x)-+,");

    editor.setText ({}, false);
    // Forty characters are cut to the 32-character limit rather than rejected.
    editor.insertTextAtCaret (juce::String::repeatedString ("a", 40));
    EXPECT_EQ (editor.getText().length(), 32);
}

TEST_F (PresetDialogs, ConfirmationDialogsSendTheirActionThenClose)
{
    struct Case
    {
        // A factory is used because each dialog type is built differently, and the delete dialog
        // needs its preset set before it is used.
        std::function<std::unique_ptr<ConfirmationOverlay>()> make;
        const char* action;
        bool hasCancel;
    };

    const Case cases[] = {
        { []
          {
              auto dialog = std::make_unique<DeleteUserPresetOverlay> ("DELETE USER PRESET");
              dialog->setPreset (8, "Wide Bass");
              return dialog;
          },
          "deleteUserPresetOverlay_delete", true },
        { [] { return std::make_unique<RevertDefaultPresetOverlay> ("REVERT DEFAULT PRESET"); },
          "revertDefaultPresetOverlay_revert", true },
        { [] { return std::make_unique<OverwriteDefaultPresetOverlay> ("OVERWRITE DEFAULT PRESET"); },
          "overwriteDefaultPresetOverlay_overwrite", true },
        { [] { return std::make_unique<CannotCreatePresetOverlay> ("ALL USER PRESET SLOTS IN USE"); }, "", false },
    };

    for (const auto& c : cases)
    {
        auto dialog = c.make();
        OverlayLog log (*dialog);
        dialog->getConfirmButton().triggerClick();
        MessagePump::flush();
        // An empty action string in a case stands for "no request at all".
        EXPECT_EQ (log.actions, juce::String (c.action).isEmpty() ? juce::StringArray() : juce::StringArray (c.action));
        EXPECT_EQ (log.closeRequests, 1) << c.action;
        // {n} here means the single close came after all n requests, so handlers see the request
        // before the dialog asks to close.
        EXPECT_EQ (log.closedAfterRequests, std::vector<int> { (int) log.requests.size() }) << c.action;
        EXPECT_EQ (dialog->getCancelButton() != nullptr, c.hasCancel) << c.action;

        // Only the delete dialog carries data. Its request names slot 8 and the preset, and its
        // question quotes the preset name.
        if (auto* remove = dynamic_cast<DeleteUserPresetOverlay*> (dialog.get()))
        {
            ASSERT_EQ (log.requests.size(), 1u);
            const auto& request = std::get<OverlayRequests::DeleteUserPreset> (log.requests[0]);
            EXPECT_EQ (request.slot, 8) << "the slot it was opened for";
            EXPECT_EQ (request.presetName, "Wide Bass");
            EXPECT_EQ (remove->getQuestion(), "You are about to delete \"Wide Bass\", are you sure?");
        }

        if (auto* cancel = dialog->getCancelButton())
        {
            // A second log on the same dialog counts only the cancel click. Cancel closes the
            // dialog without sending any request.
            OverlayLog cancelLog (*dialog);
            cancel->triggerClick();
            MessagePump::flush();
            EXPECT_TRUE (cancelLog.actions.isEmpty()) << c.action;
            EXPECT_EQ (cancelLog.closeRequests, 1) << c.action;
        }
    }
}

TEST_F (PresetDialogs, SizesAtEachScale)
{
    struct Case
    {
        std::function<std::unique_ptr<WindowOverlay>()> make;
        const char* name;
        // Expected width and height at scale 1.5. The add, rename and revert dialogs share 540 by
        // 210, while the other confirmation dialogs differ by type.
        int width15, height15;
    };

    auto& c0 = controller();
    const Case cases[] = {
        { [&] { return std::make_unique<AddUserPresetOverlay> ("x", c0); }, "add", 540, 210 },
        { [&] { return std::make_unique<EditInstanceNameOverlay> ("x", *processor); }, "rename", 540, 210 },
        { [] { return std::make_unique<DeleteUserPresetOverlay> ("x"); }, "delete", 480, 165 },
        { [] { return std::make_unique<CannotCreatePresetOverlay> ("x"); }, "cannot", 480, 165 },
        { [] { return std::make_unique<OverwriteDefaultPresetOverlay> ("x"); }, "overwrite default", 495, 210 },
        { [] { return std::make_unique<RevertDefaultPresetOverlay> ("x"); }, "revert", 540, 210 },
    };

    for (const auto& c : cases)
    {
        auto dialog = c.make();
        dialog->setScale (1.5f);
        EXPECT_EQ (dialog->getWidth(), c.width15) << c.name;
        EXPECT_EQ (dialog->getHeight(), c.height15) << c.name;
    }
}

TEST_F (PresetDialogs, NameDialogLayoutAtScale)
{
    struct Case
    {
        float scale;
        juce::Rectangle<int> editor, confirm, cancel;
    };

    // At 1.5 most values are the 1.0 ones times 1.5 (114 becomes 171, 230 becomes 345). The button
    // row, however, sits at 152 and not 153, so the expected bounds are not a plain scaling of the
    // 1.0 layout.
    for (const auto& c : { Case { 1.0f, { 114, 66, 230, 20 }, { 226, 102, 120, 26 }, { 144, 102, 80, 26 } },
                           Case { 1.5f, { 171, 99, 345, 30 }, { 339, 152, 180, 39 }, { 216, 152, 120, 39 } } })
    {
        AddUserPresetOverlay dialog ("x", controller());
        dialog.setScale (c.scale);
        EXPECT_EQ (dialog.getNameEditor().getBounds(), c.editor) << c.scale;
        EXPECT_EQ (dialog.getConfirmButton().getBounds(), c.confirm) << c.scale;
        EXPECT_EQ (dialog.getCancelButton().getBounds(), c.cancel) << c.scale;
    }
}
