/*
 * Keeps controls and parameters in step in both directions. Each bind call stores a Binding in
 * `bound`, makes this object the control's listener, and adds actions tagged with the control's
 * address to two change pollers: `values`, polled by showChangedValues, writes the parameter into
 * the control, and `defaults`, polled by takeNewDefaults, reattaches a slider. The listener
 * callbacks work the other way: they look the control up through its safe pointer and turn drags,
 * value changes and clicks into processor edits framed by host gestures. release undoes both sides
 * of one binding, and unbind, unbindAll and the destructor all go through it.
 */
#include "editor/base/ParameterBindings.h"

#include "core/controller/ParamController.h"
#include "core/processor/SableMoorLabsAudioProcessor.h"

#include <algorithm>

ParameterBindings::ParameterBindings (SableMoorLabsAudioProcessor& p, ParamController& c)
    : processor (p),
      controller (c),
      defaults (ParameterChangeBits::defaultChanged)
{
}

ParameterBindings::~ParameterBindings()
{
    // Removes the listeners and poll actions before the pollers and the vector are destroyed, so
    // no live control keeps calling into freed bindings.
    unbindAll();
}

namespace
{
// The poll entries of a control are tagged with its address as a component,
// which stays comparable once the control is gone.
const void* bindingTagOf (const juce::Component* control)
{
    return control;
}
} // namespace

Parameter& ParameterBindings::parameterAt (int index) const
{
    // No bounds check here: the index must name an existing parameter.
    return controller.getParameters()[index];
}

//==============================================================================
void ParameterBindings::bindSlider (BetterSlider& slider, int index)
{
    // Binding a slider again first drops its old listener and poll actions, so one slider never
    // has two bindings or fires twice per frame.
    unbind (slider);
    // Must come first: slider.parameter and slider.index are read below and inside the actions.
    slider.attachParameter (controller.getParameters(), index);
    slider.addListener (this);

    // The actions hold a safe pointer rather than the reference, because the slider may be deleted
    // while its actions are still in the pollers.
    const juce::Component::SafePointer<BetterSlider> safe (&slider);
    values.addAction (*slider.parameter, [safe] (Parameter&)
    {
        if (safe != nullptr)
            safe->showParameterValue();
    }, bindingTagOf (&slider));

    // Binding again takes over the new default (and range and value).
    defaults.addAction (*slider.parameter, [this, safe] (Parameter&)
    {
        if (safe == nullptr)
            return;

        // Attaching again to the same index pulls the parameter's current range, value and default
        // into the slider.
        safe->attachParameter (controller.getParameters(), safe->index);
        safe->updateText();
        safe->repaint();
    }, bindingTagOf (&slider));

    // Both pointers start as the slider's address; alive turns null if the slider is deleted,
    // while control keeps the address for removing its poll actions.
    bound.push_back ({ &slider, &slider, index, SliderBinding { &slider } });

    // Runs after the binding is stored, so a handler that walks getSliders already sees the new
    // slider.
    if (onSliderBound)
        onSliderBound();
}

void ParameterBindings::bindSwitch (juce::Button& button, int index, SwitchValues switchValues)
{
    unbind (button);
    button.addListener (this);

    const juce::Component::SafePointer<juce::Button> safe (&button);
    // `on` is copied into the action; with on = 2 the button shows on only while the parameter's
    // integer value is 2, so a second switch with on = 3 on that parameter shows off.
    values.addAction (parameterAt (index), [safe, on = switchValues.on] (Parameter& p)
    {
        if (safe != nullptr)
            safe->setToggleState (p.getValueAsInt() == on, juce::dontSendNotification);
    }, bindingTagOf (&button));

    bound.push_back ({ &button, &button, index, SwitchBinding { &button, switchValues } });
}

void ParameterBindings::follow (int index, Action action)
{
    // Tagged with this object instead of a control, so only unbindAll removes it.
    values.addAction (parameterAt (index), std::move (action), this);
}

void ParameterBindings::editAsGesture (int index, float normalisedValue)
{
    // Begin, value and end in one call, so the host sees a complete touch even for a single value.
    processor.beginParameterGesture (index);
    processor.setParameterFromEditor (index, normalisedValue);
    processor.endParameterGesture (index);
}

