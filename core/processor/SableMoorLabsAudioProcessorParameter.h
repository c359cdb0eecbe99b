#pragma once

#include "core/processor/SableMoorLabsAudioProcessor.h"

class Parameter;

// How the host sees one parameter: ranges, steps, texts and flags come from
// the program's own Parameter, values pass through the host range factor.
// Host automation (setValue) is lock-free, since hosts call it on the audio
// thread: it sets the value with the signal-path and editor change bits only,
// so it records no undo step and is not echoed back to the host, and it drops
// a host notice still pending for the parameter. It refuses the host's copy
// of a value from before a program the host picked, until the host has read
// the program back (HostNotices::refusesHostsOldValue). A stepped parameter reports
// the position of its step. The bypass adapter (getBypassParameter) is the
// host's bypass switch; the process entries read the parameter behind it.
class SableMoorLabsAudioProcessor::SableMoorLabsAudioProcessorParameter : public juce::AudioProcessorParameter
{
public:
    SableMoorLabsAudioProcessorParameter (SableMoorLabsAudioProcessor& owner, int internalIndex);

    float getValue() const override;
    void setValue (float newValue) override;
    float getDefaultValue() const override;
    juce::String getName (int maximumStringLength) const override;
    juce::String getLabel() const override;
    int getNumSteps() const override;
    bool isDiscrete() const override;
    bool isBoolean() const override;
    juce::String getText (float normalisedValue, int maximumStringLength) const override;
    float getValueForText (const juce::String& text) const override;
    bool isOrientationInverted() const override;
    bool isAutomatable() const override;
    bool isMetaParameter() const override;
    juce::String getCurrentValueAsText() const override;
    juce::StringArray getAllValueStrings() const override;

    int getInternalIndex() const noexcept { return index; }

private:
    Parameter& parameter() const;

    SableMoorLabsAudioProcessor& processor;
    int index;
};
