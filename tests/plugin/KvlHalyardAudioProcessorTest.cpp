// The product processor on its own: parameters and presets as built, chunking,
// the input guard, parameter pushes into the engine, the editor's data answers
// and the conversion of older states.

#include "plugin/KvlHalyardAudioProcessor.h"
#include "core/presets/ParamManager.h"
#include "core/params/SlopeParameter.h"
#include "tests/common/AllocationCounter.h"
#include "tests/common/MessagePump.h"
#include "tests/common/WaitLimits.h"
#include "tests/dsp/analyser/FasterFFTAnalyzerTestProbe.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>

namespace
{
using P = KvlHalyardAudioProcessor;

class ProcessorTest : public ::testing::Test
{
protected:
    void SetUp() override { processor = std::make_unique<P>(); }

    Parameter& param (int index) { return processor->getParamController().getParameters()[index]; }

    void prepare (double rate = 44100.0, int blockSize = 512)
    {
        processor->setRateAndBufferSizeDetails (rate, blockSize);
        processor->prepareToPlay (rate, blockSize);
    }

    // Sets a plain value and pushes every pending change into the engine.
    void set (int index, double value)
    {
        param (index).setValue (value, true);
        processor->flushAllChangedParameters();
    }

    juce::var answer (int id)
    {
        juce::var out;
        processor->getData (id, out);
        return out;
    }

    juce::AudioBuffer<double> process (juce::AudioBuffer<double> buffer, bool bypassed = false)
    {
        juce::MidiBuffer midi;
        processor->processBlockDouble (buffer, midi, bypassed);
        return buffer;
    }

    static juce::AudioBuffer<double> noise (int numSamples, juce::int64 seed, double level = 0.5)
    {
        juce::AudioBuffer<double> buffer (2, numSamples);
        juce::Random random (seed);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < numSamples; ++i)
                buffer.setSample (c, i, level * (2.0 * random.nextDouble() - 1.0));
        return buffer;
    }

    std::unique_ptr<P> processor;
};

bool sameSamples (const juce::AudioBuffer<double>& a, const juce::AudioBuffer<double>& b)
{
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < a.getNumSamples(); ++i)
            if (a.getSample (c, i) != b.getSample (c, i))
                return false;
    return true;
}
} // namespace

//==============================================================================
TEST_F (ProcessorTest, BuildsTheProductParametersWithTheDefaultPresetApplied)
{
    auto& controller = processor->getParamController();
    ASSERT_EQ (controller.getParameters().size(), P::numParameters);
    EXPECT_EQ (controller.lockManager()->getNumSlots(), 38);
    EXPECT_EQ (controller.lockManager()->getFactorySlotCount(), 8);

    const struct { int index; const char* id; const char* text; } cases[] = {
        { P::freq, "freq", "120.0" },
        { P::slope, "slope", "50.0" },
        { P::mix, "mix", "100.0" },
        { P::phase, "phase", "Min. Phase" },
        { P::filterEnergyFactorNew, "filterEnergyFactorNew", "100.0" },
        { P::analyzerSmoothing, "analyzerSmoothing", "1/12 oct" },
        { P::filterEnergyFactor, "filterEnergyFactor", "100" },
        { P::width, "width", "0.0" },
        { P::analyserIn, "analyserIn", "On" },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (param (c.index).getId(), c.id);
        EXPECT_EQ (param (c.index).getText(), c.text) << c.id;
    }

    // "Default" moved the defaults: the default marker of the frequency sits at 120 Hz.
    EXPECT_DOUBLE_EQ (param (P::freq).getDefaultValue(), 120.0);
    EXPECT_DOUBLE_EQ (param (P::freq).getFactoryDefault(), 160.0);
    EXPECT_DOUBLE_EQ (param (P::slope).getDefaultValue(), 50.0);

    // Snap values of the two knobs that have them.
    EXPECT_EQ (param (P::freq).getSnapValues().size(), 11);
    EXPECT_DOUBLE_EQ (param (P::freq).getSnapValues().getFirst(), 40.0);
    EXPECT_DOUBLE_EQ (param (P::freq).getSnapValues().getLast(), 500.0);
    EXPECT_EQ (param (P::slope).getSnapValues().size(), 11);

    // Usable before the host prepares it.
    EXPECT_DOUBLE_EQ (processor->getEngine().getSampleRate(), 44100.0);
    EXPECT_FALSE (processor->isEditorOpen());
    EXPECT_TRUE (processor->hasEditor());
}

