#include "widgets/controls/BetterTextEditor.h"

BetterTextEditor::BetterTextEditor (const juce::String& name) : juce::TextEditor (name, 0)
{
    setRepaintsOnMouseActivity (false);
}

void BetterTextEditor::focusGained (FocusChangeType cause)
{
    // The dialogs treat both focus changes as the moment to take the text.
    juce::TextEditor::focusLost (cause);
}

void BetterTextEditor::focusLost (FocusChangeType cause)
{
    juce::TextEditor::focusLost (cause);
}
