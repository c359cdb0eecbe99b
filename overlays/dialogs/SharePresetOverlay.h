#pragma once

#include "overlays/base/AbstractOverlay.h"
#include "widgets/controls/BetterTextEditor.h"

// "SHARE PRESET": shows the share code, lets the user add a preset name to
// it, copies it to the clipboard or hands it to the mail program. It sends
// no action string and is closed only by the window's close button.
//
// Message thread only.
class SharePresetOverlay final : public WindowOverlay,
                                 public juce::TextEditor::Listener
{
public:
    SharePresetOverlay (const juce::String& titleText, const juce::String& productName);
    ~SharePresetOverlay() override;

    // Stores the code, shows it, and empties the name field.
    void setCode (const juce::String& code);
    const juce::String& getCode() const noexcept { return code; }

    // The stored code with the name field's text as its preset-name attribute.
    [[nodiscard]] juce::String composeShareCode() const;

    juce::TextEditor& getCodeEditor() noexcept { return codeEditor; }
    juce::TextEditor& getNameEditor() noexcept { return nameEditor; }
    juce::TextButton& getCopyButton() noexcept { return copyButton; }
    juce::TextButton& getMailButton() noexcept { return mailButton; }

    void setScale (float newScale, bool force = false) override;
    void resized() override;
    void paint (juce::Graphics& g) override;
    void buttonClicked (juce::Button* button) override;
    void textEditorTextChanged (juce::TextEditor& editor) override;
    void textEditorReturnKeyPressed (juce::TextEditor&) override {}

private:
    looks::LfTextEditor codeLookAndFeel;
    juce::TextButton copyButton { "Copy to Clipboard" }, mailButton { "Share via e-mail" };
    juce::TextEditor codeEditor;
    BetterTextEditor nameEditor { {} };
    juce::String code;
    juce::String productName;
};
