#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The settings page's toggle between the two slider increment modes: a dark
// computer-mouse icon in the middle with the words "Continuous" and "Stepped"
// in its upper third, one on each side; the toggle state decides which word
// stands on which side (on: "Continuous" left). No background and no frame;
// hover and press change nothing. The owner sets bounds, click behaviour,
// listener and tooltip. Message thread.
class MouseToggleButton : public juce::ToggleButton
{
public:
    MouseToggleButton();

    void paintButton (juce::Graphics&, bool isHighlighted, bool isDown) override;

    // The mouse outline, about 0.54 wide per unit of height, non-zero winding.
    [[nodiscard]] const juce::Path& getIconPath() const noexcept { return mouseIcon; }

private:
    juce::Path mouseIcon;
};
