/*
 * Defines the product's audio processor. It declares the parameters and loads the factory presets.
 * It keeps the engine in stereo or mono mode to match the input layout, and runs audio through the
 * engine in chunks of at most maxChunk samples. It also turns parameter changes into engine calls
 * and answers the editor's data requests by id. parameterChanged pushes related parameters as one
 * group and clears the signal-path change flag of each member. When a restored state holds only
 * the old energy-factor choice, that choice is moved to the new percentage parameter.
 */
#include "plugin/KvlHalyardAudioProcessor.h"

#include "core/params/BooleanParameter.h"
#include "core/params/DecibelParameter.h"
#include "core/params/DiscreteParameter.h"
#include "core/params/LowFrequencyParameter.h"
#include "core/resources/NamedResource.h"
#include "core/presets/ParamManager.h"
#include "core/params/SlopeParameter.h"

#include <cmath>
#include <memory>
#include <stdexcept>

namespace
{
const juce::String offOn ("Off|On");

// The percentage that each choice of the old energy-factor parameter stands for.
constexpr double oldEnergyFactors[] = { 0.02, 0.05, 0.10, 0.15, 0.20, 0.25, 0.50, 0.75, 1.00, 1.25, 1.50, 2.00 };
// Twelve entries, one per choice 0 to 11 of the old discrete parameter.
constexpr int numOldEnergyFactors = (int) (sizeof (oldEnergyFactors) / sizeof (oldEnergyFactors[0]));

// Parameters with these flags are neither automatable nor recorded in undo:
// they only steer the analyser display.
constexpr unsigned displayOnlyFlags = ParameterFlags::notAutomatable | ParameterFlags::noUndo;

// One sample at or beyond this magnitude (or NaN) silences its chunk.
bool isWithinInputLimit (double sample) noexcept
{
    // The absolute value of NaN is NaN, and every comparison with NaN is false, so NaN counts as
    // beyond the limit.
    return std::abs (sample) < LowEndEngine::inputLimit;
}
} // namespace

//==============================================================================
std::unique_ptr<ParamManager> KvlHalyardAudioProcessor::createParamManager()
{
    // Each parameter is set by its index; the preset slots are made and filled only after all
    // parameters exist.
    auto manager = std::make_unique<ParamManager> (numParameters, factorySlots, userSlots);
    auto& m = *manager;

    m.set (freq, std::make_unique<LowFrequencyParameter> ("freq", "Frequency", 40.0, 500.0, 160.0, 2));
    m.set (bypass, std::make_unique<BooleanParameter> ("bypass", "Bypass", "", false, offOn, ParameterFlags::bypass));
    m.set (analyserIn,
           std::make_unique<BooleanParameter> ("analyserIn", "Analyser In", "", true, offOn, displayOnlyFlags));
    m.set (analyserOut,
           std::make_unique<BooleanParameter> ("analyserOut", "Analyser Out", "", true, offOn, displayOnlyFlags));
    m.set (mix, std::make_unique<Parameter> ("mix", "Mix", "%", 0.0, 100.0, 100.0, 1, "", 0));
    m.set (slope, std::make_unique<SlopeParameter> ("slope", "Slope", 3.0, 24.0));
    m.set (dynamic, std::make_unique<BooleanParameter> ("dynamic", "Dynamic", "", false, offOn, 0));
    m.set (reflect, std::make_unique<BooleanParameter> ("reflect", "Reflect", "", false, offOn, 0));
    m.set (even, std::make_unique<BooleanParameter> ("even", "Even", "", false, offOn, 0));
    m.set (odd, std::make_unique<BooleanParameter> ("odd", "Odd", "", false, offOn, 0));
    m.set (phase, std::make_unique<BooleanParameter> ("phase", "Phase", "", false, "Min. Phase|Lin. Phase",
                                                      ParameterFlags::noUndo));
    m.set (fixedLatency, std::make_unique<BooleanParameter> ("fixedLatency", "Fixed Latency", "", false, offOn,
                                                             ParameterFlags::noUndo));
    // The old discrete factor is still declared, with choices 0 to 11 and a default of 8, which
    // reads "100". stateRestored uses it to migrate states that lack the new parameter.
    m.set (filterEnergyFactor,
           std::make_unique<DiscreteParameter> ("filterEnergyFactor", "Filtered Energy Factor (old)", "%", 0, 11, 8,
                                                "2|5|10|15|20|25|50|75|100|125|150|200"));
    m.set (filterEnergyFactorNew,
           std::make_unique<Parameter> ("filterEnergyFactorNew", "Filtered Energy Factor", "%", 0.0, 200.0, 100.0, 1,
                                        "", 0));
    m.set (analyserTilt,
           std::make_unique<BooleanParameter> ("analyserTilt", "Analyser Tilt", "", false, offOn, displayOnlyFlags));
    m.set (width, std::make_unique<DecibelParameter> ("width", "Stereo Width", "dB", -12.0, 12.0, 0.0, 1, ""));
    m.set (analyzerSmoothing, std::make_unique<DiscreteParameter> ("analyzerSmoothing", "Analyzer Smoothing", "", 0, 2, 1,
                                                                   "Raw|1/12 oct|1/3 oct"));

    m.initPresetSlots();
    // Throws if the embedded preset XML is missing or fails to parse, so the processor's
    // construction fails with it.
    loadFactoryPresets (m);
    return manager;
}

