#include "services/desktop/InputShield.h"

InputShield::InputShield()
{
    setOpaque (false);
    setAlwaysOnTop (true);
    setInterceptsMouseClicks (true, false);
    // A click on it leaves the focus where it is: onClick decides.
    setMouseClickGrabsKeyboardFocus (false);
}

InputShield::~InputShield()
{
    uncover();
}

void InputShield::cover (juce::Component& area)
{
    uncover();

    covered = &area;
    setWantsKeyboardFocus (onKey != nullptr);
    setBounds (area.getLocalBounds());
    area.addAndMakeVisible (this);
    toFront (false);
    area.addComponentListener (this);

    if (onKey != nullptr && area.hasKeyboardFocus (true))
        grabKeyboardFocus();
}

void InputShield::uncover()
{
    if (covered == nullptr)
        return;

    covered->removeComponentListener (this);
    covered->removeChildComponent (this);
    covered = nullptr;
}

void InputShield::mouseDown (const juce::MouseEvent&)
{
    if (onClick)
        onClick();
}

bool InputShield::keyPressed (const juce::KeyPress& key)
{
    if (! onKey)
        return false;

    onKey (key);
    return true;
}

void InputShield::componentMovedOrResized (juce::Component& component, bool, bool wasResized)
{
    if (wasResized && &component == covered)
        setBounds (component.getLocalBounds());
}

void InputShield::componentBeingDeleted (juce::Component& component)
{
    if (&component == covered)
        uncover();
}
