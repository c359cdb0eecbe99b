#include "core/processor/SableMoorLabsAudioProcessor.h"

#include "core/settings/AaxHostOptions.h"
#include "core/settings/GlobalSettings.h"
#include "core/processor/InstanceRegistry.h"
#include "core/processor/LastInstanceRelease.h"
#include "core/presets/ParamManager.h"
#include "core/params/Parameter.h"
#include "core/processor/SableMoorLabsAudioPlayHead.h"
#include "core/processor/SableMoorLabsAudioProcessorParameter.h"

#include <utility>

//==============================================================================
SableMoorLabsAudioProcessor::SableMoorLabsAudioProcessor (ProductIdentity productIdentity,
                                                          std::unique_ptr<ParamManager> manager,
                                                          std::vector<DataInterface::Descriptor> remoteDescriptors,
                                                          const BusesProperties& buses,
                                                          std::vector<int> hostOrder)
    : juce::AudioProcessor (buses),
      DataInterface (getCallbackLock(), remoteDescriptors),
      identity (std::move (productIdentity)),
      paramController (std::move (manager), identity.configFileName)
{
    if (! hostOrder.empty())
        paramController.getHostOrder().setOrder (hostOrder);

    const int count = paramController.getParameters().size();

    for (int position = 0; position < count; ++position)
    {
        // Without a host order every position is its parameter's index.
        const int internalIndex = paramController.getHostOrder().getInternalIndex (position);
        auto adapter = std::make_unique<SableMoorLabsAudioProcessorParameter> (*this, internalIndex);
        hostAdapters.push_back (adapter.get());

        if (paramController.getParameters()[internalIndex].hasFlag (ParameterFlags::bypass))
        {
            bypassAdapter = adapter.get();
            bypassParameter = &paramController.getParameters()[internalIndex];
        }

        // JUCE's processor owns its parameters from here on.
        addParameter (adapter.release());
    }

    sampleRate = 44100.0;
    prepared = false;

    globalParams.initSnapValues();
    globalParams.setFile (GlobalParamList::defaultFileName);

    juce::String rendering;

    if (! paramController.getSetting ("rendering", "always_highest_quality", rendering) || rendering.isEmpty())
        paramController.setSetting ("rendering", "always_highest_quality", "no");
    else
        alwaysHighestQuality = rendering == "yes";

    // Every deliverable keeps these settings present; only the AAX one acts on them.
    const std::pair<const char*, std::atomic<bool>*> aaxOptions[] {
        { "AAX_stepped_force_old_behavior", &aaxForceOldStepMode },
        { "AAX_useLegacyPluginID", &aaxUseLegacyPluginID }
    };

    for (const auto& [key, flag] : aaxOptions)
    {
        juce::String value;

        if (! paramController.getSetting ("on_load", key, value))
            paramController.setSetting ("on_load", key, "0");
        else if (wrapperType == wrapperType_AAX)
            flag->store (value.getIntValue() != 0);
    }

    // The host reads the initial values itself.
    hostNotices.discardPending();

    // Named and registered under one hold of the lock, so two instances made
    // at the same time cannot take the same number.
    const juce::ScopedLock registryLock (InstanceRegistry::getLock());
    instanceName.set ({}, true);
    InstanceRegistry::add (this);
}

SableMoorLabsAudioProcessor::~SableMoorLabsAudioProcessor()
{
    detachFromMessageThread();

    {
        const juce::ScopedLock registryLock (InstanceRegistry::getLock());

        if (InstanceRegistry::remove (this))
        {
            LastInstanceRelease::releaseAll(); // the font cache, when the editor side made one
            GlobalSettings::release();
        }
    }

    juce::AudioProcessor::setPlayHead (nullptr);
    playHeadWrapper.reset();
}

//==============================================================================
const juce::String SableMoorLabsAudioProcessor::getName() const
{
    return identity.name;
}

