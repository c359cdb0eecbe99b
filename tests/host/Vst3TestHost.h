#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

// Loads a VST3 bundle through JUCE's own plug-in hosting, as a host
// application does, and offers the few steps the host-level tests repeat:
// creating instances, processing a buffer in blocks and reading the
// processor's own state out of the host-side state blob.
//
// Instances are created synchronously, so this must be used on the message
// thread (the test main's thread, which owns the MessageManager).
class Vst3TestHost
{
public:
    explicit Vst3TestHost (const juce::File& bundle);

    // The bundle directory that holds a bundle's binary
    // ("<name>.vst3/Contents/<arch>-linux/<name>.so").
    static juce::File bundleOfBinary (const juce::File& binary);

    const juce::File& getBundle() const noexcept { return bundle; }

    // Every plug-in the VST3 format found in the bundle.
    const juce::OwnedArray<juce::PluginDescription>& getDescriptions() const noexcept { return descriptions; }

    // The description with this name, or nullptr.
    const juce::PluginDescription* findDescription (const juce::String& name) const;

    // A new instance of the named plug-in, or nullptr with the reason in error.
    std::unique_ptr<juce::AudioPluginInstance> createInstance (const juce::String& name, double sampleRate, int blockSize,
                                                               juce::String& error);

    // Runs the buffer through the instance in place, in blocks of at most
    // blockSize samples. The instance must have been prepared.
    static void processInBlocks (juce::AudioPluginInstance& instance, juce::AudioBuffer<float>& buffer, int blockSize);
    static void processInBlocks (juce::AudioPluginInstance& instance, juce::AudioBuffer<double>& buffer, int blockSize);

    static juce::MemoryBlock getState (juce::AudioPluginInstance& instance);

    // The host's index of the parameter of that name; -1 for none.
    [[nodiscard]] static int findParameter (juce::AudioPluginInstance& instance, const juce::String& name);

    // The processor's own state chunk inside JUCE's host-side VST3 state
    // (the component state of the "VST3PluginState" element), parsed as
    // binary XML; nullptr when there is none.
    static std::unique_ptr<juce::XmlElement> processorStateXml (const juce::MemoryBlock& hostState);

    // The host-side state with the processor's chunk replaced by
    // processorState (written as the processor writes its own), everything
    // else kept; an empty block when hostState holds no processor chunk.
    static juce::MemoryBlock withProcessorState (const juce::MemoryBlock& hostState, const juce::XmlElement& processorState);

    // The same with the chunk given as bytes, taken as they are.
    static juce::MemoryBlock withProcessorChunk (const juce::MemoryBlock& hostState, const juce::MemoryBlock& chunk);

private:
    juce::AudioPluginFormatManager formatManager;
    juce::File bundle;
    juce::OwnedArray<juce::PluginDescription> descriptions;

    JUCE_DECLARE_NON_COPYABLE (Vst3TestHost)
};
