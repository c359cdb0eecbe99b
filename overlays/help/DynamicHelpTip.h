#pragma once

#include "overlays/help/HelpEnvironment.h"
#include "widgets/base/Scalable.h"
#include "widgets/lookandfeel/LookAndFeelOverlayVariants.h"

#include <juce_gui_basics/juce_gui_basics.h>

// The bubble of the inline help: a borderless window of its own on the
// desktop beside one help area of the editor, with a pointer towards the
// area, a soft shadow, a bold title and the wrapped description. The help
// overlay owns it, fills it and sets its window bounds; it ignores the mouse.
//
// Message thread only.
class DynamicHelpTip : public ScalableComponent
{
public:
    DynamicHelpTip();
    ~DynamicHelpTip() override;

    // The component whose coordinates the area is given in (the help overlay).
    void setTarget (juce::Component* newTarget) { target = newTarget; }
    // Where the displays and their user areas are read.
    void setEnvironment (const HelpEnvironment& newEnvironment) { environment = &newEnvironment; }

    // Stores the scale and gives the description the regular face at 15 *
    // scale, whether or not the scale changed.
    void setScale (float newScale, bool force = false) override;

    // The help area in the target's coordinates and the side the tip opens on
    // (0 below, 1 left, 2 above, 3 right, 4 below its middle, -1 automatic).
    void setArea (juce::Rectangle<int> areaInTarget, int newSide);
    juce::Rectangle<int> getArea() const noexcept { return area; }
    int getSide() const noexcept { return side; }

    void setTitle (const juce::String& newTitle);
    const juce::String& getTitle() const noexcept { return title; }

    // Puts the text into the description box and sizes the box to the text
    // laid out at the width the maximum width allows.
    void setDescription (const juce::String& text);
    juce::TextEditor& getDescriptionBox() noexcept { return description; }

    // The body's maximum width, unscaled.
    void setMaxWidth (int newMaxWidth) { maxWidth = newMaxWidth; }
    int getMaxWidth() const noexcept { return maxWidth; }

    // Fully transparent for a title of "*BLIND*": the tip holds its place but
    // nothing is seen.
    void setInvisible (bool shouldBeInvisible);

    // The shift that keeping the tip on screen applied; the pointer is drawn
    // against it so it still points at the area's centre.
    juce::Point<int> getPointerShift() const noexcept { return pointerShift; }
    void resetPointerShift() noexcept { pointerShift = {}; }

    // The body rectangle beside the area, in the target's coordinates
    // (window margins not included); lays the description box out and
    // updates the pointer shift.
    [[nodiscard]] juce::Rectangle<int> placeNextTo();

    // The side, or the automatic one for -1.
    [[nodiscard]] int chooseSide() const;

    // The shift that brings a screen rectangle onto the displays it touches.
    [[nodiscard]] juce::Point<int> keepOnScreen (juce::Rectangle<int> onScreen) const;

    void paint (juce::Graphics& g) override;

    // The title's font: the bold face at 16 * scale.
    [[nodiscard]] static juce::Font getTitleFont (float scale);

private:
    juce::Point<int> targetOrigin() const;
    void scaleChanged() override;

    juce::Point<int> pointerShift;
    looks::LfBubbleTextEditor bubbleLookAndFeel;
    juce::TextEditor description;
    juce::String title;
    int side = -1;
    juce::Rectangle<int> area;
    int maxWidth = 300;
    juce::Component::SafePointer<juce::Component> target;
    const HelpEnvironment* environment = &HelpEnvironment::desktop();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DynamicHelpTip)
};
