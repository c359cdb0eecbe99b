#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    A slider's value box: JUCE's label, except that it never stays in JUCE's
    process-wide modal state.

    JUCE's label enters that state while its text editor is open, so that a
    click anywhere else ends the edit. But JUCE's VST2 wrapper, asked by the
    host to close the plug-in's window, only ends the modal state of whatever
    is modal and defers deleting the editor while anything was: the editor's
    window then stays inside the host's window, which the host destroys
    next, and the deferred deletion later asks the X server about a window
    that is gone, which Xlib's default error handler answers by ending the
    host's process.

    So the box leaves the modal state as soon as its editor opened, and does
    itself what that state did for it: while the box is open, a click
    anywhere in the process but on its text editor ends the edit, keeping
    what was typed. Return keeps it too, Escape drops it, and losing the
    keyboard focus to another component or to another window keeps it. A
    host that hides its window around the editor's takes the focus with it:
    the box then stays open with what was typed, for when the host shows the
    editor again (a click into the box gives it the keys back). The
    window taking the focus back when it learns late that it has it (JUCE's
    peer then gives it to its own component) is no loss: the text editor
    takes it back. The slider's own showTextBox would open the editor past
    these overrides; nothing of ours calls it.

    Message thread only.
*/
class ValueBox final : public juce::Label
{
public:
    ValueBox();
    ~ValueBox() override;

    void mouseUp (const juce::MouseEvent& event) override;
    void mouseDoubleClick (const juce::MouseEvent& event) override;
    void focusGained (FocusChangeType cause) override;

protected:
    void editorShown (juce::TextEditor* textEditor) override;
    void editorAboutToBeHidden (juce::TextEditor* textEditor) override;
    void textEditorTextChanged (juce::TextEditor& textEditor) override;
    void textEditorFocusLost (juce::TextEditor& textEditor) override;

private:
    // Ends the edit on a click outside the text editor, while it is open.
    class ClicksElsewhere final : public juce::MouseListener
    {
    public:
        explicit ClicksElsewhere (ValueBox& box) : owner (box) {}
        void mouseDown (const juce::MouseEvent& event) override;

    private:
        ValueBox& owner;
    };

    void leaveModalState();
    void watchClicks (bool watch);
    // When the focus only went to the window's own component, gives it back
    // to the text editor: true then.
    bool keepsTheFocusFrom (juce::TextEditor& textEditor);
    // The window is no longer on the screen, though JUCE shows it.
    [[nodiscard]] bool isHiddenByTheHost() const;

    ClicksElsewhere clicksElsewhere { *this };
    bool watchingClicks = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ValueBox)
};
