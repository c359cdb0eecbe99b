#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

#include "core/controller/ParamController.h"
#include "core/params/GlobalParamList.h"
#include "core/processor/DataInterface.h"
#include "core/processor/FloatBlockBridge.h"
#include "core/processor/InstanceName.h"
#include "core/processor/ParameterFlusher.h"
#include "core/processor/HostExtensions.h"
#include "core/processor/HostNotices.h"
#include "core/processor/ProductIdentity.h"
#include "core/processor/StateCodec.h"

class ParamManager;

/**
    The maker's processor base, between juce::AudioProcessor and the product's
    processor: the JUCE adapter that wires together the parts it owns.

    - ParamController: the parameters, presets, A/B states, undo and settings.
    - ParameterFlusher: parameter changes to the product's signal path.
    - HostNotices: what the host is told (values, edits, gestures, latency),
      with the VST3 host's view (Vst3HostView).
    - StateCodec: the host state chunk, with the product's migration hook.
    - InstanceName: the instance's unique display name.
    - HostExtensions: REAPER's API and its VST2 vendor requests.
    - FloatBlockBridge: float audio into the double-precision process hook.
    - one host parameter adapter per parameter (owned by JUCE) and the
      play-head wrapper.

    Threads: construction, destruction, programs, state, prepare/release,
    the host hooks, naming and the editor-facing operations run on the
    host's message thread (in a plug-in on Linux without an editor: a thread
    of the host's that is not JUCE's message thread); the process entries,
    tickParameters and the adapters' setValue may run on the audio thread,
    which never takes a lock of the processor and never allocates.
*/
class SableMoorLabsAudioProcessor : public juce::AudioProcessor,
                                    public DataInterface,
                                    public juce::VSTCallbackHandler,
                                    public juce::VST3ClientExtensions
{
public:
    class SableMoorLabsAudioProcessorParameter;
    class SableMoorLabsAudioPlayHead;

    // identity: who the product is (name, config file, state tag, version).
    // manager: the product's filled parameter manager (the controller owns it).
    // hostOrder: internal parameter indices in host order, or empty when the
    // host sees the internal order.
    SableMoorLabsAudioProcessor (ProductIdentity identity,
                                 std::unique_ptr<ParamManager> manager,
                                 std::vector<DataInterface::Descriptor> descriptors,
                                 const BusesProperties& buses,
                                 std::vector<int> hostOrder = {});
    ~SableMoorLabsAudioProcessor() override;

    //==============================================================================
    // juce::AudioProcessor
    const juce::String getName() const override;
    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;

    void processBlock (juce::AudioBuffer<double>& buffer, juce::MidiBuffer& midi) override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    void processBlockBypassed (juce::AudioBuffer<double>& buffer, juce::MidiBuffer& midi) override;
    void processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;

    bool supportsDoublePrecisionProcessing() const override { return true; }
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    bool isMidiEffect() const override { return false; }
    juce::AudioProcessorParameter* getBypassParameter() const override;
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return true; }

    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;

    void getStateInformation (juce::MemoryBlock& destData) override;
    // Reads the chunk through the bounded reader (see StateChunk). A chunk in
    // JUCE's envelope that is refused (cut, binary, nested too deep, too
    // large) leaves every value, preset and A/B state as it was and says why
    // in the log. Anything else resets the presets to their stored copies
    // first; the product's own element is then applied and handed on to
    // stateRestored. Message thread.
    void setStateInformation (const void* data, int sizeInBytes) override;

    void setPlayHead (juce::AudioPlayHead* newPlayHead) override;
    // JUCE's VST3 wrapper registers its edit controller as a listener: it is
    // the host's view of the values (see Vst3HostView). Host's thread.
    void addListener (juce::AudioProcessorListener* newListener) override;
    void removeListener (juce::AudioProcessorListener* listenerToRemove) override;
    void updateTrackProperties (const TrackProperties& properties) override;
    bool isBusesLayoutSupported (const BusesLayout&) const override { return true; }

    //==============================================================================
    // Host hooks (see HostExtensions and HostNotices)

    // The VST3 host context: REAPER offers its API through it. Host's thread.
    void setIHostApplication (Steinberg::FUnknown* context) override;
    // The VST3 host's component handler, through which a program the host
    // picks reaches its view after its call (see HostNotices). Host's thread.
    void setIComponentHandler (Steinberg::FUnknown* handler) override;

    // The VST2 host callback, passed once after construction; used only in
    // REAPER. Host's thread.
    void handleVstHostCallbackAvailable (std::function<VstHostCallbackType>&& callback) override;

    // REAPER's vendor-specific VST2 requests: 8 (is the parameter stepped) and
    // 27 (parse a text into a normalised value). The host's thread.
    juce::pointer_sized_int handleVstManufacturerSpecific (juce::int32 index, juce::pointer_sized_int value,
                                                           void* ptr, float opt) override;

    // The part that serves particular hosts (REAPER).
    HostExtensions& getHostExtensions() noexcept { return hostExtensions; }

    //==============================================================================
    // With a remote link attached the signal path is not ours to flush.
    // Message thread.
    void setLink (RemoteDspLink* newLink) override;

    //==============================================================================
    // Audio entry and parameter flushing

    // The product's process hook (audio thread).
    virtual void processBlockDouble (juce::AudioBuffer<double>& buffer, juce::MidiBuffer& midi, bool bypassed);

    // Every pending parameter to the signal path, under the (waiting)
    // callback lock. Message thread.
    void flushAllChangedParameters();
    // Pending parameters to the signal path when the callback lock is free at
    // once (message thread; never waits for a running block), bounded while
    // audio runs (see ParameterFlusher).
    void tryFlushChangedParameters();
    // The same, then JUCE's general display update (message thread).
    void tryFlushAndUpdateHostDisplay();
    // Message thread. Pushes the priority parameters, then tells the host every value whose
    // host-notification bit is set (in a VST3 off the message thread: with
    // the host's next state read, see HostNotices).
    void notifyHostOfChangedParameters();

    // An edit from the editor: undo step, value, try-lock flush, host
    // notification; the gestures around a drag. Message thread.
    void setParameterFromEditor (int index, float value);
    void beginParameterGesture (int index);
    void endParameterGesture (int index);

    // Whether a user's edit changed the latency since the editor last cleared
    // the notice (message thread).
    bool getLatencyChanged (bool clear);
    // The latency the signal path asks for; the host is told it soon after.
    // Any thread.
    int getLatencyInSamples() const noexcept { return hostNotices.getLatencySamples(); }

    //==============================================================================
    // Instance name

    // unique: name (or the product name when empty) plus the first free " (n)".
    // Otherwise the name as given when no other instance carries it (see
    // InstanceName). Any thread but the audio thread.
    void setInstanceName (const juce::String& name, bool unique);
    juce::String getInstanceName() const;

    //==============================================================================
    // Access for the product and the editor (the parts lock what they share;
    // the plain values here are the message thread's)

    ParamController& getParamController() noexcept { return paramController; }
    const ParamController& getParamController() const noexcept { return paramController; }
    GlobalParamList& getGlobalParams() noexcept { return globalParams; }
    juce::XmlElement& getSizeElement() noexcept { return sizeElement; }
    const ProductIdentity& getIdentity() const noexcept { return identity; }
    const juce::String& getVersionText() const noexcept { return identity.version; }
    double getProcessorSampleRate() const noexcept { return sampleRate; }
    bool getAlwaysHighestQuality() const noexcept { return alwaysHighestQuality; }
    void setAlwaysHighestQuality (bool shouldUse) noexcept { alwaysHighestQuality = shouldUse; }
    // The part that pushes parameter changes to the signal path.
    ParameterFlusher& getParameterFlusher() noexcept { return parameterFlusher; }

