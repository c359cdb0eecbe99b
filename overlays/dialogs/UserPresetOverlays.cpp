/*
 * Implements the create and overwrite preset dialogs on top of NameDialogOverlay. Each supplies an
 * acceptance test for the trimmed name and a confirm step that records the name and sends an
 * action string made of its prefix followed by "add". The overwrite dialog is built through the
 * protected constructor with its own question, button text and prefix, and its test lets the
 * slot's current name pass.
 */
#include "overlays/dialogs/UserPresetOverlays.h"

#include "core/controller/ParamController.h"

AddUserPresetOverlay::AddUserPresetOverlay (const juce::String& titleText, ParamController& paramController)
    : AddUserPresetOverlay (titleText, paramController, "You are about to create a new global user preset.",
                            "Create preset", "addUserPresetOverlay_")
{
    // Nothing typed yet: there is no name to create.
    confirmButton.setEnabled (false);
}

AddUserPresetOverlay::AddUserPresetOverlay (const juce::String& titleText, ParamController& paramController,
                                            const juce::String& questionText, const juce::String& confirmText,
                                            const juce::String& prefix)
    : NameDialogOverlay (titleText, questionText, "New preset name:", confirmText, "presetNameEditor"),
      controller (paramController), actionPrefix (prefix)
{
}

bool AddUserPresetOverlay::isAcceptable (const juce::String& trimmedName) const
{
    // The same rules a preset name from a pasted share code meets.
    return ! controller.checkNewPresetName (trimmedName).has_value();
}

void AddUserPresetOverlay::confirm()
{
    // Stored before the message goes out; with the default prefix the message is
    // "addUserPresetOverlay_add".
    confirmedName = getTrimmedName();
    sendActionMessage (actionPrefix + "add");
}

//==============================================================================
OverwriteUserPresetOverlay::OverwriteUserPresetOverlay (const juce::String& titleText, ParamController& paramController)
    : AddUserPresetOverlay (titleText, paramController, "You are about to overwrite the user preset.",
                            "Overwrite preset", "overwriteUserPresetOverlay_")
{
}

void OverwriteUserPresetOverlay::setPreset (int slot, const juce::String& name)
{
    slotIndex = slot;
    nameEditor.setText (name, false);
    // Enabled here because the text was set without notification, so no validation ran.
    confirmButton.setEnabled (true);
}

bool OverwriteUserPresetOverlay::isAcceptable (const juce::String& trimmedName) const
{
    if (trimmedName.isEmpty())
        return false;

    // A name no preset has passes, and so does the slot's own current name, so the preset can be
    // stored again under its unchanged name. If slot 2 is called Pad, "Pad" passes, while "Lead"
    // fails when another preset already has that name.
    return ! controller.presetNameExists (trimmedName) || trimmedName == controller.getPresetName (slotIndex);
}
