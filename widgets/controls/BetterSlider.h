#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "widgets/controls/ParamManagerComponent.h"
#include "widgets/controls/RotaryRuler.h"

/**
    The control through which the user moves a parameter: a slider bound to
    one parameter that works in the parameter's normalised units (0..1). Its
    range, step, value, double-click default, wheel step and value texts come
    from the parameter. On top of the framework's slider it adds the program's
    wheel rule (one gesture per notch, snap-point stepping), snapping while
    dragging ("Stepped" mode, or Ctrl / the right button), and a UI scale.
    It takes the keyboard focus on a click; the arrow keys then step it.

    It keeps a tick ring (`ruler`) laid out and up to date; the ring is not a
    child, so it is not shown unless an owner adds it.

    Message thread only.
*/
class BetterSlider : public juce::Slider,
                     public ParamManagerComponent,
                     public Scalable
{
public:
    explicit BetterSlider (const juce::String& name = {});
    ~BetterSlider() override;

    // Binds the slider: range (reversed for an inverted parameter, which
    // normalises back to 0..1), step from the parameter's step count, value
    // (without notification), wheel step and double-click / Alt-click default.
    void attach (Parameter* newParameter, int newIndex) override;

    // Shows the parameter's value without notification; the per-frame poll
    // calls it.
    void showParameterValue() override;

    // Every value the program itself puts into the slider goes this way.
    void setSnappedValue (double value, juce::NotificationType notification);

    // The UI scale (setScale) reaches the ruler, then lays the slider out
    // again when it changed.

    //==============================================================================
    double snapValue (double attemptedValue, DragMode dragMode) override;
    double getValueFromText (const juce::String& text) override;
    juce::String getTextFromValue (double value) override;

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void modifierKeysChanged (const juce::ModifierKeys&) override;

    void paint (juce::Graphics&) override;
    void paintOverChildren (juce::Graphics&) override;
    void resized() override;

    RotaryRuler ruler;
    double wheelStep = 0.05;       // normalised change per wheel notch when continuous
    bool steppedIncrement = false; // the "Stepped" slider increment mode

protected:
    [[nodiscard]] bool isInvertedParameter() const;

    void scaleChanged() override { resized(); }

    bool mouseIsDown = false;
    int dragModifiers = 0; // raw modifier flags of the last mouse-down or drag

private:
    [[nodiscard]] double steppedWheelTarget (const juce::MouseWheelDetails&) const;
    [[nodiscard]] double continuousWheelTarget (const juce::MouseEvent&, const juce::MouseWheelDetails&) const;
    void rememberMouse (const juce::MouseEvent&);

    JUCE_DECLARE_NON_COPYABLE (BetterSlider)
};