protected:
    // The product pushes parameter `index` into its DSP (audio thread, or
    // message thread under the callback lock).
    virtual void parameterChanged (int index) = 0;

    // The product's signal path asks for this latency (audio or message
    // thread; see HostNotices).
    void setLatency (int samples);

    // Whether audio runs: as REAPER says where it can tell, else between
    // prepareToPlay and releaseResources. Message thread.
    bool isAudioRunning() const;

    // For the product's tests and its editor-less checks: whether processing
    // is prepared, the host's bypass switch (the bypass parameter, on or off:
    // what the process entries pass on as bypassed), a host adapter by host
    // position (null when out of range), whether the name still follows the
    // host.
    bool isPrepared() const noexcept { return prepared.load(); }
    bool isHostBypassed() const noexcept;
    SableMoorLabsAudioProcessorParameter* getHostAdapter (int hostPosition) const;
    bool isAutoName() const;

    // Float blocks run through the double-precision hook via a buffer sized in
    // prepareToPlay; a longer block is processed in slices of that size (see
    // FloatBlockBridge). Audio thread.
    virtual void processBlockFloatAsDouble (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi, bool bypassed);

    // After each processed chunk (audio thread): priority parameters, one
    // round-robin parameter per 32 samples, and waiting editor requests.
    void tickParameters (int numSamples);

    // Stops the steps that run on the message thread: a running one is waited
    // for, queued ones never run. The product calls it first in its
    // destructor, before what a latency notice reaches (its tail length) is
    // gone; the base calls it again.
    void detachFromMessageThread();

    // Sets the latency the host sees at once, whatever thread this is,
    // without raising the editor's latency notice. For prepareToPlay, after
    // which hosts read the latency at once.
    void setLatencyWithoutNotice (int samples);

    // Called by setStateInformation with the element the chunk held, whatever
    // its tag, once the base has applied it and before the restore is pushed
    // to the signal path and the host learns it: the product converts older
    // states here and leaves the pushing and telling to the base. Message thread.
    virtual void stateRestored (const juce::XmlElement&) {}

