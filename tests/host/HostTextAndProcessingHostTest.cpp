// What a host shows of the plug-in and what the plug-in does agree, through
// both built deliverables with the editor closed: the host's text of the
// bypass switch and whether the audio comes out bypassed, for positions
// between the two states too, and the host's text of every stepped
// parameter against the value the plug-in keeps in its state.

#include "tests/host/ExpectedPlugin.h"
#include "tests/host/HostedDeliverable.h"
#include "tests/host/MidSideSines.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using Format = HostedDeliverable::Format;
namespace Expected = ExpectedPlugin;

constexpr double testRate = 44100.0;
constexpr int testBlockSize = 512;

// left = mid + side: a 1 kHz mid and a 30 Hz side, which the crossover
// (40 Hz at the lowest) takes away at least in part.
juce::AudioBuffer<float> lowSideSignal (int numSamples)
{
    return midSideSines (numSamples, testRate, 0.3, 1000.0, 0.5, 30.0);
}

enum class Heard
{
    bypassed,  // the input, delayed by the latency the plug-in reports
    processed, // clearly something else
    unclear,
};

const char* describeHeard (Heard heard)
{
    switch (heard)
    {
        case Heard::bypassed: return "bypassed";
        case Heard::processed: return "processed";
        case Heard::unclear: return "neither bypassed nor clearly processed";
    }

    return "?";
}

// Starts processing from rest with every value the host set applied, the
// bypass switch's cross-fade included: a run of silence makes the signal
// path take up the switch, and preparing again puts the fade at its end.
void startFromRest (HostedDeliverable& plugin)
{
    plugin.prepare (testRate, testBlockSize);
    juce::AudioBuffer<float> silence (2, testBlockSize);
    silence.clear();
    plugin.process (silence);
    plugin.prepare (testRate, testBlockSize);
}

// Processes the signal from rest and tells what came out.
Heard listen (HostedDeliverable& plugin)
{
    startFromRest (plugin);
    const int latency = plugin.getLatencySamples();
    const auto input = lowSideSignal (latency + 1024);
    const auto output = plugin.process (input);

    float largest = 0.0f;

    for (int channel = 0; channel < 2; ++channel)
        for (int i = latency; i < input.getNumSamples(); ++i)
            largest = std::max (largest, std::abs (output.getSample (channel, i) - input.getSample (channel, i - latency)));

    if (largest <= 1.0e-6f)
        return Heard::bypassed;

    return largest >= 1.0e-3f ? Heard::processed : Heard::unclear;
}

class HostTextAndProcessing : public HostedFormatTest
{
};

std::string deliverableName (const ::testing::TestParamInfo<Format>& info)
{
    return HostedDeliverable::formatName (info.param).toStdString();
}
} // namespace

// VST3's rule for a two-step parameter: a position below 0.5 is "Off", from
// 0.5 on it is "On". The host's text and the audio follow it together.
TEST_P (HostTextAndProcessing, BypassPositionsAreHeardAsTheirTextSays)
{
    auto plugin = load();
    ASSERT_NE (plugin, nullptr);
    ASSERT_EQ (plugin->getBypassParameterIndex(), (int) Expected::bypass);

    const struct
    {
        float position;
        const char* text;
    } cases[] = { { 0.0f, "Off" }, { 0.26f, "Off" }, { 0.49f, "Off" }, { 0.5f, "On" },
                  { 0.51f, "On" }, { 1.0f, "On" },   { 0.26f, "Off" } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String ("bypass at ") + juce::String (c.position));
        plugin->setParameter (Expected::bypass, c.position);
        const auto heard = listen (*plugin);
        const auto text = plugin->getParameterText (Expected::bypass);

        EXPECT_EQ (text, c.text);
        EXPECT_EQ (heard, text == "On" ? Heard::bypassed : Heard::processed)
            << "the host shows \"" << text << "\" and the audio comes out " << describeHeard (heard);
    }
}

// Random states, each set by the host parameter by parameter at positions
// anywhere in 0..1: the host's bypass text and the audio agree in every
// one, and the host's text of every stepped parameter is the value the
// plug-in saves in its state.
TEST_P (HostTextAndProcessing, RandomStatesAreWhatTheHostShows)
{
    auto plugin = load();
    ASSERT_NE (plugin, nullptr);
    ASSERT_EQ (plugin->getNumParameters(), Expected::numParameters);

    constexpr int numStates = 1000;
    juce::Random random (0x5eed45);
    int bypassDisagreements = 0, textDisagreements = 0, bypassedStates = 0;
    juce::StringArray firstFew;

    for (int state = 0; state < numStates; ++state)
    {
        for (int index = 0; index < Expected::numParameters; ++index)
            plugin->setParameter (index, random.nextFloat());

        const auto heard = listen (*plugin);
        const auto bypassText = plugin->getParameterText (Expected::bypass);
        const auto expected = bypassText == "On" ? Heard::bypassed : Heard::processed;
        bypassedStates += bypassText == "On" ? 1 : 0;

        if (heard != expected)
        {
            ++bypassDisagreements;

            if (firstFew.size() < 5)
                firstFew.add ("state " + juce::String (state) + ": bypass at "
                              + juce::String (plugin->getParameter (Expected::bypass)) + " shows \"" + bypassText
                              + "\", the audio comes out " + describeHeard (heard));
        }

        const auto saved = plugin->getProcessorState();
        ASSERT_NE (saved, nullptr);

        for (int index = 0; index < Expected::numParameters; ++index)
        {
            if (Expected::parameters[index].numSteps == 0)
                continue;

            const auto shown = plugin->getParameterText (index);
            const auto kept = saved->getStringAttribute (Expected::parameters[index].id);

            if (shown != kept)
            {
                ++textDisagreements;

                if (firstFew.size() < 5)
                    firstFew.add ("state " + juce::String (state) + ": " + Expected::parameters[index].id + " shows \""
                                  + shown + "\" and is saved as \"" + kept + "\"");
            }
        }
    }

    EXPECT_EQ (bypassDisagreements, 0) << bypassDisagreements << " of " << numStates << " states\n"
                                       << firstFew.joinIntoString ("\n");
    EXPECT_EQ (textDisagreements, 0) << firstFew.joinIntoString ("\n");
    // Both states were visited (about half each).
    EXPECT_GT (bypassedStates, numStates / 4);
    EXPECT_LT (bypassedStates, numStates * 3 / 4);
}

INSTANTIATE_TEST_SUITE_P (Deliverables, HostTextAndProcessing, ::testing::Values (Format::vst3, Format::vst2), deliverableName);
