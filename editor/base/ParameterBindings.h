#pragma once

#include "widgets/controls/BetterSlider.h"
#include "widgets/controls/ParameterChangePoller.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <variant>
#include <vector>

class ParamController;
class Parameter;
class SableMoorLabsAudioProcessor;

/**
    The editors' one way to bind a control to a parameter of the product, in
    both directions:

    - control to parameter: a bound slider's gestures and values become edits
      of its parameter (one undo step per gesture, the host's change gesture
      around it, the host told of each value); a bound switch's click sets its
      parameter to the switch's value (one undo step, the host told). A value
      that comes outside a gesture (a click, an arrow key on a slider) is a
      gesture of its own for the host: begin, the value, end, so that a host
      in touch or latch mode sees the user take and let go of the control;
    - parameter to control: once per frame, showChangedValues shows every
      parameter that changed since the last frame in its controls (without
      notifying anyone) and runs the actions that follow it; takeNewDefaults
      lets a bound slider take a parameter's new default.

    What follows a parameter without being a control (a display, the
    analyser) is added with follow, so that it shares the per-frame look at
    the parameter's change bit with the controls.

    The bindings listen to their controls themselves. unbind (or unbindAll,
    or destroying the bindings) removes every trace of a control: no listener,
    no entry in the per-frame poll. A control destroyed while still bound is
    skipped from then on, since the bindings hold it by a safe pointer; the
    parameters belong to the processor, which outlives the editor.

    Message thread only.
*/
// The plain values a switch stands for: a click that turns it on sets `on`,
// one that turns it off sets `off`; it shows on while its parameter's value
// (rounded to an integer) is `on`. Two switches on one parameter, for two of
// its values, therefore act as a pair.
struct ParameterSwitchValues
{
    int on = 1;
    int off = 0;
};

class ParameterBindings final : public juce::Slider::Listener,
                                public juce::Button::Listener
{
public:
    using SwitchValues = ParameterSwitchValues;
    using Action = ParameterChangePoller::Action;

    ParameterBindings (SableMoorLabsAudioProcessor& processor, ParamController& controller);
    ~ParameterBindings() override;

    // Attaches the slider to the parameter at the index (its range, step,
    // value and defaults come from the parameter) and binds it.
    void bindSlider (BetterSlider& slider, int parameterIndex);
    void bindSwitch (juce::Button& button, int parameterIndex, SwitchValues values = {});
    // Runs the action in every frame after the parameter at the index changed.
    void follow (int parameterIndex, Action action);

    // An edit that is a gesture of its own (a click, a key, a menu item): the
    // host hears the gesture begin, the value and the gesture end; the undo
    // step is recorded as for any edit outside a drag.
    void editAsGesture (int parameterIndex, float normalisedValue);

    // Nothing of the control stays bound; a control that is not bound is left alone.
    void unbind (juce::Component& control);
    // Every control is unbound and every follower dropped.
    void unbindAll();

    // Once per frame: bound controls show the parameters that changed, and
    // the actions that follow them run.
    void showChangedValues();
    // Once per frame: a bound slider whose parameter has a new default is
    // attached again (range, value and default), shows it and repaints.
    void takeNewDefaults();

    // The parameter index the control is bound to, -1 when it is not bound.
    [[nodiscard]] int indexOf (const juce::Component& control) const;
    [[nodiscard]] int getNumBound() const noexcept { return (int) bound.size(); }

    // The bound sliders that are still there, in the order they were bound;
    // the editor gives them its UI scale and slider feel.
    [[nodiscard]] std::vector<BetterSlider*> getSliders() const;

    // Called whenever a slider is bound (the editor then applies its slider
    // feel again).
    std::function<void()> onSliderBound;

    // The controls' notifications.
    void sliderValueChanged (juce::Slider* slider) override;
    void sliderDragStarted (juce::Slider* slider) override;
    void sliderDragEnded (juce::Slider* slider) override;
    void buttonClicked (juce::Button* button) override;

private:
    struct SliderBinding
    {
        BetterSlider* slider;
    };

    struct SwitchBinding
    {
        juce::Button* button;
        SwitchValues values;
    };

    struct Binding
    {
        const juce::Component* control;                      // its address, also once it is gone
        juce::Component::SafePointer<juce::Component> alive; // null once it is gone
        int index;
        std::variant<SliderBinding, SwitchBinding> kind;
        bool dragging = false; // a slider, between its drag started and ended
    };

    template <typename Bindings>
    static auto* findIn (Bindings& list, const juce::Component* control);
    [[nodiscard]] const Binding* find (const juce::Component* control) const;
    [[nodiscard]] Binding* find (const juce::Component* control);
    [[nodiscard]] Parameter& parameterAt (int index) const;
    void release (Binding& binding);

    SableMoorLabsAudioProcessor& processor;
    ParamController& controller;

    std::vector<Binding> bound;
    ParameterChangePoller values;
    ParameterChangePoller defaults;

    JUCE_DECLARE_NON_COPYABLE (ParameterBindings)
};