//==============================================================================
void ParameterBindings::release (Binding& binding)
{
    // Listeners are removed only while the control still exists; the poll actions go by address
    // either way.
    if (binding.alive != nullptr)
    {
        if (const auto* s = std::get_if<SliderBinding> (&binding.kind))
            s->slider->removeListener (this);
        else
            std::get<SwitchBinding> (binding.kind).button->removeListener (this);
    }

    // By address only: the control may be gone.
    values.removeActionsOf (bindingTagOf (binding.control));
    defaults.removeActionsOf (bindingTagOf (binding.control));
}

void ParameterBindings::unbind (juce::Component& control)
{
    // A control whose safe pointer is already null never matches here, so entries of deleted
    // controls stay until unbindAll.
    std::erase_if (bound, [this, &control] (Binding& binding)
    {
        if (binding.alive.getComponent() != &control)
            return false;

        release (binding);
        return true;
    });
}

void ParameterBindings::unbindAll()
{
    for (auto& binding : bound)
        release (binding);

    bound.clear();
    // Drops the follow actions, which carry this object's tag rather than a control's.
    values.removeActionsOf (this);
}

//==============================================================================
void ParameterBindings::showChangedValues()
{
    values.poll();
}

void ParameterBindings::takeNewDefaults()
{
    defaults.poll();
}

template <typename Bindings>
auto* ParameterBindings::findIn (Bindings& list, const juce::Component* control)
{
    // A control that went while bound can never match: its safe pointer is null.
    const auto it = std::find_if (list.begin(), list.end(), [control] (const Binding& b)
    {
        // The null check keeps a null argument from matching a dead entry, whose getComponent is
        // also null.
        return control != nullptr && b.alive.getComponent() == control;
    });
    return it != list.end() ? &*it : nullptr;
}

const ParameterBindings::Binding* ParameterBindings::find (const juce::Component* control) const
{
    return findIn (bound, control);
}

ParameterBindings::Binding* ParameterBindings::find (const juce::Component* control)
{
    return findIn (bound, control);
}

std::vector<BetterSlider*> ParameterBindings::getSliders() const
{
    std::vector<BetterSlider*> live;

    for (const auto& binding : bound)
        if (const auto* s = std::get_if<SliderBinding> (&binding.kind); s != nullptr && binding.alive != nullptr)
            live.push_back (s->slider);

    return live;
}

int ParameterBindings::indexOf (const juce::Component& control) const
{
    const auto* binding = find (&control);
    return binding != nullptr ? binding->index : -1;
}

//==============================================================================
void ParameterBindings::sliderDragStarted (juce::Slider* slider)
{
    if (auto* binding = find (slider))
    {
        // Tells sliderValueChanged that values now belong to this gesture rather than forming
        // gestures of their own.
        binding->dragging = true;
        processor.beginParameterGesture (binding->index);
        // The host gesture opens before the controller's edit; sliderDragEnded closes them in
        // reverse order.
        controller.beginParameterEdit (binding->index);
    }
}

void ParameterBindings::sliderValueChanged (juce::Slider* slider)
{
    const auto* binding = find (slider);

    if (binding == nullptr)
        return;

    // The framework's slider moves on arrow keys without a drag around it.
    if (binding->dragging)
        processor.setParameterFromEditor (binding->index, (float) slider->getValue());
    else
        editAsGesture (binding->index, (float) slider->getValue());
}

void ParameterBindings::sliderDragEnded (juce::Slider* slider)
{
    if (auto* binding = find (slider))
    {
        binding->dragging = false;
        controller.endParameterEdit (binding->index);
        processor.endParameterGesture (binding->index);
    }
}

void ParameterBindings::buttonClicked (juce::Button* button)
{
    const auto* binding = find (button);

    if (binding == nullptr)
        return;

    // The switch has toggled itself already; the next frame shows the
    // parameter's value in it (and in the other switch of a pair).
    if (const auto* s = std::get_if<SwitchBinding> (&binding->kind))
    {
        // With the default values on = 1 and off = 0, a click that leaves the button on sets 1 and
        // one that leaves it off sets 0, normalised by the parameter before it reaches the
        // processor.
        const int plain = button->getToggleState() ? s->values.on : s->values.off;
        editAsGesture (binding->index, parameterAt (binding->index).normalise ((double) plain));
    }
}