TEST_F (ProcessorTest, PreparingPushesEverySettingIntoTheEngine)
{
    prepare (48000.0);
    const auto curve = processor->getEngine().getFilterCurveParams();
    EXPECT_DOUBLE_EQ (curve.frequency, 120.0);
    EXPECT_DOUBLE_EQ (curve.residualGain, 0.0);
    EXPECT_DOUBLE_EQ (curve.widthGain, 1.0);
    EXPECT_FALSE (processor->getEngine().isLinearPhase());
    EXPECT_EQ (processor->getLatencySamples(), 0);

    // Only the frequency waits for the next tick: the phase push asks for it
    // again so that the crossover of the active mode is designed with it.
    for (int i = 1; i < P::numParameters; ++i)
        EXPECT_FALSE (param (i).hasChangeFlags (ParameterChangeBits::signalPath)) << i;
}

//==============================================================================
TEST_F (ProcessorTest, BlocksAreCutIntoChunksOfThirtyTwoFramesWithATickAfterEach)
{
    prepare();
    ASSERT_EQ (processor->getParameterFlusher().getCounter(), 0);

    // Ticks after 32, 64, 96 and 100 frames push, round robin, the parameters
    // 1, 2, 3 and 3; a single tick after 100 frames would push only 3.
    processor->getParamController().getParameters().addChangeFlagsToAll (ParameterChangeBits::signalPath);
    process (noise (100, 1));
    EXPECT_EQ (processor->getParameterFlusher().getCounter(), 100);

    for (int i = 0; i < P::numParameters; ++i)
        EXPECT_EQ (param (i).hasChangeFlags (ParameterChangeBits::signalPath), i < 1 || i > 3) << i;

    // An empty block neither processes nor ticks.
    process (juce::AudioBuffer<double> (2, 0));
    EXPECT_EQ (processor->getParameterFlusher().getCounter(), 100);
}

TEST_F (ProcessorTest, OneBrokenSampleSilencesItsWholeChunkOnBothChannels)
{
    const struct { double value; bool silences; } cases[] = {
        { 100000.0, true },
        { -100000.0, true },
        { std::numeric_limits<double>::quiet_NaN(), true },
        { std::numeric_limits<double>::infinity(), true },
        { 99999.9, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.value);
        P broken, reference;

        for (auto* p : { &broken, &reference })
        {
            p->setRateAndBufferSizeDetails (44100.0, 512);
            p->prepareToPlay (44100.0, 512);
        }

        auto input = noise (96, 2);
        input.setSample (1, 40, c.value);

        // The reference sees the chunk of frames 32 … 63 as silence.
        auto silenced = input;
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 32; i < 64; ++i)
                silenced.setSample (ch, i, 0.0);

        juce::MidiBuffer midi;
        auto a = input;
        auto b = silenced;
        broken.processBlockDouble (a, midi, false);
        reference.processBlockDouble (b, midi, false);
        EXPECT_EQ (sameSamples (a, b), c.silences);

        // The following chunks are processed normally.
        auto nextA = noise (256, 3), nextB = noise (256, 3);
        broken.processBlockDouble (nextA, midi, false);
        reference.processBlockDouble (nextB, midi, false);
        if (c.silences)
        {
            EXPECT_TRUE (sameSamples (nextA, nextB));
        }
    }
}

