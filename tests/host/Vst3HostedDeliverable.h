#pragma once

#include "tests/host/HostedDeliverable.h"
#include "tests/host/Vst3TestHost.h"

#include <limits>

// The VST3 deliverable through JUCE's own VST3 hosting. Use on the message
// thread (instances are created synchronously).
class Vst3HostedDeliverable : public HostedDeliverable
{
public:
    static std::unique_ptr<HostedDeliverable> load (juce::String& error);

    juce::AudioPluginInstance& getInstance() noexcept { return *instance; }
    // The parameter as JUCE's hosting shows it (program parameter included).
    juce::AudioProcessorParameter* getHostParameter (int index);

    int getNumParameters() override;
    juce::String getParameterName (int index) override;
    juce::String getParameterLabel (int index) override;
    juce::String getParameterText (int index) override;
    bool isParameterAutomatable (int index) override;
    bool isParameterStepped (int index) override;
    float getParameter (int index) override;
    void setParameter (int index, float value) override;
    int getBypassParameterIndex() override;
    void setHostBypass (bool shouldBypass) override;

    int getNumPrograms() override;
    juce::String getProgramName (int index) override;
    int getProgramNameLimit() override { return std::numeric_limits<int>::max(); }
    int getProgram() override;
    // The wrapper changes programs through its edit controller, which JUCE's
    // hosting updates from the message loop: the loop runs here until the
    // plug-in has the program.
    void setProgram (int index) override;

    void prepare (double sampleRate, int blockSize) override;
    int getLatencySamples() override;
    int getTailSamples() override;
    juce::AudioBuffer<float> process (const juce::AudioBuffer<float>& input) override;
    bool acceptsLayout (const juce::AudioChannelSet& input, const juce::AudioChannelSet& output) override;

    juce::MemoryBlock getState() override;
    std::unique_ptr<juce::XmlElement> getProcessorState() override;
    void setState (const juce::MemoryBlock& state) override;
    void setProcessorState (const juce::XmlElement& processorState) override;
    void setProcessorChunk (const juce::MemoryBlock& chunk) override;

private:
    Vst3HostedDeliverable() = default;

    std::unique_ptr<Vst3TestHost> host;                 // outlives the instance
    std::unique_ptr<juce::AudioPluginInstance> instance;
    bool prepared = false;
    int blockSize = 512;
};