private:
    friend class SableMoorLabsAudioProcessorParameter;
    friend class SableMoorLabsAudioPlayHead;

    // The host adapter of a parameter by its internal index, or null.
    SableMoorLabsAudioProcessorParameter* getAdapterOf (int internalIndex) const;
    // What every process entry does first (audio thread): reads the host's
    // bypass switch for the block (always bypassed for the host's bypassed
    // call), then lets the flusher bring the signal path's copy of it up to
    // date, so both edges of the switch act in this block.
    bool startBlock (bool bypassedCall);
    // Names the instance after its REAPER take or track while the name still
    // follows the host.
    void refreshNameFromHost();
    // Whether another live processor carries the name (under the registry lock).
    bool nameTakenByOther (const juce::String& name) const;

    const ProductIdentity identity;
    ParamController paramController;
    StateCodec stateCodec { paramController, identity.stateTag };
    GlobalParamList globalParams;
    SableMoorLabsAudioProcessorParameter* bypassAdapter = nullptr;
    // The parameter behind it: one switch, whoever sets it (the host, the
    // editor, a preset, A/B, undo, a state), read by the process entries.
    const Parameter* bypassParameter = nullptr;
    std::vector<SableMoorLabsAudioProcessorParameter*> hostAdapters;
    double sampleRate = 44100.0;
    std::atomic<bool> prepared { false };

    // The flusher's view of the product's signal path.
    struct FlushTarget : ParameterFlusher::SignalPath
    {
        explicit FlushTarget (SableMoorLabsAudioProcessor& owner) : processor (owner) {}
        void push (int index) override { processor.parameterChanged (index); }
        bool isAudioRunning() const override { return processor.isAudioRunning(); }
        int getBlockSize() const override { return processor.getBlockSize(); }

        SableMoorLabsAudioProcessor& processor;
    };

    FlushTarget flushTarget { *this };
    ParameterFlusher parameterFlusher { paramController, getCallbackLock(), flushTarget };

    // Where the host notices leave: the host adapters and JUCE's latency.
    struct NoticeTarget : HostNotices::Host
    {
        explicit NoticeTarget (SableMoorLabsAudioProcessor& owner) : processor (owner) {}
        void tellValue (int internalIndex, float hostValue) override;
        void tellGesture (int internalIndex, bool starting) override;
        std::vector<float> getHostValues() const override;
        int getCurrentProgram() const override { return processor.getCurrentProgram(); }
        void tellLatency (int samples) override { processor.setLatencySamples (samples); }

        SableMoorLabsAudioProcessor& processor;
    };

    NoticeTarget noticeTarget { *this };
    HostNotices hostNotices { paramController, noticeTarget, wrapperType };
    bool alwaysHighestQuality = false;
    InstanceName instanceName { identity.name, [this] (const juce::String& name) { return nameTakenByOther (name); } };
    juce::XmlElement sizeElement { "param" };
    HostExtensions hostExtensions { paramController };
    std::unique_ptr<SableMoorLabsAudioPlayHead> playHeadWrapper;

    FloatBlockBridge floatBridge;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SableMoorLabsAudioProcessor)
};
