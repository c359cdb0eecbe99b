#pragma once

#include "overlays/dialogs/NameDialogOverlay.h"

class SableMoorLabsAudioProcessor;

// "RENAME INSTANCE": the instance's name, which may become any name (trimmed,
// not blank) that no instance of the process carries. The dialog renames
// the instance itself and then tells the editor so, which has nothing left
// to do.
class EditInstanceNameOverlay final : public NameDialogOverlay
{
public:
    EditInstanceNameOverlay (const juce::String& titleText, SableMoorLabsAudioProcessor& processor);

    // Whether any live instance, this one included, carries exactly this name.
    [[nodiscard]] static bool instanceNameTaken (const juce::String& name);

protected:
    bool isAcceptable (const juce::String& trimmedName) const override;
    void confirm() override;

private:
    SableMoorLabsAudioProcessor& processor;
};
