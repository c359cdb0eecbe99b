// The product as a host sees it, through both built deliverables: its
// parameters, programs, latency and tail, processed audio, state and layouts.

#include "tests/common/MessagePump.h"
#include "tests/host/ExpectedPlugin.h"
#include "tests/host/HostedDeliverable.h"
#include "tests/host/MidSideSines.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
using Format = HostedDeliverable::Format;
namespace Expected = ExpectedPlugin;

class ProductThroughHost : public HostedFormatTest
{
protected:
    // Minimum phase, slope 100 %, mix 100 % at the given crossover.
    static void setSteepCrossover (HostedDeliverable& plugin, double hz)
    {
        plugin.setParameter (Expected::freq, Expected::normalisedFrequency (hz));
        plugin.setParameter (Expected::slope, 1.0f);
        plugin.setParameter (Expected::mix, 1.0f);
        plugin.setParameter (Expected::phase, 0.0f);
    }

    static void setPhaseMode (HostedDeliverable& plugin, bool linearPhase, bool fixedLatency)
    {
        plugin.setParameter (Expected::phase, linearPhase ? 1.0f : 0.0f);
        plugin.setParameter (Expected::fixedLatency, fixedLatency ? 1.0f : 0.0f);
    }
};

std::string formatName (const ::testing::TestParamInfo<Format>& info)
{
    return HostedDeliverable::formatName (info.param).toStdString();
}

double toDecibels (double gain) { return 20.0 * std::log10 (gain); }

juce::AudioBuffer<float> monoNoise (int numSamples, juce::int64 seed)
{
    juce::AudioBuffer<float> buffer (2, numSamples);
    juce::Random random (seed);

    for (int i = 0; i < numSamples; ++i)
    {
        const float x = 0.9f * (2.0f * random.nextFloat() - 1.0f);
        buffer.setSample (0, i, x);
        buffer.setSample (1, i, x);
    }

    return buffer;
}
} // namespace

//==============================================================================
TEST_P (ProductThroughHost, ParametersAsAHostSeesThem)
{
    auto plugin = load();
    ASSERT_NE (plugin, nullptr);
    ASSERT_EQ (plugin->getNumParameters(), Expected::numParameters);

    for (int index = 0; index < Expected::numParameters; ++index)
    {
        const auto& expected = Expected::parameters[index];
        SCOPED_TRACE (expected.id);
        EXPECT_EQ (plugin->getParameterName (index), expected.name);
        EXPECT_EQ (plugin->getParameterLabel (index), expected.label);
        EXPECT_EQ (plugin->getParameterText (index), expected.defaultText);
        EXPECT_EQ (plugin->isParameterAutomatable (index), expected.automatable);
        EXPECT_EQ (plugin->isParameterStepped (index), expected.numSteps != 0);
    }

    EXPECT_EQ (plugin->getBypassParameterIndex(), (int) Expected::bypass);

    // Texts follow the values the host sets.
    struct Case { int index; float value; const char* text; };
    const Case cases[] = {
        { Expected::freq, 0.0f, "40.0" },
        { Expected::freq, 1.0f, "500" },
        { Expected::freq, Expected::normalisedFrequency (100.0), "100.0" },
        { Expected::phase, 1.0f, "Lin. Phase" },
        { Expected::analyzerSmoothing, 1.0f, "1/3 oct" },
        { Expected::analyzerSmoothing, 0.0f, "Raw" },
        { Expected::filterEnergyFactor, 0.0f, "2" },
        { Expected::width, 1.0f, "12.0" },
        { Expected::mix, 0.5f, "50.0" },
        { Expected::bypass, 1.0f, "On" },
    };

    for (const auto& c : cases)
    {
        plugin->setParameter (c.index, c.value);
        EXPECT_EQ (plugin->getParameterText (c.index), c.text) << Expected::parameters[c.index].id << " at " << c.value;
    }
}

TEST_P (ProductThroughHost, ProgramsAreTheFactoryPresetsThenTheUserSlots)
{
    auto plugin = load();
    ASSERT_NE (plugin, nullptr);
    ASSERT_EQ (plugin->getNumPrograms(), Expected::numPrograms);

    // VST2 passes on no more than 24 characters of a program name.
    const int limit = plugin->getProgramNameLimit();

    for (int index = 0; index < Expected::numPrograms; ++index)
        EXPECT_EQ (plugin->getProgramName (index), Expected::programName (index).substring (0, limit)) << "program " << index;

    EXPECT_EQ (plugin->getProgram(), 0);
}

