#pragma once

#include "overlays/dialogs/NameDialogOverlay.h"

class ParamController;

// "CREATE USER PRESET": asks for the new preset's name. The confirm button
// starts disabled and is enabled for a name no preset has (ignoring case).
// On confirmation it asks for a user preset of the trimmed name.
class AddUserPresetOverlay : public NameDialogOverlay
{
public:
    AddUserPresetOverlay (const juce::String& titleText, ParamController& controller);

protected:
    AddUserPresetOverlay (const juce::String& titleText, ParamController& controller, const juce::String& question,
                          const juce::String& confirmText);

    bool isAcceptable (const juce::String& trimmedName) const override;
    void confirm() override;

    ParamController& controller;
};

// "OVERWRITE USER PRESET": the current user preset's name, which may be
// changed into one no other preset has. It remembers the slot it was opened
// for and asks for that slot to be stored; the editor does so only while
// that slot is still the current one.
class OverwriteUserPresetOverlay final : public AddUserPresetOverlay
{
public:
    OverwriteUserPresetOverlay (const juce::String& titleText, ParamController& controller);

    // The preset the dialog is about: fills the field (no notification) and
    // leaves the confirm button enabled.
    void setPreset (int slotIndex, const juce::String& name);
    int getSlotIndex() const noexcept { return slotIndex; }

protected:
    bool isAcceptable (const juce::String& trimmedName) const override;
    void confirm() override;

private:
    int slotIndex = -1;
};
