#pragma once

#include "overlays/base/AbstractOverlay.h"

#include <optional>

// A dialog that asks one question and answers with one confirm button (and a
// "Cancel" unless it only informs). The confirm button sends the dialog's
// request, when it has one, and then asks to be closed.
//
// Message thread only.
class ConfirmationOverlay : public WindowOverlay
{
public:
    // Where the buttons go: beside each other like the name dialogs', the
    // wider "Yes, Delete" pair, or one "Ok" button alone.
    enum class Buttons
    {
        nameDialogPair,
        deletePair,
        okOnly
    };

    struct Setup
    {
        juce::String question;
        juce::String confirmText;
        std::optional<OverlayRequest> request; // none: the confirm button only closes
        Buttons buttons = Buttons::nameDialogPair;
        double width = 360.5, height = 140.5; // unscaled, with their half
        bool fixedQuestionBaseline = false;   // the first baseline at 30 whatever the scale
    };

    ConfirmationOverlay (const juce::String& titleText, Setup setup);
    ~ConfirmationOverlay() override;

    juce::TextButton& getConfirmButton() noexcept { return confirmButton; }
    juce::TextButton* getCancelButton() noexcept { return cancelButton.get(); }
    const juce::String& getQuestion() const noexcept { return setup.question; }

    void setScale (float newScale, bool force = false) override;
    void resized() override;
    void paint (juce::Graphics& g) override;
    void buttonClicked (juce::Button* button) override;

protected:
    void setQuestion (const juce::String& question);
    void setRequest (OverlayRequest request) { setup.request = std::move (request); }

private:
    Setup setup;
    juce::TextButton confirmButton;
    std::unique_ptr<juce::TextButton> cancelButton;
};

// "DELETE USER PRESET": names the preset; asks for the deletion of the slot
// it was opened for, which the editor does only while that slot is still the
// current one.
class DeleteUserPresetOverlay final : public ConfirmationOverlay
{
public:
    explicit DeleteUserPresetOverlay (const juce::String& titleText);

    // The preset the dialog is about: its question names it, and its
    // request carries the slot and the name.
    void setPreset (int slotIndex, const juce::String& name);
};

// "OVERWRITE DEFAULT PRESET": asks for the current values to become the default.
class OverwriteDefaultPresetOverlay final : public ConfirmationOverlay
{
public:
    explicit OverwriteDefaultPresetOverlay (const juce::String& titleText);
};

// "REVERT DEFAULT PRESET": asks for the factory default back.
class RevertDefaultPresetOverlay final : public ConfirmationOverlay
{
public:
    explicit RevertDefaultPresetOverlay (const juce::String& titleText);
};

// "ALL USER PRESET SLOTS IN USE": informs only.
class CannotCreatePresetOverlay final : public ConfirmationOverlay
{
public:
    explicit CannotCreatePresetOverlay (const juce::String& titleText);
};