TEST_P (ProductThroughHost, LatencyAndTailFollowPhaseModeAndRate)
{
    auto plugin = load();
    ASSERT_NE (plugin, nullptr);

    struct Mode { bool linear, fixed; };
    const Mode modes[] = { { false, false }, { true, false }, { false, true }, { true, true }, { false, false } };
    const struct { double rate; int latency; } rates[] = { { 44100.0, 6615 }, { 48000.0, 7200 }, { 96000.0, 14400 } };

    for (const auto& r : rates)
    {
        ASSERT_EQ (Expected::linearPhaseLatency (r.rate), r.latency);

        for (const auto& mode : modes)
        {
            SCOPED_TRACE (juce::String (r.rate) + " Hz, linear " + juce::String ((int) mode.linear) + ", fixed "
                          + juce::String ((int) mode.fixed));
            setPhaseMode (*plugin, mode.linear, mode.fixed);
            plugin->prepare (r.rate, 512);
            const int expected = mode.linear || mode.fixed ? r.latency : 0;
            EXPECT_EQ (plugin->getLatencySamples(), expected);
            EXPECT_EQ (plugin->getTailSamples(), expected);
        }
    }

    // "Morning Coffee (Linear Phase)" is a linear-phase preset; "Default" is not.
    plugin->setProgram (5);
    plugin->prepare (44100.0, 512);
    EXPECT_EQ (plugin->getProgram(), 5);
    const auto presetState = plugin->getProcessorState();
    ASSERT_NE (presetState, nullptr);
    EXPECT_EQ (presetState->getStringAttribute ("phase"), "Lin. Phase");
    EXPECT_EQ (presetState->getStringAttribute ("freq"), "60.0");
    // The host itself learns the preset's values, not only the processor
    // (a host may learn them from its message loop, however late).
    EXPECT_TRUE (MessagePump::runUntil ([&] {
        return plugin->getParameterText (0) == "60.0" && plugin->getParameterText (11) == "Lin. Phase";
    }));
    EXPECT_EQ (plugin->getParameterText (0), "60.0");
    EXPECT_EQ (plugin->getParameterText (11), "Lin. Phase");
    EXPECT_EQ (plugin->getLatencySamples(), 6615);
    EXPECT_EQ (plugin->getTailSamples(), 6615);

    plugin->setProgram (0);
    plugin->prepare (44100.0, 512);
    EXPECT_EQ (plugin->getLatencySamples(), 0);
}

//==============================================================================
// In linear phase a mono signal (left = right) comes out bit for bit,
// delayed by the latency. In minimum phase it stays exactly mono and only
// passes the crossover's phase-matching all-pass, which keeps its level.
TEST_P (ProductThroughHost, MonoPassesUnfiltered)
{
    auto plugin = load();
    ASSERT_NE (plugin, nullptr);
    const int length = Expected::startUpLength (44100.0) + 3 * 6615;
    const auto input = monoNoise (length, 7);

    setPhaseMode (*plugin, true, false);
    plugin->prepare (44100.0, 512);
    const int delay = Expected::linearPhaseLatency (44100.0);
    auto output = plugin->process (input);

    int mismatches = 0, first = -1;
    for (int i = 0; i < length; ++i)
    {
        const float expected = i < delay ? 0.0f : input.getSample (0, i - delay);
        const bool same = output.getSample (0, i) == expected && output.getSample (1, i) == expected;
        mismatches += same ? 0 : 1;
        if (! same && first < 0)
            first = i;
    }
    EXPECT_EQ (mismatches, 0) << "linear phase, first at sample " << first;

    setPhaseMode (*plugin, false, false);
    plugin->prepare (44100.0, 512);
    output = plugin->process (input);

    int notMono = 0;
    double inputEnergy = 0.0, outputEnergy = 0.0;
    for (int i = 0; i < length; ++i)
    {
        notMono += output.getSample (0, i) == output.getSample (1, i) ? 0 : 1;
        if (i >= length / 2)
        {
            inputEnergy += (double) input.getSample (0, i) * input.getSample (0, i);
            outputEnergy += (double) output.getSample (0, i) * output.getSample (0, i);
        }
    }
    EXPECT_EQ (notMono, 0) << "minimum phase";
    EXPECT_NEAR (toDecibels (std::sqrt (outputEnergy / inputEnergy)), 0.0, 0.1) << "minimum phase";
}