//==============================================================================
TEST_F (ProcessorTest, ParameterChangesReachTheEngine)
{
    prepare();
    auto& engine = processor->getEngine();

    // mix: 100 % removes the low side, 50 % keeps it at -40 dB, 0 % keeps it.
    const struct { double mix; double gain; } mixes[] = { { 100.0, 0.0 }, { 50.0, 0.01 }, { 0.0, 1.0 } };
    for (const auto& m : mixes)
    {
        set (P::mix, m.mix);
        EXPECT_NEAR (engine.getFilterCurveParams().residualGain, m.gain, 1e-12) << m.mix;
    }

    set (P::freq, 85.0);
    EXPECT_DOUBLE_EQ (engine.getFilterCurveParams().frequency, 85.0);

    set (P::width, 6.0);
    EXPECT_NEAR (engine.getFilterCurveParams().widthGain, 1.9952623149688795, 1e-12);

    set (P::bypass, 1.0);
    EXPECT_TRUE (engine.isBypassed());
    set (P::bypass, 0.0);
    EXPECT_FALSE (engine.isBypassed());

    // Phase mode and fixed latency set the latency the host is told, and the tail.
    const struct { bool linear, fixed; int latency; } modes[] = {
        { true, false, 6615 }, { false, true, 6615 }, { true, true, 6615 }, { false, false, 0 } };
    for (const auto& mode : modes)
    {
        param (P::phase).setValue (mode.linear ? 1.0 : 0.0, true);
        set (P::fixedLatency, mode.fixed ? 1.0 : 0.0);
        EXPECT_EQ (engine.isLinearPhase(), mode.linear);
        EXPECT_EQ (engine.isFixedLatency(), mode.fixed);
        // Pushed under the callback lock on the message thread: JUCE's copy
        // follows in a step after it.
        EXPECT_TRUE (MessagePump::runUntil ([&] { return processor->getLatencySamples() == mode.latency; }))
            << processor->getLatencySamples() << " instead of " << mode.latency;
        EXPECT_DOUBLE_EQ (processor->getTailLengthSeconds(), mode.latency / 44100.0);
    }

    // Selecting the linear-phase factory preset changes the latency: the
    // signal path at once, the host once its call has returned (on the
    // message thread, never inside the host's call).
    processor->setCurrentProgram (5);
    processor->flushAllChangedParameters();
    EXPECT_EQ (processor->getLatencyInSamples(), 6615);
    EXPECT_EQ (processor->getLatencySamples(), 0) << "the host was told inside its call";
    EXPECT_TRUE (MessagePump::runUntil ([this] { return processor->getLatencySamples() == 6615; }));
    EXPECT_DOUBLE_EQ (engine.getFilterCurveParams().frequency, 60.0);
}

// A host may set a stepped parameter to any position. For each product
// parameter with steps, the host's text of the position is the text of the
// value the plug-in then holds and of the position it reads back, and the
// switches the engine reads (bypass through the process entry as well) are
// on exactly when that text says so: from 0.5 on.
TEST_F (ProcessorTest, HostPositionsOfSteppedParametersMeanWhatTheirTextsSay)
{
    prepare();
    auto& engine = processor->getEngine();
    const auto& hostParameters = processor->getParameters();
    const float positions[] = { 0.0f, 0.26f, 0.49f, 0.5f, 0.51f, 0.74f, 1.0f, 0.3f, 0.67f, 0.0f };
    juce::AudioBuffer<float> block (2, 64);
    juce::MidiBuffer midi;

    for (int index = 0; index < hostParameters.size(); ++index)
    {
        auto& host = *hostParameters[index];

        if (! host.isDiscrete())
            continue;

        for (const float position : positions)
        {
            SCOPED_TRACE (param (index).getId() + " at " + juce::String (position));
            host.setValue (position);
            processor->flushAllChangedParameters();
            block.clear();
            processor->processBlock (block, midi);

            const auto text = host.getText (position, 64);
            EXPECT_EQ (host.getCurrentValueAsText(), text);
            EXPECT_EQ (param (index).getText(), text);

            if (host.isBoolean())
            {
                const bool on = text == param (index).getMaxText();
                EXPECT_EQ (param (index).getBoolValue(), on);
                EXPECT_FLOAT_EQ (host.getValue(), on ? 1.0f : 0.0f);
                EXPECT_EQ (text, position < 0.5f ? param (index).getMinText() : param (index).getMaxText());

                if (index == P::bypass)
                {
                    EXPECT_EQ (engine.isBypassed(), on);
                    EXPECT_EQ (answer (DataId::bypassed), juce::var (on)) << "the process entry's bypass";
                }
                else if (index == P::phase)
                {
                    EXPECT_EQ (engine.isLinearPhase(), on);
                }
                else if (index == P::fixedLatency)
                {
                    EXPECT_EQ (engine.isFixedLatency(), on);
                }
            }
            else
            {
                // The step nearest the position, which the host reads back.
                const int step = (int) std::floor ((double) position * (host.getNumSteps() - 1) + 0.5);
                EXPECT_EQ (param (index).getValueAsInt(), step);
                EXPECT_EQ (text, host.getAllValueStrings()[step]);
                EXPECT_FLOAT_EQ (host.getValue(), (float) step / (float) (host.getNumSteps() - 1));
            }
        }

        host.setValue (host.getDefaultValue());
        processor->flushAllChangedParameters();
    }
}

