#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    A text button that keeps an item count and a selected index, for choices
    shown as a sub-menu or a swatch rather than as text. The mouse wheel steps
    the index (one item per notch, never past either end) and tells the
    button's listeners the direction; a click is an ordinary button click,
    which owners use to show the choices.

    While the mouse is dragged the button keeps its over and down looks as
    they were at the press; they change again at the release.

    Message thread only.
*/
class SubMenuComboButton : public juce::TextButton
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;

        // One wheel notch over the button: +1 towards the next item, -1
        // towards the previous one. Called before the button's own index
        // moves, and also when it cannot move (at either end, or with no
        // items). A smooth (trackpad) scroll calls nothing.
        virtual void wheelStepped (SubMenuComboButton* button, int direction);
    };

    SubMenuComboButton();
    ~SubMenuComboButton() override;

    // Listeners are not owned; they are called from the last added to the
    // first, and may remove themselves (or delete the button) during a call.
    void addComboListener (Listener*);
    void removeComboListener (Listener*);

    [[nodiscard]] int getNumItems() const noexcept { return numItems; }
    [[nodiscard]] int getSelectedIndex() const noexcept { return selectedIndex; }

    // Sets the item count (negative counts as 0) and keeps the selected index
    // within it.
    void setNumItems (int count);

    // Stores `index` kept within 0 .. item count - 1 (0 with no items);
    // repaints when it changed. Tells no one.
    void setSelectedIndex (int index);

    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    // A release away from the button is no click, although the drag left its
    // look as it was at the press.
    void mouseUp (const juce::MouseEvent&) override;

private:
    juce::ListenerList<Listener> comboListeners;
    juce::Point<int> lastDragPosition;
    int numItems = 0;
    int selectedIndex = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SubMenuComboButton)
};