void KvlHalyardAudioProcessor::loadFactoryPresets (ParamManager& manager)
{
    int size = 0;
    const auto* data = getNamedResource ("presets_xml", size);

    if (data == nullptr || size <= 0)
        throw std::runtime_error ("the factory presets are not embedded");

    // The text is decoded from exactly size bytes, so the resource needs no terminating zero.
    const auto document = juce::parseXML (juce::String::fromUTF8 (static_cast<const char*> (data), size));

    if (document == nullptr)
        throw std::runtime_error ("the factory presets do not parse");

    manager.setFactoryPresets (*document);
}

//==============================================================================
juce::AudioProcessor::BusesProperties KvlHalyardAudioProcessor::makeBusesProperties()
{
    return BusesProperties()
        .withInput ("Input", juce::AudioChannelSet::stereo(), true)
        .withOutput ("Output", juce::AudioChannelSet::stereo(), true);
}

ProductIdentity KvlHalyardAudioProcessor::makeIdentity()
{
    return ProductIdentity::forName (JucePlugin_Name, JucePlugin_VersionString);
}

KvlHalyardAudioProcessor::KvlHalyardAudioProcessor()
    : SableMoorLabsAudioProcessor (makeIdentity(), createParamManager(), {}, makeBusesProperties())
{
    auto& controller = getParamController();
    controller.setSnapValues (freq, "40,50,65,85,110,140,180,220,300,400,500");
    controller.setSnapValues (slope, ":0:100:10|:3:24:3");
    controller.storeSnapValuesInSettings();

    // The engine is prepared at 44100 Hz at construction; prepareToPlay prepares it again at the
    // host's rate.
    engine.prepare (44100.0);
    prepareAnswerStorage();
}

KvlHalyardAudioProcessor::~KvlHalyardAudioProcessor()
{
    // A latency notice on the message thread may reach the engine (through
    // the host asking for the tail length): none runs once the engine goes.
    detachFromMessageThread();
}

void KvlHalyardAudioProcessor::prepareAnswerStorage()
{
    // The spectrum answers are built by the analyser's worker in storage of
    // its own; the small answers are filled here without touching the heap.
    filterCurveAnswer.prepare (4);
    // The sizes match the values getData fills: four for the filter curve and two for the
    // correlations.
    correlationAnswer.prepare (2);
}

//==============================================================================
bool KvlHalyardAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    return layouts.getMainInputChannelSet() == juce::AudioChannelSet::stereo()
        && layouts.getMainOutputChannelSet() == juce::AudioChannelSet::stereo();
}

void KvlHalyardAudioProcessor::matchEngineToInput (bool isMono)
{
    monoInput = isMono;

    // A change of layout pushes every parameter again.
    if (engine.isStereo() == isMono)
    {
        engine.setStereo (! isMono);
        getParamController().getParameters().addChangeFlagsToAll (ParameterChangeBits::signalPath);
    }
}

void KvlHalyardAudioProcessor::prepareToPlay (double newSampleRate, int maximumBlockSize)
{
    SableMoorLabsAudioProcessor::prepareToPlay (newSampleRate, maximumBlockSize);
    // Reset here; every block sets it again from isNonRealtime.
    nonRealtimeBlock = false;

    engine.prepare (newSampleRate);
    prepareAnswerStorage();

    matchEngineToInput (getChannelLayoutOfBus (true, 0) == juce::AudioChannelSet::mono());

    // This runs after matchEngineToInput, which may have flagged every parameter, so the engine
    // holds current settings before the latency is read and the state is reset.
    flushAllChangedParameters();

    // Not a change the editor should announce.
    if (const int latency = engine.getLatency(); latency != getLatencySamples())
        setLatencyWithoutNotice (latency);

    engine.reset();
}

double KvlHalyardAudioProcessor::getTailLengthSeconds() const
{
    const double rate = getProcessorSampleRate();
    // The latency is reported as the tail; 2048 samples at 48000 Hz give about 0.043 s. Before a
    // sample rate is known, the tail is 0.
    return rate > 0.0 ? engine.getLatency() / rate : 0.0;
}