//==============================================================================
TEST_F (ProcessorTest, AnswersTheEditorsDataRequests)
{
    prepare();
    process (noise (512, 4));

    EXPECT_EQ (answer (DataId::monoInput), juce::var (false));
    EXPECT_EQ (answer (DataId::bypassed), juce::var (false));
    EXPECT_EQ (answer (DataId::reserved), juce::var (false));
    EXPECT_TRUE (answer (DataId::dynamicGain).isDouble());
    EXPECT_TRUE (answer (7).isVoid());

    process (noise (64, 5), true);
    EXPECT_EQ (answer (DataId::bypassed), juce::var (true));

    const auto correlation = answer (DataId::correlation);
    ASSERT_TRUE (correlation.isArray());
    ASSERT_EQ (correlation.size(), 2);
    EXPECT_DOUBLE_EQ ((double) correlation[0], processor->getEngine().getInputCorrelation());
    EXPECT_DOUBLE_EQ ((double) correlation[1], processor->getEngine().getOutputCorrelation());

    // The filter curve is handed out once per change; a new editor asks again.
    const auto curve = answer (DataId::filterCurve);
    ASSERT_TRUE (curve.isArray());
    ASSERT_EQ (curve.size(), 4);
    EXPECT_DOUBLE_EQ ((double) curve[0], 120.0);
    EXPECT_DOUBLE_EQ ((double) curve[3], 1.0);
    EXPECT_TRUE (answer (DataId::filterCurve).isVoid());

    processor->setData (0, {});
    const auto again = answer (DataId::filterCurve);
    ASSERT_TRUE (again.isArray());
    EXPECT_DOUBLE_EQ ((double) again[0], 120.0);

    set (P::width, -6.0);
    const auto widened = answer (DataId::filterCurve);
    ASSERT_TRUE (widened.isArray());
    EXPECT_NEAR ((double) widened[3], 0.5011872336272722, 1e-12);

    // The answer the editor holds is not overwritten by the next one.
    EXPECT_DOUBLE_EQ ((double) again[0], 120.0);
    EXPECT_DOUBLE_EQ ((double) again[3], 1.0);
}

// The analyser is fed only while an editor exists, in realtime processing and
// with at least one analyser switch on; spectra arrive from its worker thread.
TEST_F (ProcessorTest, SpectraFlowOnlyWhileAnEditorIsOpen)
{
    prepare();

    // Blocks of noise until a spectrum is answered: at most this many blocks,
    // or, with none given, as many as the suite's hang bound lets pass (the
    // worker may get no time slice for a while on a busy machine).
    auto spectrumWithin = [this] (std::optional<int> blocks)
    {
        const auto deadline = std::chrono::steady_clock::now() + WaitLimits::hang();

        for (int k = 0; blocks ? k < *blocks : std::chrono::steady_clock::now() < deadline; ++k)
        {
            process (noise (1024, 10 + k));
            const auto spectrum = answer (DataId::spectrum);
            if (spectrum.isArray())
                return spectrum;
            juce::Thread::sleep (1); // lets the worker run
        }
        return juce::var();
    };

    EXPECT_TRUE (spectrumWithin (200).isVoid()) << "a spectrum without an editor";

    processor->setEditorOpen (true);
    param (P::analyserIn).setValue (0.0, true);
    param (P::analyserOut).setValue (0.0, true);
    EXPECT_TRUE (spectrumWithin (200).isVoid()) << "a spectrum with both analyser switches off";

    param (P::analyserOut).setValue (1.0, true);
    const auto spectrum = spectrumWithin (std::nullopt);
    ASSERT_TRUE (spectrum.isArray()) << "no spectrum with the editor open";
    EXPECT_EQ (spectrum.size() % 5, 0);
    EXPECT_GT (spectrum.size(), 0);

    // Nothing newer: no answer. The worker is stopped and the ring drained
    // first, so no spectrum can complete between the two requests below.
    auto& analyser = processor->getEngine().getAnalyser();
    ASSERT_TRUE (FasterFFTAnalyzerTestProbe::stopWorker (analyser));
    while (FasterFFTAnalyzerTestProbe::cellsWaiting (analyser) > 0)
        FasterFFTAnalyzerTestProbe::consume (analyser);
    answer (DataId::spectrum); // takes whatever completed meanwhile
    EXPECT_TRUE (answer (DataId::spectrum).isVoid());

    processor->setEditorOpen (false);
}

