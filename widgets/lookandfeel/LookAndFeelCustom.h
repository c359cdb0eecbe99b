#pragma once

#include "widgets/lookandfeel/PopupMenuLookAndFeel.h"
#include "widgets/lookandfeel/ColourIds.h"

#include <array>

namespace looks
{
/**
    The look of the editor's ordinary controls: text and toggle buttons, combo
    boxes and their menus, labels, linear sliders, rotary knobs, slider text
    boxes and tab texts. One flat, dark style with a blue accent: translucent
    rounded button bodies with a light rim, white semibold text from the font
    cache, small triangular combo arrows, no text-editor outlines, no tick boxes
    and no drop shadows.

    Every length and font height is multiplied by `scale`, which the owner
    writes when the UI scale changes (then repaints or lays out its controls).

    Message thread only.
*/
class LookAndFeelCustom : public PopupMenuLookAndFeel
{
public:
    LookAndFeelCustom();
    ~LookAndFeelCustom() override;

    // The 98 (colour id, ARGB) rows every instance applies in its constructor,
    // in table order. Colour ids it does not name keep LookAndFeel_V4's values.
    static const std::array<ColourRow, 98>& colourTable();

    // The knob renderer: body, highlight rings, the 280-degree track, the value
    // arc from the start of the track, the pointer at the slider's value (which
    // runs 0..1), the glows, the outer ring and the slider's name, all sized
    // from the rectangle and `scale`. Draws nothing when the rectangle leaves
    // no knob area.
    void drawKnob (juce::Graphics& g, int x, int y, int width, int height, juce::Slider& slider);

    //==============================================================================
    juce::Typeface::Ptr getTypefaceForFont (const juce::Font&) override;
    std::unique_ptr<juce::DropShadower> createDropShadowerForComponent (juce::Component&) override;

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool isHighlighted, bool isDown) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool isHighlighted, bool isDown) override;
    void drawToggleButton (juce::Graphics&, juce::ToggleButton&, bool isHighlighted, bool isDown) override;
    void drawTickBox (juce::Graphics&, juce::Component&, float x, float y, float w, float h,
                      bool ticked, bool isEnabled, bool isHighlighted, bool isDown) override;

    void drawTextEditorOutline (juce::Graphics&, int width, int height, juce::TextEditor&) override;

    void drawMenuBarBackground (juce::Graphics&, int width, int height, bool isMouseOverBar,
                                juce::MenuBarComponent&) override;

    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown, int buttonX, int buttonY,
                       int buttonW, int buttonH, juce::ComboBox&) override;
    juce::Font getComboBoxFont (juce::ComboBox&) override;
    void positionComboBoxText (juce::ComboBox&, juce::Label&) override;

    void drawLabel (juce::Graphics&, juce::Label&) override;
    juce::Font getLabelFont (juce::Label&) override;

    void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                           float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle,
                           juce::Slider&) override;
    int getSliderThumbRadius (juce::Slider&) override;
    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float sliderPosProportional,
                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider&) override;
    juce::Label* createSliderTextBox (juce::Slider&) override;
    juce::Slider::SliderLayout getSliderLayout (juce::Slider&) override;

    void drawTabButtonText (juce::TabBarButton&, juce::Graphics&, bool isMouseOver, bool isMouseDown) override;

private:
    // trunc(n * scale) in double; the constants are written with their half
    // already added (8.5 for 8 pixels), so this is the scaled pixel count.
    [[nodiscard]] int px (double n) const { return (int) (n * (double) scale); }
    [[nodiscard]] float fs (float n) const { return n * scale; }

    void drawToggleMark (juce::Graphics&, juce::ToggleButton&, int boxTop);

    JUCE_DECLARE_NON_COPYABLE (LookAndFeelCustom)
};

// One highlight ring of the knob: a full ring of `thickness` over `area`,
// filled with a faint white vertical gradient that runs from y = 0 to
// y = area.width * extent in the context's own coordinates. Draws nothing for
// an empty area.
void drawKnobRing (juce::Graphics& g, juce::Rectangle<float> area, float thickness, float extent);
} // namespace looks
