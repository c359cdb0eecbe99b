#pragma once

#include "widgets/base/Scalable.h"

namespace looks
{
// The overlays' buttons and labels: no background at all, only bold text
// embossed with a white copy one pixel lower. The owning overlay writes
// `scale`; message thread.
class LookAndFeelOverlayButton : public ScalableLookAndFeel
{
public:
    LookAndFeelOverlayButton();

    // The bold font at 14 * scale.
    virtual juce::Font getDefaultFont();

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour&, bool, bool) override;
    // The same whatever the button's state (enabled, highlighted, down, toggled).
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool isHighlighted, bool isDown) override;
    // Text only: black while on or under the mouse, grey otherwise.
    void drawToggleButton (juce::Graphics&, juce::ToggleButton&, bool isHighlighted, bool isDown) override;
    void drawLabel (juce::Graphics&, juce::Label&) override;
};

// The overlays' headings: large bold embossed text, always at full strength.
class LookAndFeelBigLabel : public ScalableLookAndFeel
{
public:
    void drawLabel (juce::Graphics&, juce::Label&) override;
};
} // namespace looks
