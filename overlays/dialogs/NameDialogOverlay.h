#pragma once

#include "core/presets/PresetName.h"
#include "overlays/base/AbstractOverlay.h"
#include "widgets/controls/BetterTextEditor.h"

// What a name typed into the preset and instance dialogs may hold.
namespace NameRules
{
inline constexpr int maximumLength = PresetName::maximumLength;
inline constexpr const char* allowedCharacters = PresetName::allowedCharacters;

// Single line, at most 32 characters of the allowed set, regular font at 14 * scale.
void configureEditor (juce::TextEditor& editor);
} // namespace NameRules

// A dialog that asks for a name: a question, a label, the name field and a
// confirm and a cancel button. Every text change validates the name and
// enables or disables the confirm button; Return confirms only while the
// confirm button is enabled. Confirming runs the subclass's confirm step,
// which sends its action string, and then asks to be closed.
//
// Message thread only.
class NameDialogOverlay : public WindowOverlay,
                          public juce::TextEditor::Listener
{
public:
    NameDialogOverlay (const juce::String& titleText, const juce::String& question, const juce::String& label,
                       const juce::String& confirmText, const juce::String& nameEditorName);
    ~NameDialogOverlay() override;

    juce::TextEditor& getNameEditor() noexcept { return nameEditor; }
    juce::TextButton& getConfirmButton() noexcept { return confirmButton; }
    juce::TextButton& getCancelButton() noexcept { return cancelButton; }

    // The field's text without leading and trailing white space.
    juce::String getTrimmedName() const { return nameEditor.getText().trim(); }

    void setScale (float newScale, bool force = false) override;
    void resized() override;
    void paint (juce::Graphics& g) override;
    void buttonClicked (juce::Button* button) override;
    void textEditorTextChanged (juce::TextEditor&) override;
    void textEditorReturnKeyPressed (juce::TextEditor&) override;

    // Re-runs the validation on the current text.
    void revalidate();

protected:
    // Whether the confirm button may be pressed for this trimmed name.
    virtual bool isAcceptable (const juce::String& trimmedName) const = 0;
    // Sends the action string (the base then asks to be closed).
    virtual void confirm() = 0;

    BetterTextEditor nameEditor;
    juce::TextButton confirmButton, cancelButton { "Cancel" };

private:
    void confirmAndClose();

    juce::String question, label;
};