void SableMoorLabsAudioProcessor::prepareToPlay (double newSampleRate, int maximumExpectedSamplesPerBlock)
{
    refreshNameFromHost();

    prepared = false;
    sampleRate = newSampleRate;
    paramController.setSampleRate (newSampleRate);

    juce::String rendering;
    alwaysHighestQuality = paramController.getSetting ("rendering", "always_highest_quality", rendering)
                        && rendering == "yes";

    // The bridge's buffer is sized here, never on the audio thread.
    floatBridge.prepare (juce::jmax (getTotalNumInputChannels(), getTotalNumOutputChannels()),
                         juce::jmax (maximumExpectedSamplesPerBlock, getBlockSize()));

    parameterFlusher.restartTurn();
    prepared = true;
}

void SableMoorLabsAudioProcessor::releaseResources()
{
    prepared = false;
    paramController.resetSmoothers();
}

//==============================================================================
// Audio entry. JUCE never calls processBlockBypassed while getBypassParameter()
// returns an adapter, so the normal entries read the host's bypass switch.

bool SableMoorLabsAudioProcessor::isHostBypassed() const noexcept
{
    // Lock-free: the parameter's value is an atomic.
    return bypassParameter != nullptr && bypassParameter->getBoolValue();
}

bool SableMoorLabsAudioProcessor::startBlock (bool bypassedCall)
{
    // The switch is read once for the whole block; the signal path's own
    // copy of it follows in the same block, whichever way it was switched.
    const bool bypassed = bypassedCall || isHostBypassed();
    parameterFlusher.startBlock();
    return bypassed;
}

void SableMoorLabsAudioProcessor::processBlock (juce::AudioBuffer<double>& buffer, juce::MidiBuffer& midi)
{
    processBlockDouble (buffer, midi, startBlock (false));
}

void SableMoorLabsAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    processBlockFloatAsDouble (buffer, midi, startBlock (false));
}

void SableMoorLabsAudioProcessor::processBlockBypassed (juce::AudioBuffer<double>& buffer, juce::MidiBuffer& midi)
{
    processBlockDouble (buffer, midi, startBlock (true));
}

void SableMoorLabsAudioProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    processBlockFloatAsDouble (buffer, midi, startBlock (true));
}

void SableMoorLabsAudioProcessor::processBlockDouble (juce::AudioBuffer<double>&, juce::MidiBuffer&, bool)
{
}

void SableMoorLabsAudioProcessor::processBlockFloatAsDouble (juce::AudioBuffer<float>& buffer,
                                                             juce::MidiBuffer& midi,
                                                             bool bypassed)
{
    floatBridge.process (buffer, midi, getTotalNumInputChannels(), getTotalNumOutputChannels(),
                         [this, bypassed] (juce::AudioBuffer<double>& block, juce::MidiBuffer& blockMidi) {
                             processBlockDouble (block, blockMidi, bypassed);
                         });
}

//==============================================================================
// Parameter flushing

void SableMoorLabsAudioProcessor::tickParameters (int numSamples)
{
    parameterFlusher.tick (numSamples);
    answerWaitingEditor();
}

void SableMoorLabsAudioProcessor::flushAllChangedParameters()
{
    parameterFlusher.flushAll();
}

void SableMoorLabsAudioProcessor::tryFlushChangedParameters()
{
    parameterFlusher.tryFlush();
}

void SableMoorLabsAudioProcessor::tryFlushAndUpdateHostDisplay()
{
    tryFlushChangedParameters();
    updateHostDisplay();
}

void SableMoorLabsAudioProcessor::notifyHostOfChangedParameters()
{
    {
        const juce::ScopedLock heldCallbackLock (getCallbackLock());
        parameterFlusher.flushPriority();
    }

    hostNotices.tellChangedValues();
}

void SableMoorLabsAudioProcessor::detachFromMessageThread()
{
    hostNotices.detach();
}

void SableMoorLabsAudioProcessor::setParameterFromEditor (int index, float value)
{
    paramController.setParameterWithUndo (index, value);
    tryFlushChangedParameters();
    hostNotices.tellEditorValue (index, value);
}

void SableMoorLabsAudioProcessor::beginParameterGesture (int index)
{
    hostNotices.beginGesture (index);
}

void SableMoorLabsAudioProcessor::endParameterGesture (int index)
{
    hostNotices.endGesture (index);
}

