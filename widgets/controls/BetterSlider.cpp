#include "widgets/controls/BetterSlider.h"

#include "core/params/Parameter.h"

#include <algorithm>

namespace
{
// Turns the framework's wheel delta into notches: a Windows notch is
// 0.234375, which times 2 * 256 / 120 is exactly one.
constexpr double wheelDeltaToNotches = 2.0 * 256.0 / 120.0;
}

BetterSlider::BetterSlider (const juce::String& name) : juce::Slider (name)
{
    setRange (0.0, 1.0, 0.0);
    setOpaque (false);
    setRepaintsOnMouseActivity (false);
    setBufferedToImage (true);
    // A click gives it the keyboard focus, so the arrow keys (the framework's
    // slider keys) step the control the user clicked last.
    setWantsKeyboardFocus (true);
    scalePart (ruler);
}

BetterSlider::~BetterSlider() = default;

bool BetterSlider::isInvertedParameter() const
{
    return parameter != nullptr && parameter->hasFlag (ParameterFlags::inverted);
}

void BetterSlider::attach (Parameter* newParameter, int newIndex)
{
    ParamManagerComponent::attach (newParameter, newIndex);

    if (newParameter == nullptr)
        return;

    auto& p = *newParameter;
    float lo = p.normalise (p.getCurrentMinimum());
    float hi = p.normalise (p.getCurrentMaximum());

    if (p.hasFlag (ParameterFlags::inverted))
        std::swap (lo, hi);

    ruler.setRange (lo, hi);

    // A collapsed range cannot be a slider range; such a parameter cannot be
    // moved anyway.
    if (! (hi > lo))
    {
        lo = 0.0f;
        hi = 1.0f;
    }

    const int steps = p.getNumSteps();
    setRange (lo, hi, steps > 1 ? 1.0 / (steps - 1) : 0.0);
    setSnappedValue (p.getValueNormalised(), juce::dontSendNotification);
    wheelStep = p.getNormalisedWheelStep (true);
    setDoubleClickReturnValue (true, p.normalise (p.getDefaultValue()), juce::ModifierKeys::altModifier);

    if (steps == 0)
        setTextBoxIsEditable (true);
}

void BetterSlider::showParameterValue()
{
    if (parameter != nullptr)
        setSnappedValue (parameter->getValueNormalised(), juce::dontSendNotification);
}

void BetterSlider::setSnappedValue (double value, juce::NotificationType notification)
{
    setValue (snapValue (value, notDragging), notification);
}

//==============================================================================
double BetterSlider::snapValue (double attemptedValue, DragMode)
{
    if (parameter == nullptr || parameter->getSnapValues().isEmpty() || ! mouseIsDown)
        return attemptedValue;

    // "Stepped" snaps unless Ctrl (or the right button) is held; otherwise
    // the modifier asks for snapping.
    const bool modifier = (dragModifiers & (juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::rightButtonModifier)) != 0;

    if (steppedIncrement == modifier)
        return attemptedValue;

    return parameter->snapNormalised ((float) attemptedValue);
}

double BetterSlider::getValueFromText (const juce::String& text)
{
    float position = 0.0f;

    if (parameter != nullptr && parameter->parseTextToNormalised (text, position))
        return position;

    return getValue(); // an unreadable entry leaves the value alone
}

juce::String BetterSlider::getTextFromValue (double value)
{
    if (parameter != nullptr)
        return parameter->textWithUnitForNormalised ((float) value);

    return juce::String (value, 2);
}

//==============================================================================
void BetterSlider::rememberMouse (const juce::MouseEvent& e)
{
    mouseIsDown = true;
    dragModifiers = e.mods.getRawFlags();
}

// No value pop-up or hover highlight.
void BetterSlider::mouseEnter (const juce::MouseEvent&) {}
void BetterSlider::mouseExit (const juce::MouseEvent&) {}
void BetterSlider::modifierKeysChanged (const juce::ModifierKeys&) {}

void BetterSlider::mouseDown (const juce::MouseEvent& e)
{
    rememberMouse (e);
    juce::Slider::mouseDown (e);
}

void BetterSlider::mouseDrag (const juce::MouseEvent& e)
{
    rememberMouse (e);

    if (isEnabled())
        juce::Slider::mouseDrag (e);
}

void BetterSlider::mouseUp (const juce::MouseEvent& e)
{
    juce::Slider::mouseUp (e);
    mouseIsDown = false;
}

double BetterSlider::steppedWheelTarget (const juce::MouseWheelDetails& wheel) const
{
    const auto& snaps = parameter->getSnapValues();
    const auto current = (float) getValue();
    int k = parameter->getSnapIndex (current);
    const float nearest = (k >= 0 && k < snaps.size()) ? parameter->normalise (snaps[k]) : 0.0f;

    int direction = wheel.isSmooth ? 0 : (wheel.deltaY > 0.0f ? 1 : -1);

    if (isInvertedParameter() && steppedIncrement)
        direction = -direction;

    if (wheel.isReversed)
        direction = -direction;

    // From a value short of its nearest point, the first notch lands on it.
    if (direction > 0 && current >= nearest)
        ++k;
    else if (direction < 0 && nearest >= current)
        --k;

    k = std::clamp (k, 0, snaps.size() - 1);
    return parameter->normalise (snaps[k]);
}

double BetterSlider::continuousWheelTarget (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) const
{
    const double interval = getInterval();
    double delta = 0.0;

    if (interval == 0.0)
    {
        delta = wheel.deltaY * wheelDeltaToNotches * wheelStep;

        if (e.mods.isShiftDown() && ! e.mods.isCtrlDown())
            delta *= 0.1;
    }
    else if (! wheel.isSmooth)
    {
        delta = wheel.deltaY > 0.0f ? interval : -interval;
    }

    if (isInvertedParameter() && steppedIncrement)
        delta = -delta;

    if (wheel.isReversed)
        delta = -delta;

    return getValue() + delta;
}

void BetterSlider::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    // A wheel over the value box reaches the slider twice: as a listener of
    // the box's mouse (the framework's slider listens to it), and again as the
    // box hands the wheel up to its parent. Only that second one is addressed
    // to the slider. (The framework's own check, by event time, would also
    // swallow a second notch that comes within the same millisecond.)
    if (e.eventComponent != this)
        return;

    if (! isEnabled())
    {
        juce::Component::mouseWheelMove (e, wheel);
        return;
    }

    if (wheel.deltaY == 0.0f)
        return;

    const bool useSteps = steppedIncrement != e.mods.isCtrlDown();
    const bool canStep = parameter != nullptr && ! parameter->getSnapValues().isEmpty();
    const double target = std::clamp (useSteps && canStep ? steppedWheelTarget (wheel) : continuousWheelTarget (e, wheel),
                                      getMinimum(), getMaximum());

    // Each notch is a gesture of its own, so listeners record one undo step
    // per notch. (A synthetic mouse-down would jump to the default with Alt.)
    const ScopedDragNotification gesture (*this);
    setSnappedValue (target, juce::sendNotificationSync);
}

//==============================================================================
void BetterSlider::paint (juce::Graphics&)
{
}

void BetterSlider::paintOverChildren (juce::Graphics& g)
{
    // Drawn above any child, such as a displayed ruler.
    juce::Slider::paint (g);
}

void BetterSlider::resized()
{
    juce::Slider::resized();
    ruler.setBounds (0, 0, getWidth(), std::max (0, getHeight() - getTextBoxHeight()));
}
