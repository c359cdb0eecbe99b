#pragma once

#include "widgets/lookandfeel/LookAndFeelCustom.h"

namespace looks
{
/**
    The looks of compact selector buttons, all on LookAndFeelCustom (its
    colours, fonts, menus and every other control drawn as it draws them).

    - LookAndFeelComboButton: a text button drawn as a combo box: the dark
      translucent box, the text left-aligned in the combo text colour and the
      small drop-down arrow at the right.
    - LookAndFeelColourComboButton: the same box holding a swatch of the trace
      colour that a SubMenuComboButton has selected (its selected index is the
      colour index); no text.
    - LookAndFeelStyleComboButton: a combo box that shows its selection as a
      swatch of the drawing style (selected item id - 1) in the colour
      `swatchColourIndex`, instead of text.

    Every length is multiplied by `scale`. Message thread only.
*/
class LookAndFeelComboButton : public LookAndFeelCustom
{
public:
    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool isHighlighted, bool isDown) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool isHighlighted, bool isDown) override;

protected:
    // The combo box body of a button: the rounded box in the combo background
    // colour, lighter while the mouse is over it and again while pressed.
    void drawComboBody (juce::Graphics&, juce::Component&, int width, int height, bool isHighlighted, bool isDown);

    // The inner area a swatch fills: the body less a margin on every side.
    [[nodiscard]] juce::Rectangle<float> swatchArea (int width, int height) const;
};

class LookAndFeelColourComboButton : public LookAndFeelComboButton
{
public:
    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool isHighlighted, bool isDown) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool isHighlighted, bool isDown) override;
};

class LookAndFeelStyleComboButton : public LookAndFeelComboButton
{
public:
    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown, int buttonX, int buttonY,
                       int buttonW, int buttonH, juce::ComboBox&) override;
    // The label of a combo box draws nothing (the swatch is its content);
    // other labels draw as LookAndFeelCustom draws them.
    void drawLabel (juce::Graphics&, juce::Label&) override;

    // The trace colour the style swatch is drawn in (a TraceSwatch index).
    int swatchColourIndex = 9;
};
} // namespace looks
