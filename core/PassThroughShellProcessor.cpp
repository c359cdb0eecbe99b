/*
 * Provides a processor that accepts only a stereo input with a stereo output, leaves the audio
 * untouched and keeps one text note, "shell" until a state is loaded, as its whole state.
 * createPluginFilter gives the host a new instance. getStateInformation stores the note as an
 * attribute of an XML element, and setStateInformation reads it back only from an element with the
 * same tag.
 */
#include "core/PassThroughShellProcessor.h"

PassThroughShellProcessor::PassThroughShellProcessor()
    : AudioProcessor (BusesProperties()
                          .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                          .withOutput ("Output", juce::AudioChannelSet::stereo(), true))
{
}

const juce::String PassThroughShellProcessor::getName() const
{
    return JucePlugin_Name;
}

bool PassThroughShellProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    return layouts.getMainInputChannelSet() == juce::AudioChannelSet::stereo()
        && layouts.getMainOutputChannelSet() == juce::AudioChannelSet::stereo();
}

void PassThroughShellProcessor::prepareToPlay (double, int) {}

void PassThroughShellProcessor::processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&)
{
    // Audio passes through unchanged: input and output share the buffer.
}

void PassThroughShellProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    juce::XmlElement xml ("KVLBrackwater");
    xml.setAttribute ("note", stateNote);
    copyXmlToBinary (xml, destData);
}

void PassThroughShellProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    // A chunk that is not XML or has another tag leaves the note as it was, as does one without
    // the attribute.
    if (auto xml = getXmlFromBinary (data, sizeInBytes))
        if (xml->hasTagName ("KVLBrackwater"))
            stateNote = xml->getStringAttribute ("note", stateNote);
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new PassThroughShellProcessor();
}