TEST_F (ProcessorTest, ProcessingAndAnsweringAllocateNothing)
{
    prepare();
    processor->setEditorOpen (true);
    auto block = noise (512, 20);
    juce::MidiBuffer midi;
    bool gotSpectrum = false;

    // Warm up, until the analyser has answered at least once.
    const auto warmUpEnd = std::chrono::steady_clock::now() + WaitLimits::hang();

    while (! gotSpectrum && std::chrono::steady_clock::now() < warmUpEnd)
    {
        auto b = block;
        processor->processBlockDouble (b, midi, false);
        gotSpectrum = answer (DataId::spectrum).isArray();
        if (! gotSpectrum)
            juce::Thread::sleep (1);
    }
    ASSERT_TRUE (gotSpectrum);

    std::size_t allocations = 0;
    int answered = 0;
    const auto answerEnd = std::chrono::steady_clock::now() + WaitLimits::hang();

    // 400 blocks, and more until a spectrum was answered among them.
    for (int k = 0; k < 400 || (answered == 0 && std::chrono::steady_clock::now() < answerEnd); ++k)
    {
        auto b = block;
        juce::var spectrum, curve, correlation;
        {
            ScopedAllocationCount count;
            processor->processBlockDouble (b, midi, (k / 100) % 2 == 1);
            processor->getData (DataId::spectrum, spectrum);
            processor->getEngine().markFilterCurveChanged();
            processor->getData (DataId::filterCurve, curve);
            processor->getData (DataId::correlation, correlation);
            allocations += count.getCount();
        }
        answered += spectrum.isArray() ? 1 : 0;
        if (answered < 3)
            juce::Thread::sleep (1);
    }

    EXPECT_EQ (allocations, 0u);
    EXPECT_GE (answered, 1);
    processor->setEditorOpen (false);
}

// The host's float entry (through the bridge into the double-precision
// path), with a phase switch pushed from a tick that asks for another
// latency: nothing on the way allocates (no message is posted from inside the
// block; the watch thread does that). The counter sees operator new only, not
// JUCE's own heap blocks such as the bridge's buffer.
TEST_F (ProcessorTest, TheFloatEntryAllocatesNothingWhenATickAsksForAnotherLatency)
{
    prepare();
    const auto doubles = noise (512, 21);
    juce::AudioBuffer<float> input (2, 512), block (2, 512);

    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 512; ++i)
            input.setSample (c, i, (float) doubles.getSample (c, i));

    juce::MidiBuffer midi;
    const auto processFloat = [&]
    {
        for (int c = 0; c < 2; ++c)
            block.copyFrom (c, 0, input, c, 0, 512);

        processor->processBlock (block, midi);
    };

    for (int k = 0; k < 4; ++k)
        processFloat();

    for (const bool linear : { true, false, true })
    {
        SCOPED_TRACE (linear ? "to linear phase" : "to minimum phase");
        param (P::phase).setValue (linear ? 1.0 : 0.0, true);
        std::size_t allocations = 0;

        for (int k = 0; k < 4; ++k)
        {
            const ScopedAllocationCount count;
            processFloat();
            allocations += count.getCount();
        }

        EXPECT_EQ (allocations, 0u);
        EXPECT_EQ (processor->getEngine().isLinearPhase(), linear);
        EXPECT_EQ (processor->getLatencyInSamples(), linear ? 6615 : 0);
    }
}