// Minimum phase, slope 100 % (a fourth-order high-pass on the side), f0 100 Hz,
// 48 kHz, mix 100 %. References: scipy.signal.butter(4, 100, 'high', fs=48000)
// (tools/reference/low_end_engine.py).
TEST_P (ProductThroughHost, SideBelowTheCrossoverIsRemovedAndAboveItKept)
{
    auto plugin = load();
    ASSERT_NE (plugin, nullptr);
    const double rate = 48000.0;

    const struct { double hz; double expectedDb; double tolerance; } cases[] = {
        { 25.0, -48.1653, 0.05 },
        { 50.0, -24.0997, 0.02 },
        { 200.0, -0.0169, 0.01 },
        { 1000.0, 0.0, 0.01 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.hz) + " Hz");
        setSteepCrossover (*plugin, 100.0);
        plugin->prepare (rate, 512);

        const int settle = Expected::startUpLength (rate) + 24000, measure = 30720; // whole periods
        const auto input = midSideSines (settle + measure, rate, 0.3, 1000.0, 0.5, c.hz);
        const auto output = plugin->process (input);

        const double gain = Expected::sideAmplitude (output, settle, measure, c.hz, rate) / 0.5;
        EXPECT_NEAR (toDecibels (gain), c.expectedDb, c.tolerance);
        if (c.hz != 1000.0)
        {
            EXPECT_NEAR (Expected::midAmplitude (output, settle, measure, 1000.0, rate), 0.3, 1e-6) << "the mid moved";
        }
    }
}

TEST_P (ProductThroughHost, HostBypassCrossFadesAndComesBack)
{
    auto plugin = load();
    ASSERT_NE (plugin, nullptr);
    const double rate = 44100.0;
    const int window = 1470; // one period of 30 Hz
    plugin->prepare (rate, 512);

    // Defaults: crossover 120 Hz. A 30 Hz side tone is filtered out, a
    // 1 kHz mid tone passes.
    auto sideLevel = [&] (const juce::AudioBuffer<float>& b, int start)
    { return Expected::sideAmplitude (b, start, window, 30.0, rate) / 0.5; };

    const auto settled = plugin->process (midSideSines (Expected::startUpLength (rate) + 44100, rate, 0.3, 1000.0, 0.5, 30.0));
    const double filtered = sideLevel (settled, settled.getNumSamples() - window);
    EXPECT_LT (toDecibels (filtered), -20.0);

    // Bypassed: the side tone fades in over a quarter second and then passes
    // as it came in.
    plugin->setHostBypass (true);
    const auto bypassedInput = midSideSines (2 * 44100, rate, 0.3, 1000.0, 0.5, 30.0);
    const auto bypassed = plugin->process (bypassedInput);

    std::vector<double> levels;
    for (int start = 0; start + window <= bypassed.getNumSamples(); start += window)
        levels.push_back (sideLevel (bypassed, start));

    int between = 0;
    for (size_t k = 1; k < levels.size(); ++k)
    {
        EXPECT_GE (levels[k], levels[k - 1] - 0.02) << "window " << k;
        between += levels[k] > 0.1 && levels[k] < 0.9 ? 1 : 0;
    }
    EXPECT_GE (between, 4) << "the switch to bypass did not fade";
    EXPECT_NEAR (levels.back(), 1.0, 1e-4);

    int differences = 0;
    for (int i = bypassed.getNumSamples() - 4410; i < bypassed.getNumSamples(); ++i)
        differences += std::abs (bypassed.getSample (0, i) - bypassedInput.getSample (0, i)) <= 1e-6f
                    && std::abs (bypassed.getSample (1, i) - bypassedInput.getSample (1, i)) <= 1e-6f ? 0 : 1;
    EXPECT_EQ (differences, 0) << "bypassed output is not the input";

    // Back on: the filter returns.
    plugin->setHostBypass (false);
    const auto back = plugin->process (midSideSines (2 * 44100, rate, 0.3, 1000.0, 0.5, 30.0));
    EXPECT_NEAR (sideLevel (back, back.getNumSamples() - window), filtered, 0.01);
    EXPECT_EQ (plugin->getParameter (Expected::bypass), 0.0f);
}

TEST_P (ProductThroughHost, NanAndInfinityNeverReachTheOutput)
{
    auto plugin = load();
    ASSERT_NE (plugin, nullptr);

    for (const bool linear : { false, true })
    {
        SCOPED_TRACE (linear ? "linear phase" : "minimum phase");
        setPhaseMode (*plugin, linear, false);
        plugin->setParameter (Expected::dynamic, 1.0f);
        plugin->setParameter (Expected::reflect, 1.0f);
        plugin->prepare (44100.0, 512);

        auto input = Expected::makeStereoTestSignal (Expected::defaultSignalLength (44100.0), 44100.0);
        input.setSample (0, 1000, std::numeric_limits<float>::quiet_NaN());
        input.setSample (1, 5000, std::numeric_limits<float>::infinity());
        input.setSample (0, 9000, -std::numeric_limits<float>::infinity());
        input.setSample (1, 20000, 1.0e6f);
        const auto output = plugin->process (input);

        int notFinite = 0;
        double tailEnergy = 0.0;
        for (int i = 0; i < output.getNumSamples(); ++i)
        {
            notFinite += std::isfinite (output.getSample (0, i)) && std::isfinite (output.getSample (1, i)) ? 0 : 1;
            if (i >= output.getNumSamples() - 4410)
                tailEnergy += (double) output.getSample (0, i) * output.getSample (0, i);
        }
        EXPECT_EQ (notFinite, 0);
        EXPECT_GT (tailEnergy / 4410.0, 0.01) << "the audio did not come back after the broken samples";
    }
}

