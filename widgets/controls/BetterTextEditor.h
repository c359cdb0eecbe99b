#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The name and share-code field of the dialogs. Gaining keyboard focus is
// handled exactly like losing it: the undo transaction closes, the listeners
// hear textEditorFocusLost (asynchronously, as JUCE posts it) and the text is
// never selected as a whole on focus. Typing still reaches the field while it
// has keyboard focus. Message thread.
class BetterTextEditor : public juce::TextEditor
{
public:
    explicit BetterTextEditor (const juce::String& name = {});

    void focusGained (FocusChangeType cause) override;
    void focusLost (FocusChangeType cause) override;
};