//==============================================================================
// Older states kept the energy factor as a choice of the old parameter.
TEST_F (ProcessorTest, OldEnergyFactorChoicesBecomeTheirPercentage)
{
    const struct { const char* oldText; const char* newText; const char* expected; } cases[] = {
        { "50", nullptr, "50.0" },
        { "2", nullptr, "2.0" },
        { "200", nullptr, "200.0" },
        { "100", nullptr, "100.0" },
        { "25", "80.0", "80.0" },  // already converted: kept
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.oldText);
        juce::XmlElement state ("KVLBrackwater");
        state.setAttribute ("freq", "90.0");
        state.setAttribute ("filterEnergyFactor", c.oldText);
        if (c.newText != nullptr)
            state.setAttribute ("filterEnergyFactorNew", c.newText);

        juce::MemoryBlock data;
        juce::AudioProcessor::copyXmlToBinary (state, data);
        processor->setStateInformation (data.getData(), (int) data.getSize());

        EXPECT_EQ (param (P::freq).getText(), "90.0");
        EXPECT_EQ (param (P::filterEnergyFactorNew).getText(), c.expected);
        EXPECT_FALSE (param (P::filterEnergyFactorNew).hasChangeFlags (ParameterChangeBits::signalPath))
            << "not pushed to the engine";
    }

    // Data that does not decode leaves the restored defaults alone.
    const char rubbish[] = "not a state";
    processor->setStateInformation (rubbish, (int) sizeof (rubbish));
    EXPECT_EQ (param (P::filterEnergyFactorNew).getText(), "100.0");
    EXPECT_EQ (param (P::freq).getText(), "120.0");
}

// A latency change the signal path asks for while a block is processed
// reaches the host from the message thread afterwards, never from inside the
// block, even when a host processes on its message thread (offline).
TEST_F (ProcessorTest, LatencyAChunkAsksForIsToldAfterTheBlock)
{
    prepare();
    ASSERT_EQ (processor->getLatencySamples(), 0);

    param (P::phase).setValue (1.0, true);
    process (noise (512, 7));

    EXPECT_TRUE (processor->getEngine().isLinearPhase());
    EXPECT_EQ (processor->getLatencyInSamples(), 6615);
    EXPECT_EQ (processor->getLatencySamples(), 0) << "told from inside the block";

    EXPECT_TRUE (MessagePump::runUntil ([this] { return processor->getLatencySamples() == 6615; }));
}

// JUCE's VST3 wrapper hands the restored values to the host itself once a
// state is loaded: converting an older state tells the host nothing during
// the load either, not even on the message thread.
TEST (ProcessorAsVst3, ConvertingAnOldStateTellsTheHostNothingDuringTheLoad)
{
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_VST3);
    auto processor = std::make_unique<P>();
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
    ASSERT_EQ (processor->wrapperType, juce::AudioProcessor::wrapperType_VST3);
    ASSERT_TRUE (juce::MessageManager::existsAndIsCurrentThread());

    struct Recorder : juce::AudioProcessorListener
    {
        void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float) override { told.push_back (index); }
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
        std::vector<int> told;
    } host;
    processor->addListener (&host);

    juce::XmlElement state ("KVLBrackwater");
    state.setAttribute ("freq", "90.0");
    state.setAttribute ("filterEnergyFactor", "50");
    juce::MemoryBlock data;
    juce::AudioProcessor::copyXmlToBinary (state, data);
    processor->setStateInformation (data.getData(), (int) data.getSize());
    processor->removeListener (&host);

    auto& parameters = processor->getParamController().getParameters();
    EXPECT_EQ (parameters[P::filterEnergyFactorNew].getText(), "50.0");
    EXPECT_EQ (host.told, std::vector<int> {});
    EXPECT_FALSE (parameters[P::filterEnergyFactorNew].hasChangeFlags (ParameterChangeBits::host));
}

//==============================================================================
// A host may force a mono bus on a processor that does not refuse it; this
// one accepts every layout to reach the mono path.
namespace
{
struct AnyLayoutProcessor : KvlHalyardAudioProcessor
{
    bool isBusesLayoutSupported (const BusesLayout&) const override { return true; }
};
} // namespace

