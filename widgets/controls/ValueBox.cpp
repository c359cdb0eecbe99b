#include "widgets/controls/ValueBox.h"

#include "widgets/base/WindowOnScreen.h"

ValueBox::ValueBox() = default;

ValueBox::~ValueBox()
{
    // The label drops an open editor without telling anyone.
    watchClicks (false);
}

// Each of JUCE's ways into the label's editor, then straight out of the modal
// state it entered there.

void ValueBox::mouseUp (const juce::MouseEvent& event)
{
    const juce::Component::SafePointer<ValueBox> self (this);
    juce::Label::mouseUp (event);

    if (self != nullptr)
        leaveModalState();
}

void ValueBox::mouseDoubleClick (const juce::MouseEvent& event)
{
    const juce::Component::SafePointer<ValueBox> self (this);
    juce::Label::mouseDoubleClick (event);

    if (self != nullptr)
        leaveModalState();
}

void ValueBox::focusGained (FocusChangeType cause)
{
    const juce::Component::SafePointer<ValueBox> self (this);
    juce::Label::focusGained (cause);

    if (self != nullptr)
        leaveModalState();
}

void ValueBox::leaveModalState()
{
    if (isCurrentlyModal (false))
        exitModalState (0);
}

//==============================================================================
void ValueBox::editorShown (juce::TextEditor* textEditor)
{
    watchClicks (true);
    juce::Label::editorShown (textEditor);
}

void ValueBox::editorAboutToBeHidden (juce::TextEditor* textEditor)
{
    watchClicks (false);
    juce::Label::editorAboutToBeHidden (textEditor);
}

void ValueBox::watchClicks (bool watch)
{
    if (watch == watchingClicks)
        return;

    watchingClicks = watch;

    if (watch)
        juce::Desktop::getInstance().addGlobalMouseListener (&clicksElsewhere);
    else
        juce::Desktop::getInstance().removeGlobalMouseListener (&clicksElsewhere);
}

void ValueBox::ClicksElsewhere::mouseDown (const juce::MouseEvent& event)
{
    auto* textEditor = owner.getCurrentTextEditor();

    if (textEditor == nullptr || event.eventComponent == textEditor || textEditor->isParentOf (event.eventComponent))
        return;

    owner.hideEditor (false);
}

bool ValueBox::keepsTheFocusFrom (juce::TextEditor& textEditor)
{
    // Only the window's own component: focus that went anywhere else, or out
    // of the window, is a real loss.
    auto* focused = juce::Component::getCurrentlyFocusedComponent();

    if (focused == nullptr || focused != getTopLevelComponent() || getCurrentTextEditor() != &textEditor)
        return false;

    textEditor.grabKeyboardFocus();
    return true;
}

// The label ends the edit from both when it finds it no longer has the focus.

void ValueBox::textEditorTextChanged (juce::TextEditor& textEditor)
{
    if (! keepsTheFocusFrom (textEditor))
        juce::Label::textEditorTextChanged (textEditor);
}

void ValueBox::textEditorFocusLost (juce::TextEditor& textEditor)
{
    if (! keepsTheFocusFrom (textEditor) && ! isHiddenByTheHost())
        juce::Label::textEditorFocusLost (textEditor);
}

bool ValueBox::isHiddenByTheHost() const
{
    // The focus went because the window left the screen (the server takes
    // it from a window that is no longer viewable): the edit waits for the
    // window to come back, as the editor's other windows do.
    return isShowing() && ! WindowOnScreen::isViewable (*this);
}