//==============================================================================
TEST_P (ProductThroughHost, EveryParameterRoundTripsThroughANewInstance)
{
    auto first = load();
    ASSERT_NE (first, nullptr);

    // A value away from the default for each parameter (a different step for
    // stepped ones).
    const float values[Expected::numParameters] = { 0.37f, 1.0f, 0.0f, 0.0f, 0.83f, 0.41f, 1.0f, 1.0f, 1.0f, 1.0f,
                                                    1.0f, 1.0f, 1.0f, 0.7f, 0.0f, 1.0f, 0.62f };

    for (int index = 0; index < Expected::numParameters; ++index)
        first->setParameter (index, values[index]);

    first->prepare (44100.0, 512);
    const auto state = first->getState();
    ASSERT_GT (state.getSize(), 0u);

    auto second = load();
    ASSERT_NE (second, nullptr);
    second->setState (state);

    for (int index = 0; index < Expected::numParameters; ++index)
    {
        SCOPED_TRACE (Expected::parameters[index].id);
        EXPECT_EQ (second->getParameterText (index), first->getParameterText (index));
        EXPECT_NE (second->getParameterText (index), Expected::parameters[index].defaultText);
        EXPECT_NEAR (second->getParameter (index), first->getParameter (index), 1e-6f);
    }

    // The restored settings are what the audio uses: linear phase came back.
    second->prepare (44100.0, 512);
    EXPECT_EQ (second->getLatencySamples(), 6615);
}

TEST_P (ProductThroughHost, OldStateWithoutTheNewEnergyFactorIsMigrated)
{
    auto plugin = load();
    ASSERT_NE (plugin, nullptr);

    // As an older version wrote it: value texts by id, the old energy factor
    // as a choice text, no "filterEnergyFactorNew".
    auto makeOldState = [] (const char* newFactor)
    {
        juce::XmlElement state (Expected::stateElement);
        state.setAttribute ("freq", "85.0");
        state.setAttribute ("bypass", "Off");
        state.setAttribute ("slope", "70.0");
        state.setAttribute ("mix", "100.0");
        state.setAttribute ("phase", "Min. Phase");
        state.setAttribute ("filterEnergyFactor", "50");
        if (newFactor != nullptr)
            state.setAttribute ("filterEnergyFactorNew", newFactor);
        return state;
    };

    plugin->setProcessorState (makeOldState (nullptr));
    EXPECT_EQ (plugin->getParameterText (Expected::freq), "85.0");
    EXPECT_EQ (plugin->getParameterText (Expected::filterEnergyFactor), "50");
    EXPECT_EQ (plugin->getParameterText (Expected::filterEnergyFactorNew), "50.0");
    EXPECT_NEAR (plugin->getParameter (Expected::filterEnergyFactorNew), 0.25f, 1e-6f);

    // A state that already holds the new factor keeps it.
    plugin->setProcessorState (makeOldState ("80.0"));
    EXPECT_EQ (plugin->getParameterText (Expected::filterEnergyFactorNew), "80.0");
}

TEST_P (ProductThroughHost, OnlyStereoInAndOutIsAccepted)
{
    auto plugin = load();
    ASSERT_NE (plugin, nullptr);

    const auto mono = juce::AudioChannelSet::mono();
    const auto stereo = juce::AudioChannelSet::stereo();
    const auto surround = juce::AudioChannelSet::create5point1();

    EXPECT_FALSE (plugin->acceptsLayout (mono, mono));
    EXPECT_FALSE (plugin->acceptsLayout (mono, stereo));
    EXPECT_FALSE (plugin->acceptsLayout (stereo, mono));
    EXPECT_FALSE (plugin->acceptsLayout (surround, surround));
    EXPECT_TRUE (plugin->acceptsLayout (stereo, stereo));
}

INSTANTIATE_TEST_SUITE_P (Deliverables, ProductThroughHost, ::testing::Values (Format::vst3, Format::vst2), formatName);
