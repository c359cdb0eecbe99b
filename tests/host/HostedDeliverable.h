#pragma once

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

// One instance of a built deliverable, driven as a host drives it, behind one
// set of operations so that the product's host-level tests run unchanged
// against the VST3 (through JUCE's hosting) and the VST2 (through our mini
// host). Parameter indices are the host's; values are normalised.
//
// Parameter changes reach the plug-in's signal path with the next processed
// block; prepare() (re)starts processing with every change applied, as a host
// does when it activates a plug-in.
class HostedDeliverable
{
public:
    enum class Format
    {
        vst3,
        vst2
    };

    // A fresh instance, or nullptr with the reason in error.
    static std::unique_ptr<HostedDeliverable> load (Format format, juce::String& error);
    static juce::String formatName (Format format);

    virtual ~HostedDeliverable() = default;

    //==============================================================================
    // Parameters. VST3 hosts also list the wrapper's program parameter after
    // the plug-in's own: getNumParameters counts only the plug-in's.
    virtual int getNumParameters() = 0;
    virtual juce::String getParameterName (int index) = 0;
    virtual juce::String getParameterLabel (int index) = 0;
    virtual juce::String getParameterText (int index) = 0;
    virtual bool isParameterAutomatable (int index) = 0;
    virtual bool isParameterStepped (int index) = 0;
    virtual float getParameter (int index) = 0;
    virtual void setParameter (int index, float value) = 0;

    // The host's bypass switch and the parameter it drives (-1 when none).
    virtual int getBypassParameterIndex() = 0;
    virtual void setHostBypass (bool shouldBypass) = 0;

    //==============================================================================
    // Programs
    virtual int getNumPrograms() = 0;
    virtual juce::String getProgramName (int index) = 0;
    // The longest program name the format passes on (VST2: 24 characters).
    virtual int getProgramNameLimit() = 0;
    virtual int getProgram() = 0;
    virtual void setProgram (int index) = 0;

    //==============================================================================
    // Processing (stereo, float)
    virtual void prepare (double sampleRate, int blockSize) = 0;
    virtual int getLatencySamples() = 0;
    virtual int getTailSamples() = 0;
    virtual juce::AudioBuffer<float> process (const juce::AudioBuffer<float>& input) = 0;

    // Whether the plug-in accepts this main input and output layout.
    virtual bool acceptsLayout (const juce::AudioChannelSet& input, const juce::AudioChannelSet& output) = 0;

    //==============================================================================
    // State: the host's opaque blob, and loading a processor chunk written
    // by hand (as an older version would have written it).
    virtual juce::MemoryBlock getState() = 0;
    // The processor's own state element inside it.
    virtual std::unique_ptr<juce::XmlElement> getProcessorState() = 0;
    virtual void setState (const juce::MemoryBlock& state) = 0;
    virtual void setProcessorState (const juce::XmlElement& processorState) = 0;
    // The processor's chunk given as bytes, which need not be a valid state
    // (a damaged or hostile session file), in the host's state around it.
    virtual void setProcessorChunk (const juce::MemoryBlock& chunk) = 0;
};

// A test run once for each format, on the deliverable of its format.
class HostedFormatTest : public ::testing::TestWithParam<HostedDeliverable::Format>
{
protected:
    // A fresh instance; nullptr, with the reason as a failure of the test,
    // when none loads.
    std::unique_ptr<HostedDeliverable> load();
};