TEST (ProcessorMonoPath, MonoInputPassesUnfilteredDelayedByTheLatency)
{
    AnyLayoutProcessor processor;
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (juce::AudioChannelSet::mono());
    layout.outputBuses.add (juce::AudioChannelSet::mono());
    ASSERT_TRUE (processor.setBusesLayout (layout));

    processor.getParamController().getParameters()[P::phase].setValue (1.0, true);
    processor.setRateAndBufferSizeDetails (44100.0, 512);
    processor.prepareToPlay (44100.0, 512);
    EXPECT_TRUE (processor.isMonoInput());
    EXPECT_FALSE (processor.getEngine().isStereo());
    ASSERT_EQ (processor.getLatencySamples(), 6615);

    juce::var mono;
    processor.getData (DataId::monoInput, mono);
    EXPECT_EQ (mono, juce::var (true));

    juce::AudioBuffer<double> buffer (1, 3 * 6615);
    juce::Random random (30);
    for (int i = 0; i < buffer.getNumSamples(); ++i)
        buffer.setSample (0, i, 2.0 * random.nextDouble() - 1.0);
    const auto input = buffer;

    juce::MidiBuffer midi;
    for (int start = 0; start < buffer.getNumSamples(); start += 512)
    {
        juce::AudioBuffer<double> block (buffer.getArrayOfWritePointers(), 1, start,
                                         juce::jmin (512, buffer.getNumSamples() - start));
        processor.processBlockDouble (block, midi, false);
    }

    int mismatches = 0;
    for (int i = 0; i < buffer.getNumSamples(); ++i)
        mismatches += buffer.getSample (0, i) == (i < 6615 ? 0.0 : input.getSample (0, i - 6615)) ? 0 : 1;
    EXPECT_EQ (mismatches, 0);
}

TEST_F (ProcessorTest, TellsTheBaseWhoItIsFromTheBuild)
{
    const auto& identity = processor->getIdentity();
    EXPECT_EQ (identity.name, "KVL Brackwater");
    EXPECT_EQ (identity.configFileName, "KVL Brackwater.conf");
    EXPECT_EQ (identity.stateTag, "KVLBrackwater");
    EXPECT_EQ (identity.version, JucePlugin_VersionString);
    EXPECT_EQ (processor->getName(), "KVL Brackwater");
    EXPECT_EQ (processor->getVersionText(), JucePlugin_VersionString);
    EXPECT_TRUE (processor->getParamController().getFileName() == identity.configFileName);
}

TEST_F (ProcessorTest, SlopeReachesTheHostInTheUnitItIsShownIn)
{
    auto& slopeParameter = dynamic_cast<SlopeParameter&> (param (P::slope));
    auto& host = *processor->getParameters()[P::slope];

    struct Case
    {
        bool decibels;
        float position;
        const char* label;
        const char* text;      // the host's value text beside the label
        const char* typed;     // a text the user types in the host
        float typedPosition;
    };

    // The slope runs from 3 dB (0 %) to 24 dB (100 %) per octave.
    const Case cases[] = {
        { true, 0.5f, "dB", "13.5", "6", 3.0f / 21.0f },
        { true, 0.0f, "dB", "3.0", "24 dB", 1.0f },
        { true, 1.0f, "dB", "24.0", "13.5", 0.5f },
        { false, 0.5f, "%", "50.0", "25", 0.25f },
        { false, 1.0f, "%", "100.0", "6", 0.06f },
    };

    for (const auto& c : cases)
    {
        const auto where = juce::String (c.decibels ? "dB " : "% ") + c.text;
        slopeParameter.setDecibelDisplay (c.decibels);
        host.setValue (c.position);

        EXPECT_EQ (host.getLabel(), c.label) << where;
        EXPECT_EQ (host.getText (c.position, 100), c.text) << where;
        EXPECT_EQ (host.getCurrentValueAsText(), c.text) << where;
        EXPECT_NEAR (host.getValueForText (c.typed), c.typedPosition, 1e-6f) << where;

        // REAPER's text request reads the typed text the same way.
        char buffer[256] = {};
        std::strcpy (buffer, c.typed);
        EXPECT_EQ (processor->handleVstManufacturerSpecific (27, P::slope, buffer, 0.0f), 0xBEEF) << where;
        EXPECT_NEAR (std::atof (buffer), c.typedPosition, 1e-6) << where;
    }

    // Whatever the display, the state keeps the percentage.
    slopeParameter.setDecibelDisplay (true);
    host.setValue (0.5f);
    juce::MemoryBlock state;
    processor->getStateInformation (state);
    const auto xml = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize());
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getStringAttribute ("slope"), "50.000");
}