//==============================================================================
void KvlHalyardAudioProcessor::processBlockDouble (juce::AudioBuffer<double>& buffer, juce::MidiBuffer&, bool bypassed)
{
    const juce::ScopedNoDenormals noDenormals;

    lastBypassed = bypassed;
    nonRealtimeBlock = isNonRealtime();

    const auto& controller = getParamController();
    // The analyser is skipped while no editor is open, during offline rendering, or when both
    // analyser switches are off.
    const bool analyserOff = ! editorOpen.load (std::memory_order_relaxed) || nonRealtimeBlock
                          || (! controller.getParameters()[analyserIn].getBoolValue()
                              && ! controller.getParameters()[analyserOut].getBoolValue());

    const int numSamples = buffer.getNumSamples();
    auto in = getBusBuffer (buffer, true, 0);
    auto out = getBusBuffer (buffer, false, 0);

    const auto* inputBus = getBus (true, 0);

    // If either bus has no channel, the buffer is left as the host passed it.
    if (inputBus == nullptr || in.getNumChannels() < 1 || out.getNumChannels() < 1)
        return;

    const auto& inputLayout = inputBus->getCurrentLayout();

    if (inputLayout == juce::AudioChannelSet::stereo())
    {
        matchEngineToInput (false);

        const auto* inLeft = in.getReadPointer (0);
        // A stereo layout whose buffer has only one channel reads channel 0 for both sides.
        const auto* inRight = in.getReadPointer (in.getNumChannels() > 1 ? 1 : 0);
        auto* outLeft = out.getWritePointer (0);
        auto* outRight = out.getNumChannels() > 1 ? out.getWritePointer (1) : nullptr;

        // The last chunk holds the remainder; 600 samples in chunks of 256 would run as 256, 256
        // and 88.
        for (int start = 0; start < numSamples; start += maxChunk)
        {
            const int n = juce::jmin (maxChunk, numSamples - start);
            StereoChunk chunk;
            chunk.count = (unsigned) n;

            for (int i = 0; i < n; ++i)
                chunk[(size_t) i] = { inLeft[start + i], inRight[start + i] };

            // The engine applies the input guard to the chunk before any filter sees it.
            engine.processBlock (chunk, bypassed, analyserOff);

            for (int i = 0; i < n; ++i)
                outLeft[start + i] = chunk[(size_t) i].left;

            if (outRight != nullptr)
                for (int i = 0; i < n; ++i)
                    outRight[start + i] = chunk[(size_t) i].right;

            tickParameters (n);
        }
    }
    else if (inputLayout == juce::AudioChannelSet::mono())
    {
        matchEngineToInput (true);

        const auto* input = in.getReadPointer (0);
        auto* output = out.getWritePointer (0);

        for (int start = 0; start < numSamples; start += maxChunk)
        {
            const int n = juce::jmin (maxChunk, numSamples - start);
            MonoChunk chunk;
            chunk.count = (unsigned) n;
            bool withinLimit = true;

            for (int i = 0; i < n; ++i)
            {
                chunk[(size_t) i] = input[start + i];
                // Once a sample fails, && skips further checks, but the copy into the chunk
                // continues.
                withinLimit = withinLimit && isWithinInputLimit (chunk[(size_t) i]);
            }

            // Not filtered, but a broken sample must not reach the host either.
            if (! withinLimit)
                chunk.fill (0.0);

            // The engine delays the mono signal whenever it reports latency.
            engine.processMonoDelay (chunk);

            for (int i = 0; i < n; ++i)
                output[start + i] = chunk[(size_t) i];

            tickParameters (n);
        }
    }
}

