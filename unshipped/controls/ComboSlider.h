#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    A combo box for compact panels whose selection also moves with the mouse
    wheel (one item per notch) and with vertical dragging (one item per 50
    pixels, downwards for the next item). Its item pop-up opens on the release
    of a plain click, not on the press, so that a drag never opens it; an
    Alt-click selects the default item.

    Selections it makes itself reach the combo box's listeners asynchronously.
    Message thread only.
*/
class ComboSlider : public juce::ComboBox
{
public:
    ComboSlider();
    ~ComboSlider() override;

    // A wheel event is taken only when it was passed up from a child (the
    // text label); one aimed at the box itself is ignored while
    // `ignoreDirectWheel` is set. The framework delivers a wheel turn over the
    // label twice, to the label's parent and to the label's mouse listeners:
    // this keeps it to one step.
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;

    // Vertical dragging changes the item; owners may switch it off.
    bool dragEnabled = true;
    bool ignoreDirectWheel = true;
    // The item index an Alt-click selects (nothing when outside the items).
    int defaultItemIndex = 0;

    // The pixels of vertical movement that step one item.
    static constexpr int dragStepPixels = 50;

    [[nodiscard]] bool isMousePressed() const noexcept { return isPressed; }
    [[nodiscard]] bool didDragChangeItem() const noexcept { return dragChangedItem; }
    [[nodiscard]] bool didClickOpenPopup() const noexcept { return popupOpenedByClick; }

private:
    // Selects the item at `index` by its id, telling listeners asynchronously.
    void selectIndex (int index);

    juce::Point<int> dragAnchor;        // at the press, then at the last item change by dragging
    juce::Point<int> lastMousePosition; // the last position the mouse handlers saw
    bool isPressed = false;
    bool dragChangedItem = false;
    bool popupOpenedByClick = false;
    bool altPressed = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ComboSlider)
};
