#include "tests/host/Vst3HostedDeliverable.h"

#include "tests/common/MessagePump.h"
#include "tests/host/ExpectedPlugin.h"

std::unique_ptr<HostedDeliverable> Vst3HostedDeliverable::load (juce::String& error)
{
    std::unique_ptr<Vst3HostedDeliverable> deliverable (new Vst3HostedDeliverable());
    deliverable->host = std::make_unique<Vst3TestHost> (Vst3TestHost::bundleOfBinary (juce::File (BRACKWATER_VST3_BINARY)));
    deliverable->instance = deliverable->host->createInstance (ExpectedPlugin::name, 44100.0, 512, error);

    if (deliverable->instance == nullptr)
        return nullptr;

    return deliverable;
}

juce::AudioProcessorParameter* Vst3HostedDeliverable::getHostParameter (int index)
{
    return instance->getParameters()[index];
}

int Vst3HostedDeliverable::getNumParameters()
{
    // The wrapper lists its program parameter after the plug-in's own.
    const auto& parameters = instance->getParameters();
    const int count = parameters.size();

    if (count > 0 && parameters[count - 1]->getName (64) == "Program"
        && parameters[count - 1]->getNumSteps() == instance->getNumPrograms())
        return count - 1;

    return count;
}

juce::String Vst3HostedDeliverable::getParameterName (int index) { return getHostParameter (index)->getName (1024); }
juce::String Vst3HostedDeliverable::getParameterLabel (int index) { return getHostParameter (index)->getLabel(); }
juce::String Vst3HostedDeliverable::getParameterText (int index) { return getHostParameter (index)->getCurrentValueAsText(); }
bool Vst3HostedDeliverable::isParameterAutomatable (int index) { return getHostParameter (index)->isAutomatable(); }
bool Vst3HostedDeliverable::isParameterStepped (int index) { return getHostParameter (index)->isDiscrete(); }
float Vst3HostedDeliverable::getParameter (int index) { return getHostParameter (index)->getValue(); }
void Vst3HostedDeliverable::setParameter (int index, float value) { getHostParameter (index)->setValueNotifyingHost (value); }

int Vst3HostedDeliverable::getBypassParameterIndex()
{
    auto* bypass = instance->getBypassParameter();
    return bypass != nullptr ? instance->getParameters().indexOf (bypass) : -1;
}

void Vst3HostedDeliverable::setHostBypass (bool shouldBypass)
{
    if (auto* bypass = instance->getBypassParameter())
        bypass->setValueNotifyingHost (shouldBypass ? 1.0f : 0.0f);
}

int Vst3HostedDeliverable::getNumPrograms() { return instance->getNumPrograms(); }
juce::String Vst3HostedDeliverable::getProgramName (int index) { return instance->getProgramName (index); }
int Vst3HostedDeliverable::getProgram() { return instance->getCurrentProgram(); }
void Vst3HostedDeliverable::setProgram (int index)
{
    instance->setCurrentProgram (index);

    // JUCE's hosting hands the program to the plug-in's edit controller from
    // this message loop (on a timer): run it until the plug-in's state names
    // the new program, or give up after the suite's hang bound (a program the
    // plug-in refuses never arrives; the test's own checks then fail).
    MessagePump::runUntil ([this, index] {
        const auto state = getProcessorState();
        return state != nullptr && state->getIntAttribute ("_Current_", -1) == index;
    });
}

void Vst3HostedDeliverable::prepare (double sampleRate, int newBlockSize)
{
    blockSize = newBlockSize;

    if (prepared)
        instance->releaseResources();

    // VST3 hands parameter and program changes over with the audio: one
    // silent stretch delivers them, then processing starts again from rest.
    instance->prepareToPlay (sampleRate, blockSize);
    juce::AudioBuffer<float> silence (2, 2048);
    silence.clear();
    Vst3TestHost::processInBlocks (*instance, silence, blockSize);
    instance->releaseResources();

    instance->prepareToPlay (sampleRate, blockSize);
    prepared = true;
}

int Vst3HostedDeliverable::getLatencySamples() { return instance->getLatencySamples(); }

int Vst3HostedDeliverable::getTailSamples()
{
    return juce::roundToInt (instance->getTailLengthSeconds() * instance->getSampleRate());
}

juce::AudioBuffer<float> Vst3HostedDeliverable::process (const juce::AudioBuffer<float>& input)
{
    auto buffer = input;
    Vst3TestHost::processInBlocks (*instance, buffer, blockSize);
    return buffer;
}

bool Vst3HostedDeliverable::acceptsLayout (const juce::AudioChannelSet& input, const juce::AudioChannelSet& output)
{
    auto layout = instance->getBusesLayout();
    layout.getChannelSet (true, 0) = input;
    layout.getChannelSet (false, 0) = output;
    return instance->checkBusesLayoutSupported (layout);
}

juce::MemoryBlock Vst3HostedDeliverable::getState() { return Vst3TestHost::getState (*instance); }

std::unique_ptr<juce::XmlElement> Vst3HostedDeliverable::getProcessorState()
{
    return Vst3TestHost::processorStateXml (getState());
}

void Vst3HostedDeliverable::setState (const juce::MemoryBlock& state)
{
    instance->setStateInformation (state.getData(), (int) state.getSize());
}

void Vst3HostedDeliverable::setProcessorState (const juce::XmlElement& processorState)
{
    setState (Vst3TestHost::withProcessorState (getState(), processorState));
}

void Vst3HostedDeliverable::setProcessorChunk (const juce::MemoryBlock& chunk)
{
    setState (Vst3TestHost::withProcessorChunk (getState(), chunk));
}