bool SableMoorLabsAudioProcessor::isAudioRunning() const
{
    // A host that cannot tell falls back to what prepare/release say.
    return hostExtensions.isAudioRunning().value_or (prepared.load());
}

void SableMoorLabsAudioProcessor::setLatency (int samples)
{
    hostNotices.setLatency (samples, parameterFlusher.isPushingOnAudioThread());
}

void SableMoorLabsAudioProcessor::setLatencyWithoutNotice (int samples)
{
    hostNotices.setLatencyWithoutNotice (samples);
}

bool SableMoorLabsAudioProcessor::getLatencyChanged (bool clear)
{
    return hostNotices.getLatencyChanged (clear);
}

void SableMoorLabsAudioProcessor::NoticeTarget::tellValue (int internalIndex, float hostValue)
{
    if (auto* adapter = processor.getAdapterOf (internalIndex))
        adapter->setValueNotifyingHost (hostValue);
}

void SableMoorLabsAudioProcessor::NoticeTarget::tellGesture (int internalIndex, bool starting)
{
    if (auto* adapter = processor.getAdapterOf (internalIndex))
    {
        if (starting)
            adapter->beginChangeGesture();
        else
            adapter->endChangeGesture();
    }
}

std::vector<float> SableMoorLabsAudioProcessor::NoticeTarget::getHostValues() const
{
    std::vector<float> values;
    values.reserve (processor.hostAdapters.size());

    for (auto* adapter : processor.hostAdapters)
        values.push_back (adapter->getValue());

    return values;
}

//==============================================================================
// Host parameters, play head

juce::AudioProcessorParameter* SableMoorLabsAudioProcessor::getBypassParameter() const
{
    return bypassAdapter;
}

SableMoorLabsAudioProcessor::SableMoorLabsAudioProcessorParameter*
    SableMoorLabsAudioProcessor::getHostAdapter (int hostPosition) const
{
    if (hostPosition < 0 || hostPosition >= (int) hostAdapters.size())
        return nullptr;

    return hostAdapters[(size_t) hostPosition];
}

SableMoorLabsAudioProcessor::SableMoorLabsAudioProcessorParameter*
    SableMoorLabsAudioProcessor::getAdapterOf (int internalIndex) const
{
    return getHostAdapter (paramController.getHostOrder().getHostPosition (internalIndex));
}

void SableMoorLabsAudioProcessor::addListener (juce::AudioProcessorListener* newListener)
{
    juce::AudioProcessor::addListener (newListener);
    hostNotices.getVst3HostView().listenerAdded (newListener);
}

void SableMoorLabsAudioProcessor::removeListener (juce::AudioProcessorListener* listenerToRemove)
{
    hostNotices.listenerLeaves (listenerToRemove);
    juce::AudioProcessor::removeListener (listenerToRemove);
}

void SableMoorLabsAudioProcessor::setIHostApplication (Steinberg::FUnknown* context)
{
    hostExtensions.setHostContext (context);
}

void SableMoorLabsAudioProcessor::setIComponentHandler (Steinberg::FUnknown* handler)
{
    hostNotices.getVst3HostView().setComponentHandler (handler);
}

void SableMoorLabsAudioProcessor::setPlayHead (juce::AudioPlayHead* newPlayHead)
{
    // One wrapper for the processor's life: some hosts set the play head from
    // their audio callback, where a new wrapper would allocate and a deleted
    // one could still be in use.
    if (playHeadWrapper == nullptr)
        playHeadWrapper = std::make_unique<SableMoorLabsAudioPlayHead> (*this, newPlayHead);
    else
        playHeadWrapper->setHostPlayHead (newPlayHead);

    juce::AudioProcessor::setPlayHead (playHeadWrapper.get());
}

//==============================================================================
// Programs

int SableMoorLabsAudioProcessor::getNumPrograms()
{
    return paramController.lockManager()->getNumSlots();
}

int SableMoorLabsAudioProcessor::getCurrentProgram()
{
    return paramController.lockManager()->getCurrentPreset();
}

