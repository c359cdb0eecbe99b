#pragma once

#include "tests/host/HostedDeliverable.h"
#include "tests/host/Vst2MiniHost.h"

// The VST2 deliverable through our minimal VST2 host.
class Vst2HostedDeliverable : public HostedDeliverable
{
public:
    static std::unique_ptr<HostedDeliverable> load (juce::String& error);

    Vst2MiniHost& getHost() noexcept { return *host; }

    int getNumParameters() override;
    juce::String getParameterName (int index) override;
    juce::String getParameterLabel (int index) override;
    juce::String getParameterText (int index) override;
    bool isParameterAutomatable (int index) override;
    // Answered through the plug-in's "is this parameter stepped" vendor request.
    bool isParameterStepped (int index) override;
    float getParameter (int index) override;
    void setParameter (int index, float value) override;
    // Found by switching the host's bypass on and seeing which parameter follows.
    int getBypassParameterIndex() override;
    void setHostBypass (bool shouldBypass) override;

    int getNumPrograms() override;
    juce::String getProgramName (int index) override;
    int getProgramNameLimit() override { return 24; }
    int getProgram() override;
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
    explicit Vst2HostedDeliverable (std::unique_ptr<Vst2MiniHost> loadedHost) : host (std::move (loadedHost)) {}

    std::unique_ptr<Vst2MiniHost> host;
};
