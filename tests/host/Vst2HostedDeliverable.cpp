#include "tests/host/Vst2HostedDeliverable.h"

namespace
{
constexpr VstIntPtr vendorAnswer = 0xBEEF;
constexpr int vendorIsParameterStepped = 8;

// The VST2 speaker arrangement for a channel set; false when there is none.
bool toArrangement (const juce::AudioChannelSet& set, int& type)
{
    if (set == juce::AudioChannelSet::mono())
        type = kSpeakerArrMono;
    else if (set == juce::AudioChannelSet::stereo())
        type = kSpeakerArrStereo;
    else if (set == juce::AudioChannelSet::create5point1())
        type = Vst2HostNumbers::kSpeakerArr51;
    else
        return false;

    return true;
}
} // namespace

std::unique_ptr<HostedDeliverable> Vst2HostedDeliverable::load (juce::String& error)
{
    std::string reason;
    auto host = Vst2MiniHost::load (BRACKWATER_VST2_PATH, reason);

    if (host == nullptr)
    {
        error = reason;
        return nullptr;
    }

    return std::unique_ptr<HostedDeliverable> (new Vst2HostedDeliverable (std::move (host)));
}

int Vst2HostedDeliverable::getNumParameters() { return host->getNumParameters(); }
juce::String Vst2HostedDeliverable::getParameterName (int index) { return host->getParameterName (index); }
juce::String Vst2HostedDeliverable::getParameterLabel (int index) { return host->getParameterLabel (index); }
juce::String Vst2HostedDeliverable::getParameterText (int index) { return host->getParameterDisplay (index); }
bool Vst2HostedDeliverable::isParameterAutomatable (int index) { return host->canBeAutomated (index); }

bool Vst2HostedDeliverable::isParameterStepped (int index)
{
    return host->dispatch (effVendorSpecific, vendorIsParameterStepped, index) == vendorAnswer;
}

float Vst2HostedDeliverable::getParameter (int index) { return host->getParameter (index); }
void Vst2HostedDeliverable::setParameter (int index, float value) { host->setParameter (index, value); }

int Vst2HostedDeliverable::getBypassParameterIndex()
{
    std::vector<float> before;
    for (int i = 0; i < getNumParameters(); ++i)
        before.push_back (getParameter (i));

    setHostBypass (true);
    int found = -1;

    for (int i = 0; i < getNumParameters(); ++i)
        if (getParameter (i) == 1.0f && before[(size_t) i] != 1.0f)
            found = i;

    setHostBypass (false);
    return found;
}

void Vst2HostedDeliverable::setHostBypass (bool shouldBypass) { host->dispatch (Vst2HostNumbers::effSetBypass, 0, shouldBypass ? 1 : 0); }

int Vst2HostedDeliverable::getNumPrograms() { return host->getNumPrograms(); }
juce::String Vst2HostedDeliverable::getProgramName (int index) { return host->getProgramName (index).value_or (""); }
int Vst2HostedDeliverable::getProgram() { return host->getProgram(); }
void Vst2HostedDeliverable::setProgram (int index) { host->setProgram (index); }

void Vst2HostedDeliverable::prepare (double sampleRate, int blockSize)
{
    if (host->isResumed())
        host->suspend();

    host->setSampleRate (sampleRate);
    host->setBlockSize (blockSize);
    host->resume();
}

int Vst2HostedDeliverable::getLatencySamples() { return host->getInitialDelay(); }
int Vst2HostedDeliverable::getTailSamples() { return host->getTailSize(); }

juce::AudioBuffer<float> Vst2HostedDeliverable::process (const juce::AudioBuffer<float>& input)
{
    return host->process (input);
}

bool Vst2HostedDeliverable::acceptsLayout (const juce::AudioChannelSet& input, const juce::AudioChannelSet& output)
{
    int inputType = 0, outputType = 0;

    if (! toArrangement (input, inputType) || ! toArrangement (output, outputType))
        return false;

    return host->setSpeakerArrangement (inputType, input.size(), outputType, output.size());
}

juce::MemoryBlock Vst2HostedDeliverable::getState()
{
    const auto chunk = host->getChunk();
    return juce::MemoryBlock (chunk.data(), chunk.size());
}

std::unique_ptr<juce::XmlElement> Vst2HostedDeliverable::getProcessorState()
{
    const auto chunk = host->getChunk();
    return juce::AudioProcessor::getXmlFromBinary (chunk.data(), (int) chunk.size());
}

void Vst2HostedDeliverable::setState (const juce::MemoryBlock& state)
{
    const auto* bytes = static_cast<const char*> (state.getData());
    host->setChunk (std::vector<char> (bytes, bytes + state.getSize()));
}

void Vst2HostedDeliverable::setProcessorState (const juce::XmlElement& processorState)
{
    juce::MemoryBlock chunk;
    juce::AudioProcessor::copyXmlToBinary (processorState, chunk);
    setState (chunk);
}

void Vst2HostedDeliverable::setProcessorChunk (const juce::MemoryBlock& chunk)
{
    setState (chunk);
}
