#pragma once

#include "widgets/lookandfeel/PopupMenuLookAndFeel.h"

namespace looks
{
// The look of the editor's toolbar strip and of its tooltips: dark grey
// bevelled buttons with white text on a soft black shadow, a dark popup menu
// and a white tooltip box beside the mouse (not kept inside the parent area).
// The variants below draw the icon buttons and the two state buttons. The
// owner writes `scale` into all of them; message thread.
class LookAndFeelToolbar : public PopupMenuLookAndFeel
{
public:
    LookAndFeelToolbar();

    // The regular font at 14 pixels, not scaled.
    virtual juce::Font getDefaultFont();

    // The raised key every button of the toolbar stands on: an outer, a middle
    // and an inner rounded fill of `base` at falling brightness; darker while
    // pressed, half as bright (and its rim half as opaque) while disabled.
    // The gradients are anchored at y = 0 of g.
    void drawToolbarButtonBody (juce::Graphics&, float x, float y, float width, float height,
                                bool pressed, bool enabled, juce::Colour base) const;

    juce::Typeface::Ptr getTypefaceForFont (const juce::Font&) override;

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour&, bool, bool isDown) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool isHighlighted, bool isDown) override;
    void drawToggleButton (juce::Graphics&, juce::ToggleButton&, bool isHighlighted, bool isDown) override;
    void changeToggleButtonWidthToFitText (juce::ToggleButton&) override;
    void drawTickBox (juce::Graphics&, juce::Component&, float, float, float, float, bool, bool, bool, bool) override;

    void fillTextEditorBackground (juce::Graphics&, int width, int height, juce::TextEditor&) override;
    void drawTextEditorOutline (juce::Graphics&, int width, int height, juce::TextEditor&) override;

    void drawComboBox (juce::Graphics&, int width, int height, bool, int, int, int, int, juce::ComboBox&) override;
    juce::Font getComboBoxFont (juce::ComboBox&) override;
    juce::Label* createComboBoxTextBox (juce::ComboBox&) override;
    void positionComboBoxText (juce::ComboBox&, juce::Label&) override;

    void drawLabel (juce::Graphics&, juce::Label&) override;
    juce::Font getLabelFont (juce::Label&) override;

    juce::Rectangle<int> getTooltipBounds (const juce::String& text, juce::Point<int> mousePosition,
                                           juce::Rectangle<int> parentArea) override;
    void drawTooltip (juce::Graphics&, const juce::String& text, int width, int height) override;

protected:
    // min(4, 0.3 * height rounded): the text's inset from the top and bottom.
    [[nodiscard]] static int textIndent (int height);

    // The text with its black shadow one pixel right of and below it, fitted
    // into (1 + dx, indent, width - 2, height - 2 * indent), in g's font.
    static void drawShadowedText (juce::Graphics&, const juce::String& text, int width, int height, int dx,
                                  juce::Colour shadow, juce::Colour colour);

    // The button's on or off text colour, half as opaque while disabled.
    [[nodiscard]] static juce::Colour buttonTextColour (juce::Button&);

    // The state buttons: A and B side by side, one of them emphasised.
    void drawStateButton (juce::Graphics&, juce::ToggleButton&, bool isDown, bool emphasiseA);
};

// The toolbar's icon buttons: toggle buttons whose text is one glyph of the
// icon font.
class LookAndFeelToolbarSymbol : public LookAndFeelToolbar
{
public:
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool isHighlighted, bool isDown) override;
    void drawToggleButton (juce::Graphics&, juce::ToggleButton&, bool isHighlighted, bool isDown) override;
};

// The state A button: the letters A and B side by side, A emphasised.
class LookAndFeelToolbarAB : public LookAndFeelToolbar
{
public:
    void drawToggleButton (juce::Graphics&, juce::ToggleButton&, bool isHighlighted, bool isDown) override;
};

// The state B button: the letters A and B side by side, B emphasised.
class LookAndFeelToolbarBA : public LookAndFeelToolbar
{
public:
    void drawToggleButton (juce::Graphics&, juce::ToggleButton&, bool isHighlighted, bool isDown) override;
};
} // namespace looks
