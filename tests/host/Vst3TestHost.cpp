#include "tests/host/Vst3TestHost.h"

#include <cstring>

Vst3TestHost::Vst3TestHost (const juce::File& bundleToLoad)
    : bundle (bundleToLoad)
{
    formatManager.addFormat (new juce::VST3PluginFormat());

    for (auto* format : formatManager.getFormats())
        if (format->fileMightContainThisPluginType (bundle.getFullPathName()))
            format->findAllTypesForFile (descriptions, bundle.getFullPathName());
}

juce::File Vst3TestHost::bundleOfBinary (const juce::File& binary)
{
    return binary.getParentDirectory().getParentDirectory().getParentDirectory();
}

const juce::PluginDescription* Vst3TestHost::findDescription (const juce::String& name) const
{
    for (auto* description : descriptions)
        if (description->name == name)
            return description;

    return nullptr;
}

std::unique_ptr<juce::AudioPluginInstance> Vst3TestHost::createInstance (const juce::String& name, double sampleRate,
                                                                         int blockSize, juce::String& error)
{
    const auto* description = findDescription (name);

    if (description == nullptr)
    {
        error = "no plug-in named \"" + name + "\" in " + bundle.getFullPathName();
        return nullptr;
    }

    // On the message thread this creates the instance synchronously.
    jassert (juce::MessageManager::getInstance()->isThisTheMessageThread());
    auto instance = formatManager.createPluginInstance (*description, sampleRate, blockSize, error);

    if (instance == nullptr && error.isEmpty())
        error = "the VST3 format could not create \"" + name + "\"";

    return instance;
}

namespace
{
template <typename Sample>
void processBuffer (juce::AudioPluginInstance& instance, juce::AudioBuffer<Sample>& buffer, int blockSize)
{
    juce::MidiBuffer midi;

    for (int start = 0; start < buffer.getNumSamples(); start += blockSize)
    {
        const int length = juce::jmin (blockSize, buffer.getNumSamples() - start);
        juce::AudioBuffer<Sample> block (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), start, length);
        midi.clear();
        instance.processBlock (block, midi);
    }
}
} // namespace

void Vst3TestHost::processInBlocks (juce::AudioPluginInstance& instance, juce::AudioBuffer<float>& buffer, int blockSize)
{
    processBuffer (instance, buffer, blockSize);
}

void Vst3TestHost::processInBlocks (juce::AudioPluginInstance& instance, juce::AudioBuffer<double>& buffer, int blockSize)
{
    processBuffer (instance, buffer, blockSize);
}

int Vst3TestHost::findParameter (juce::AudioPluginInstance& instance, const juce::String& name)
{
    for (auto* parameter : instance.getParameters())
        if (parameter->getName (100) == name)
            return parameter->getParameterIndex();

    return -1;
}

juce::MemoryBlock Vst3TestHost::getState (juce::AudioPluginInstance& instance)
{
    juce::MemoryBlock state;
    instance.getStateInformation (state);
    return state;
}

namespace
{
// Where the processor's binary XML chunk starts inside a component state, or -1.
int findChunkStart (const juce::MemoryBlock& componentState)
{
    const auto* bytes = static_cast<const char*> (componentState.getData());
    const auto size = (int) componentState.getSize();

    for (int offset = 0; offset + 8 <= size; ++offset)
        if (std::memcmp (bytes + offset, "VC2!", 4) == 0)
            return offset;

    return -1;
}
} // namespace

juce::MemoryBlock Vst3TestHost::withProcessorState (const juce::MemoryBlock& hostState, const juce::XmlElement& processorState)
{
    juce::MemoryBlock chunk;
    juce::AudioProcessor::copyXmlToBinary (processorState, chunk);
    return withProcessorChunk (hostState, chunk);
}

juce::MemoryBlock Vst3TestHost::withProcessorChunk (const juce::MemoryBlock& hostState, const juce::MemoryBlock& chunk)
{
    auto hostXml = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize());
    auto* component = hostXml != nullptr ? hostXml->getChildByName ("IComponent") : nullptr;

    if (component == nullptr)
        return {};

    juce::MemoryBlock componentState;

    if (! componentState.fromBase64Encoding (component->getAllSubText().trim()))
        return {};

    const int start = findChunkStart (componentState);

    if (start < 0)
        return {};

    // The chunk is the magic, the text length, the text and its terminating zero.
    const auto textLength = (int) juce::ByteOrder::littleEndianInt (static_cast<const char*> (componentState.getData()) + start + 4);
    const int end = start + 8 + textLength + 1;

    if (end > (int) componentState.getSize())
        return {};

    juce::MemoryBlock replaced;
    replaced.append (componentState.getData(), (size_t) start);
    replaced.append (chunk.getData(), chunk.getSize());
    replaced.append (static_cast<const char*> (componentState.getData()) + end, componentState.getSize() - (size_t) end);

    component->deleteAllTextElements();
    component->addTextElement (replaced.toBase64Encoding());

    juce::MemoryBlock result;
    juce::AudioProcessor::copyXmlToBinary (*hostXml, result);
    return result;
}

std::unique_ptr<juce::XmlElement> Vst3TestHost::processorStateXml (const juce::MemoryBlock& hostState)
{
    const auto hostXml = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize());

    if (hostXml == nullptr)
        return nullptr;

    const auto* component = hostXml->getChildByName ("IComponent");

    if (component == nullptr)
        return nullptr;

    juce::MemoryBlock componentState;

    if (! componentState.fromBase64Encoding (component->getAllSubText().trim()))
        return nullptr;

    // The component state is the processor's chunk, possibly behind a header
    // and followed by the wrapper's private data: start at the chunk's magic.
    const int start = findChunkStart (componentState);

    if (start < 0)
        return nullptr;

    return juce::AudioProcessor::getXmlFromBinary (static_cast<const char*> (componentState.getData()) + start,
                                                   (int) componentState.getSize() - start);
}
