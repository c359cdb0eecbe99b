#pragma once

#include "core/processor/SableMoorLabsAudioProcessor.h"
#include "dsp/engine/LowEndEngine.h"
#include "dsp/engine/ReusableVarArray.h"

#include <atomic>
#include <vector>

class ParamManager;

/**
    The product's processor: KVL Brackwater on the maker's processor base. It
    declares the stereo buses, defines the 17 parameters and the factory
    presets, cuts every block into chunks of at most 32 frames for the
    LowEndEngine, turns parameter changes into engine calls, answers the
    editor's data requests and converts the energy factor of older states.

    Threads: construction, prepareToPlay, state and editor creation run on the
    host's message thread; processBlockDouble and getData on the audio thread
    (getData also on the message thread under the callback lock);
    parameterChanged on the audio thread or, under the callback lock, on the
    message thread.
*/
class KvlHalyardAudioProcessor : public SableMoorLabsAudioProcessor
{
public:
    // Parameter indices: the order the host, the preset values and the
    // parameter-changed hook use.
    enum ParameterIndex
    {
        freq = 0,
        bypass,
        analyserIn,
        analyserOut,
        slope,
        mix,
        dynamic,
        reflect,
        even,
        odd,
        analyserTilt,
        phase,
        fixedLatency,
        width,
        filterEnergyFactor,
        analyzerSmoothing,
        filterEnergyFactorNew,
        numParameters
    };

    static constexpr int factorySlots = 8;
    static constexpr int userSlots = 30;
    static constexpr int maxChunk = 32;

    KvlHalyardAudioProcessor();
    ~KvlHalyardAudioProcessor() override;

    // The product's parameters with their preset slots, the factory presets
    // taken in and "Default" applied. The caller owns the result.
    static std::unique_ptr<ParamManager> createParamManager();

    // Parses the embedded factory presets document into the manager's
    // factory slots. Throws when the document is missing or unreadable.
    static void loadFactoryPresets (ParamManager& manager);

    //==============================================================================
    void prepareToPlay (double newSampleRate, int maximumBlockSize) override;
    double getTailLengthSeconds() const override;
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override { return true; }
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    void processBlockDouble (juce::AudioBuffer<double>& buffer, juce::MidiBuffer& midi, bool bypassed) override;
    void parameterChanged (int index) override;

    void getData (int id, juce::var& out) override;
    void setData (int id, const juce::var& value) override;

    //==============================================================================
    // Whether an editor exists. The audio thread feeds the analyser only while
    // one does; it reads this flag and never asks JUCE for the active editor,
    // which the message thread may be deleting at that moment. An editor sets
    // it when it is created and clears it when it goes.
    void setEditorOpen (bool isOpen) noexcept { editorOpen.store (isOpen); }
    bool isEditorOpen() const noexcept { return editorOpen.load(); }

    LowEndEngine& getEngine() noexcept { return engine; }
    bool isMonoInput() const noexcept { return monoInput; }

private:
    // Clears the editor flag when the editor made by createEditor is deleted.
    struct EditorLifetimeWatch : juce::ComponentListener
    {
        explicit EditorLifetimeWatch (KvlHalyardAudioProcessor& p) : processor (p) {}
        void componentBeingDeleted (juce::Component& component) override;

        KvlHalyardAudioProcessor& processor;
    };

    // Name and version as the build gives them to the plug-in formats.
    static ProductIdentity makeIdentity();
    static BusesProperties makeBusesProperties();

    // Sizes the editor answers for the analyser of the engine's current rate.
    void prepareAnswerStorage();
    // A restored state that has the old energy-factor choice but not the new
    // percentage is converted (states saved before the percentage existed).
    void stateRestored (const juce::XmlElement& state) override;
    void migrateEnergyFactor (const juce::String& oldChoiceText);
    // Records the input layout and switches the engine to it when it differs.
    void matchEngineToInput (bool isMono);

    LowEndEngine engine;
    bool monoInput = false;
    bool lastBypassed = false;
    bool nonRealtimeBlock = false;

    ReusableVarArray filterCurveAnswer, correlationAnswer;
    std::atomic<bool> editorOpen { false };
    EditorLifetimeWatch editorWatch { *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KvlHalyardAudioProcessor)
};
