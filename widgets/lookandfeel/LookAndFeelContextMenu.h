#pragma once

#include "widgets/lookandfeel/PopupMenuLookAndFeel.h"

namespace looks
{
// The look of the plug-in's popup menus: white, black text, a light grey
// highlight bar, two-tone separators, bold section headers and shortcut texts
// in a smaller font. Buttons, labels and combo boxes shown with it stay plain
// (some draw nothing at all). Its tooltip sits at the origin of its parent
// area, whatever the mouse position. The owner writes `scale`; message thread.
class LookAndFeelContextMenu : public PopupMenuLookAndFeel
{
public:
    LookAndFeelContextMenu();

    // The regular font at 14 pixels, not scaled.
    virtual juce::Font getDefaultFont();

    juce::Typeface::Ptr getTypefaceForFont (const juce::Font&) override;

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour&, bool, bool) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool isHighlighted, bool isDown) override;
    void drawToggleButton (juce::Graphics&, juce::ToggleButton&, bool isHighlighted, bool isDown) override;
    void changeToggleButtonWidthToFitText (juce::ToggleButton&) override;
    void drawTickBox (juce::Graphics&, juce::Component&, float, float, float, float, bool, bool, bool, bool) override;

    void drawComboBox (juce::Graphics&, int, int, bool, int, int, int, int, juce::ComboBox&) override;
    juce::Font getComboBoxFont (juce::ComboBox&) override;
    juce::Label* createComboBoxTextBox (juce::ComboBox&) override;
    void positionComboBoxText (juce::ComboBox&, juce::Label&) override;

    void drawLabel (juce::Graphics&, juce::Label&) override;
    juce::Font getLabelFont (juce::Label&) override;

    juce::Rectangle<int> getTooltipBounds (const juce::String& text, juce::Point<int> mousePosition,
                                           juce::Rectangle<int> parentArea) override;
    void drawTooltip (juce::Graphics&, const juce::String& text, int width, int height) override;
};
} // namespace looks