//==============================================================================
void KvlHalyardAudioProcessor::parameterChanged (int index)
{
    auto& controller = getParamController();
    auto param = [&controller] (int i) -> Parameter& { return controller.getParameters()[i]; };

    switch (index)
    {
        case freq:
        case slope:
        case mix:
        {
            const auto& mixParameter = param (mix);
            // At maximum mix there is no residual at all. Otherwise the residual level falls
            // linearly in dB with the normalised mix, from 0 dB at 0 to -80 dB at 1; a normalised
            // mix of 0.5 asks for -40 dB.
            const double residualGain = mixParameter.isAtMaximum()
                                          ? 0.0
                                          : decibelsToGain (-80.0 * (double) mixParameter.getValueNormalised());
            param (slope).testAndClearChangeFlags (ParameterChangeBits::signalPath);
            param (freq).testAndClearChangeFlags (ParameterChangeBits::signalPath);
            engine.setFilter (param (freq).getProcessingValue(), param (slope).getProcessingValue() / 100.0, residualGain);
            break;
        }

        case bypass:
            engine.setBypass (param (bypass).getBoolValue());
            break;

        case dynamic:
        case reflect:
        case even:
        case odd:
        case filterEnergyFactorNew:
            // One engine call covers all five, so each member's signal-path flag is cleared,
            // whichever of them triggered the call.
            for (int i : { (int) filterEnergyFactorNew, (int) odd, (int) even, (int) reflect, (int) dynamic })
                param (i).testAndClearChangeFlags (ParameterChangeBits::signalPath);

            engine.setEffects (param (dynamic).getBoolValue(), param (reflect).getBoolValue(), param (even).getBoolValue(),
                               param (odd).getBoolValue(), param (filterEnergyFactorNew).getProcessingValue() / 100.0);
            break;

        case phase:
        case fixedLatency:
            param (fixedLatency).testAndClearChangeFlags (ParameterChangeBits::signalPath);
            param (phase).testAndClearChangeFlags (ParameterChangeBits::signalPath);
            engine.setFixedLatency (param (fixedLatency).getBoolValue());
            engine.setLinearPhase (param (phase).getBoolValue());
            // The crossover of the newly active mode follows the frequency push.
            param (freq).addChangeFlags (ParameterChangeBits::signalPath);
            // Unlike prepareToPlay, this path tells the host about the new latency.
            setLatency (engine.getLatency());
            break;

        case width:
            engine.setWidthGain (param (width).getProcessingValue());
            // The width is part of the drawn filter curve, so the next filterCurve request hands
            // the curve over again.
            engine.markFilterCurveChanged();
            break;

        default:
            // The analyser switches, the tilt, the smoothing and the old energy
            // factor are read where they are used.
            break;
    }
}

//==============================================================================
void KvlHalyardAudioProcessor::getData (int id, juce::var& out)
{
    switch (id)
    {
        case DataId::monoInput:
            out = monoInput;
            break;

        case DataId::bypassed:
            out = lastBypassed;
            break;

        case DataId::reserved:
            // The reserved id always answers false.
            out = false;
            break;

        case DataId::spectrum:
            // Handed over as the worker built it: no copy on the audio thread.
            engine.getAnalyser().takeSpectrumAnswer (out);
            break;

        case DataId::filterCurve:
            // When the curve has not changed since the last hand-over, out is left as the caller
            // passed it.
            if (engine.takeFilterCurveChanged())
            {
                const auto curve = engine.getFilterCurveParams();
                out = filterCurveAnswer.fill ({ curve.frequency, curve.curveOrder, curve.residualGain, curve.widthGain });
            }
            break;

        case DataId::dynamicGain:
            out = engine.getDynamicGain();
            break;

        case DataId::correlation:
            out = correlationAnswer.fill ({ engine.getInputCorrelation(), engine.getOutputCorrelation() });
            break;

        default:
            break;
    }
}

void KvlHalyardAudioProcessor::setData (int id, const juce::var&)
{
    // A new editor asks for the filter curve to be handed over again.
    if (id == controlMessageId)
        engine.markFilterCurveChanged();
}

//==============================================================================
void KvlHalyardAudioProcessor::stateRestored (const juce::XmlElement& state)
{
    const auto oldId = getParamController().getParameters()[filterEnergyFactor].getId();
    const auto newId = getParamController().getParameters()[filterEnergyFactorNew].getId();

    // Only states saved without the new parameter are migrated. A state holding both ids keeps its
    // stored new value.
    if (state.hasAttribute (oldId) && ! state.hasAttribute (newId))
        migrateEnergyFactor (state.getStringAttribute (oldId));
}

void KvlHalyardAudioProcessor::migrateEnergyFactor (const juce::String& oldChoiceText)
{
    auto& controller = getParamController();
    const auto& oldParameter = controller.getParameters()[filterEnergyFactor];
    auto& newParameter = controller.getParameters()[filterEnergyFactorNew];

    // The old state's own text decides; a text that names no choice falls
    // back to what the restore made of it.
    double choice = 0.0;

    // Text that no choice accepts, or that yields a non-finite value, falls back to the integer
    // choice the restore already set.
    if (! oldParameter.textToValue (oldChoiceText.trim(), choice) || ! std::isfinite (choice))
        choice = oldParameter.getValueAsInt();

    // The choice is rounded and clamped to 0 to 11, so choice 6 gives 0.50, which is 50 %, and any
    // choice above 11 gives 200 %.
    const int index = juce::jlimit (0, numOldEnergyFactors - 1, (int) std::lround (choice));
    const double percent = 100.0 * oldEnergyFactors[index];

    // The base's restore pushes it to the engine and tells the host after this.
    controller.setParameterWithoutUndo (filterEnergyFactorNew, newParameter.normalise (percent));
    newParameter.addChangeFlags (ParameterChangeBits::signalPath);
}