void SableMoorLabsAudioProcessor::setCurrentProgram (int index)
{
    const auto call = hostNotices.hostCall();
    const auto change = hostNotices.valuesChange();
    const auto valuesBeforePick = noticeTarget.getHostValues();
    const bool taken = paramController.selectPresetIfAvailable (index);

    tryFlushChangedParameters();

    // The host learns the preset's values as HostNotices tells, never by a
    // call back inside this one. A slot refused (an empty user slot) must
    // not stay the host's current program: a VST3 host is shown the program
    // the plug-in is on.
    if (taken)
        hostNotices.tellProgramValues (valuesBeforePick);
    else
        hostNotices.tellProgramRefused();
}

const juce::String SableMoorLabsAudioProcessor::getProgramName (int index)
{
    return paramController.getPresetName (index);
}

void SableMoorLabsAudioProcessor::changeProgramName (int index, const juce::String& newName)
{
    paramController.renamePreset (index, newName);
}

//==============================================================================
// State

void SableMoorLabsAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    const auto call = hostNotices.hostCall();
    refreshNameFromHost();

    // What the host saves and what it shows agree from here on.
    hostNotices.tellPendingValuesBeforeStateRead();

    stateCodec.write (destData);
}

void SableMoorLabsAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    const auto call = hostNotices.hostCall();
    refreshNameFromHost();
    const auto change = hostNotices.valuesChange();

    // A chunk of ours that is damaged or hostile (cut, binary, nested too deep,
    // too large) changes nothing: the session keeps what it had. The
    // product's own reading of the state (migrations) comes within the
    // restore, so the flush and the host's view below include what it changed.
    if (const auto refusal = stateCodec.restore (data, sizeInBytes, [this] (const auto& state) { stateRestored (state); }))
    {
        juce::Logger::writeToLog ("State of " + getInstanceName() + " refused (" + refusal->reason
                                  + "): every value is kept as it was");
        return;
    }

    // Everything that changed reaches the signal path before the next block,
    // and the host learns the restored values: a VST3 host finds them in the
    // edit controller and reads them back after its call (JUCE's wrapper
    // drops notices during the load); the other wrappers are told.
    flushAllChangedParameters();
    hostNotices.forgetProgramPick();

    if (wrapperType == wrapperType_VST3)
        hostNotices.tellStateValues();
    else
        notifyHostOfChangedParameters();
}

void SableMoorLabsAudioProcessor::updateTrackProperties (const TrackProperties& properties)
{
    instanceName.followHost (properties.name);
}

//==============================================================================
// Instance name

bool SableMoorLabsAudioProcessor::nameTakenByOther (const juce::String& name) const
{
    for (auto* other : InstanceRegistry::getInstances())
        if (other != this && other->getInstanceName() == name)
            return true;

    return false;
}

void SableMoorLabsAudioProcessor::setInstanceName (const juce::String& name, bool unique)
{
    instanceName.set (name, unique);
}

juce::String SableMoorLabsAudioProcessor::getInstanceName() const
{
    return instanceName.get();
}

bool SableMoorLabsAudioProcessor::isAutoName() const
{
    return instanceName.isAutomatic();
}

void SableMoorLabsAudioProcessor::setLink (RemoteDspLink* newLink)
{
    DataInterface::setLink (newLink);
    parameterFlusher.setRemote (newLink != nullptr);
}

//==============================================================================
// REAPER

void SableMoorLabsAudioProcessor::handleVstHostCallbackAvailable (std::function<VstHostCallbackType>&& callback)
{
    hostExtensions.hostCallbackAvailable (std::move (callback));
}

void SableMoorLabsAudioProcessor::refreshNameFromHost()
{
    // Once the name no longer follows the host, REAPER is not asked.
    if (hostExtensions.getReaperApi() == nullptr || ! isAutoName())
        return;

    if (const auto name = hostExtensions.getTakeOrTrackName(); name.isNotEmpty())
        instanceName.followHost (identity.name + " \"" + name + "\"");
}

juce::pointer_sized_int SableMoorLabsAudioProcessor::handleVstManufacturerSpecific (juce::int32 index,
                                                                                     juce::pointer_sized_int value,
                                                                                     void* ptr,
                                                                                     float)
{
    return hostExtensions.handleVendorSpecific (index, value, ptr);
}
