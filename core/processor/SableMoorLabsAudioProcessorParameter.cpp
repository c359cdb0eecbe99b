#include "core/processor/SableMoorLabsAudioProcessorParameter.h"

#include "core/params/Parameter.h"

#include <cmath>

using Adapter = SableMoorLabsAudioProcessor::SableMoorLabsAudioProcessorParameter;

Adapter::SableMoorLabsAudioProcessorParameter (SableMoorLabsAudioProcessor& owner, int internalIndex)
    : processor (owner), index (internalIndex)
{
}

Parameter& Adapter::parameter() const
{
    return processor.paramController.getParameters()[index];
}

float Adapter::getValue() const
{
    // A stepped parameter (the bypass switch among them) reports the position
    // of the step it is on, whatever position it was given: what the host
    // reads back, saves and sees in a new instance is the step its text
    // names and the signal path uses.
    auto& p = parameter();

    if (p.getNumSteps() != 0)
        return p.normalise ((double) p.getValueAsInt());

    return p.getValueNormalised();
}

void Adapter::setValue (float newValue)
{
    // Hosts may send anything; a value outside 0..1 or NaN is not a position.
    if (! (newValue >= 0.0f && newValue <= 1.0f))
        return;

    constexpr int automationBits = ParameterChangeBits::signalPath | ParameterChangeBits::editor;

    auto& p = parameter();

    // The host repeating the position it was told (as every notification
    // does) must not move the plain value, which may lie between positions.
    // A stepped parameter takes the step VST3's rule gives the position (see
    // its kind), which is also what the host's text of the position names.
    const float position = processor.paramController.getHostOrder().fromHostValue (index, newValue);
    const bool changes = position != p.getValueNormalised();

    // The host's copy from before a program it picked, handed back before
    // it has read the program (see ProgramPickGuard): the program stays, and
    // the host has yet to learn it.
    if (changes && processor.hostNotices.refusesHostsOldValue (processor.paramController.getHostOrder().getHostPosition (index), newValue))
        return;

    // The host has this value: a notice still pending for the one it replaces
    // would only tell it something older. Cleared before the value is stored,
    // so that a change of the plug-in's own made meanwhile keeps its notice.
    p.testAndClearChangeFlags (ParameterChangeBits::host);

    if (changes)
        p.setValueNormalised (position, false, automationBits);
}

float Adapter::getDefaultValue() const
{
    auto& p = parameter();
    return p.normalise (p.getDefaultValue());
}

juce::String Adapter::getName (int) const
{
    return parameter().getName();
}

juce::String Adapter::getLabel() const
{
    return parameter().getUnit();
}

int Adapter::getNumSteps() const
{
    const int steps = parameter().getNumSteps();
    return steps == 0 ? 0x7fffffff : steps;
}

bool Adapter::isDiscrete() const
{
    return parameter().getNumSteps() != 0;
}

bool Adapter::isBoolean() const
{
    return parameter().getNumSteps() == 2;
}

juce::String Adapter::getText (float normalisedValue, int) const
{
    // The number that goes with getLabel, so a display in another unit than
    // the stored value (the slope in dB) shows that unit's number.
    const auto& hostOrder = processor.paramController.getHostOrder();
    return parameter().getDisplayTextForNormalised (hostOrder.fromHostValue (index, normalisedValue));
}

float Adapter::getValueForText (const juce::String& text) const
{
    float position = 0.0f;

    // A text that does not parse must not move the parameter (JUCE would pass
    // any number on as a valid value), so it answers the current value.
    if (! parameter().displayTextToNormalised (text, position) || ! std::isfinite (position))
        return getValue();

    return processor.paramController.getHostOrder().toHostValue (index, position);
}

bool Adapter::isOrientationInverted() const
{
    return parameter().hasFlag (ParameterFlags::inverted);
}

bool Adapter::isAutomatable() const
{
    return ! parameter().hasFlag (ParameterFlags::notAutomatable);
}

bool Adapter::isMetaParameter() const
{
    return parameter().hasFlag (ParameterFlags::priority);
}

juce::String Adapter::getCurrentValueAsText() const
{
    return parameter().getDisplayText();
}

juce::StringArray Adapter::getAllValueStrings() const
{
    auto& p = parameter();
    juce::StringArray texts;

    if (p.getNumSteps() > 0)
        for (int k = p.getMinimumAsInt(); k <= p.getMaximumAsInt(); ++k)
            texts.add (p.valueToText ((double) k));

    return texts;
}
