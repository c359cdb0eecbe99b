#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// Temporary stand-in that lets both plug-in formats load, pass audio and keep a
// state chunk while the real processor is being built. It has no parameters
// and no editor and is not the product.
class PassThroughShellProcessor : public juce::AudioProcessor
{
public:
    PassThroughShellProcessor();

    const juce::String getName() const override;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;
    void prepareToPlay (double sampleRate, int maximumBlockSize) override;
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&) override;

    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    double getTailLengthSeconds() const override { return 0.0; }

    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return "Default"; }
    void changeProgramName (int, const juce::String&) override {}

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

private:
    juce::String stateNote { "shell" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PassThroughShellProcessor)
};
