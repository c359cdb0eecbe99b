/*
 * Turns a combo box into a stepping control: the wheel and vertical drags move the selection one
 * item at a time, and the item pop-up opens only from mouseUp. mouseDown clears the per-press
 * flags and sets the drag anchor, mouseDrag steps and moves the anchor, and mouseUp reads those
 * flags to decide whether the release counts as a plain click. Every step goes through
 * selectIndex, so listeners hear of it asynchronously.
 */
#include "unshipped/controls/ComboSlider.h"

#include "unshipped/controls/WheelDirection.h"

ComboSlider::ComboSlider() : juce::ComboBox (juce::String())
{
    setRepaintsOnMouseActivity (false);
    setPaintingIsUnclipped (true);
    setBufferedToImage (false);
}

ComboSlider::~ComboSlider() = default;

void ComboSlider::selectIndex (int index)
{
    // ComboBox selects by id, so the index is turned into its id first; the callers here pass only
    // indices inside the items.
    setSelectedId (getItemId (index), juce::sendNotificationAsync);
}

void ComboSlider::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    if (! isEnabled() || wheel.deltaY == 0.0f)
        return;

    if (ignoreDirectWheel && e.eventComponent == e.originalComponent)
        return;

    // A smooth scroll gives 0 and so falls through both branches below.
    const int dir = comboWheelDirection (wheel);
    const int index = getSelectedItemIndex();

    // There is no wrap-around. With nothing selected the index is -1, so a step forward picks item
    // 0 and a step back does nothing.
    if (dir > 0 && index + 1 < getNumItems())
        selectIndex (index + 1);
    else if (dir < 0 && index > 0)
        selectIndex (index - 1);
}

void ComboSlider::mouseDown (const juce::MouseEvent& e)
{
    // The framework's press handling is left out on purpose: it would open
    // the pop-up on the press, before we know whether this is a drag.
    if (e.mods.isAltDown() && isEnabled())
    {
        // An out-of-range default such as -1 selects nothing, but altPressed is still set, so the
        // release opens no pop-up.
        if (defaultItemIndex >= 0 && defaultItemIndex < getNumItems())
            selectIndex (defaultItemIndex);

        altPressed = true;
    }

    // These start cleared on each press; mouseUp decides from them.
    dragChangedItem = false;
    popupOpenedByClick = false;
    isPressed = true;
    dragAnchor = e.getPosition();
    lastMousePosition = e.getPosition();
}

void ComboSlider::mouseDrag (const juce::MouseEvent& e)
{
    if (! isEnabled() || ! dragEnabled)
        return;

    // The distance is measured from the anchor, not from the press. With 50-pixel steps, a steady
    // drag down steps at 51 pixels, moves the anchor there, and steps again near 102 pixels from
    // the press.
    const int dy = e.getPosition().y - dragAnchor.y;
    const int index = getSelectedItemIndex();
    bool changed = false;

    if (dy > dragStepPixels && index + 1 < getNumItems())
    {
        selectIndex (index + 1);
        changed = true;
    }
    else if (dy < -dragStepPixels && index > 0)
    {
        selectIndex (index - 1);
        changed = true;
    }

    if (changed)
    {
        dragAnchor = e.getPosition();
        dragChangedItem = true;
    }

    lastMousePosition = e.getPosition();
}

void ComboSlider::mouseUp (const juce::MouseEvent& e)
{
    isPressed = false;

    // Only a press that neither stepped the item nor was an Alt-click reaches the base press
    // handling, which shows the pop-up.
    if (! dragChangedItem && ! popupOpenedByClick && ! altPressed && isEnabled())
    {
        // The framework's press handling is what opens the item pop-up.
        juce::ComboBox::mouseDown (e);
        popupOpenedByClick = true;
    }
    else
    {
        popupOpenedByClick = false;
    }

    altPressed = false;
}

void ComboSlider::mouseExit (const juce::MouseEvent&)
{
    // The check includes child components, so the flag survives while the box or its label has
    // focus.
    if (! hasKeyboardFocus (true))
        popupOpenedByClick = false;
}

void ComboSlider::mouseDoubleClick (const juce::MouseEvent&)
{
}
