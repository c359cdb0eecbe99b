#include "editor/base/ClickFocus.h"

#include "services/desktop/InputShield.h"

ClickFocus::ClickFocus (juce::Component& e) : editor (e)
{
    editor.addMouseListener (this, true);
}

ClickFocus::~ClickFocus()
{
    editor.removeMouseListener (this);
}

void ClickFocus::mouseDown (const juce::MouseEvent& event)
{
    // A shield hands the click to the window it guards, which takes the focus.
    if (dynamic_cast<InputShield*> (event.eventComponent) != nullptr)
        return;

    // The framework has placed the focus for this click already: a clicked
    // component that takes the focus, or a parent of it below the editor,
    // has it now.
    for (auto* c = event.eventComponent; c != nullptr && c != &editor; c = c->getParentComponent())
        if (c->hasKeyboardFocus (false))
            return;

    editor.grabKeyboardFocus();
}
