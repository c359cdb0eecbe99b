#include "unshipped/controls/SubMenuComboButton.h"

#include "unshipped/controls/WheelDirection.h"

#include <algorithm>

void SubMenuComboButton::Listener::wheelStepped (SubMenuComboButton*, int)
{
}

SubMenuComboButton::SubMenuComboButton()
{
    setRepaintsOnMouseActivity (false);
    setPaintingIsUnclipped (true);
    setBufferedToImage (false);
}

SubMenuComboButton::~SubMenuComboButton() = default;

void SubMenuComboButton::addComboListener (Listener* listener)
{
    comboListeners.add (listener);
}

void SubMenuComboButton::removeComboListener (Listener* listener)
{
    comboListeners.remove (listener);
}

void SubMenuComboButton::setNumItems (int count)
{
    numItems = std::max (count, 0);
    setSelectedIndex (selectedIndex);
}

void SubMenuComboButton::setSelectedIndex (int index)
{
    // The last valid index is count - 1: an index equal to the count would
    // name an item that does not exist.
    const int clamped = std::clamp (index, 0, std::max (numItems - 1, 0));

    if (clamped != selectedIndex)
    {
        selectedIndex = clamped;
        repaint();
    }
}

void SubMenuComboButton::mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails& wheel)
{
    if (! isEnabled() || wheel.deltaY == 0.0f)
        return;

    const int dir = comboWheelDirection (wheel);

    // A smooth scroll has no direction: nobody is told of it.
    if (dir == 0)
        return;

    juce::Component::BailOutChecker checker (this);
    comboListeners.callChecked (checker, [this, dir] (Listener& l) { l.wheelStepped (this, dir); });

    if (checker.shouldBailOut())
        return;

    if (dir > 0 && selectedIndex + 1 < numItems)
        setSelectedIndex (selectedIndex + 1);
    else if (dir < 0 && selectedIndex >= 1)
        setSelectedIndex (selectedIndex - 1);
}

void SubMenuComboButton::mouseDrag (const juce::MouseEvent& e)
{
    // The button's own drag handling is skipped, so its over and down states
    // stay as they were until the release.
    lastDragPosition = e.getPosition();
}

void SubMenuComboButton::mouseUp (const juce::MouseEvent& e)
{
    // The text button clicks when it was down and over at the release; with
    // the drag not updating that state, a press dragged away would still
    // click. Where the release really is decides.
    if (! reallyContains (e.getEventRelativeTo (this).getPosition(), true))
        setState (juce::Button::buttonNormal);

    juce::TextButton::mouseUp (e);
}
