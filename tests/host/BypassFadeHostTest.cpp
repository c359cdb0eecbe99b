// Through both built deliverables: a host that switches bypass, with its
// bypass switch or through the Bypass parameter, hears the cross-fade start
// in the block that carries the switch, in both directions. Two instances
// play the same signal; one is switched, the other not, and the first sample
// where their outputs part is where the switch was first heard.

#include "tests/host/ExpectedPlugin.h"
#include "tests/host/HostedDeliverable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>

namespace
{
using Format = HostedDeliverable::Format;
namespace Expected = ExpectedPlugin;

constexpr double fadeHostRate = 44100.0;
// The engine's round of parameter updates moves one step per 32 samples.
constexpr int fadeHostBlock = 32;
// The switch lands right after the bypass parameter's turn in that round
// (17 steps, its turn after the block at step 0), where it waited longest.
constexpr int fadeHostCarryingBlock = Expected::numParameters + 1;
// Leaving bypass holds the dry signal for the linear-phase crossover's
// latency (in both phase modes) before the fade moves: 6615 samples at 44.1 kHz.
constexpr int fadeHostHold = 6615;

// Multiples of 2^-12, which the plug-in's mid/side split and rebuild give
// back exactly: bypassed and held-dry output equal the input. A 30 Hz side
// that the crossover takes away and a 1 kHz mid.
juce::AudioBuffer<float> fadeHostSignal (int startBlock, int numBlocks)
{
    juce::AudioBuffer<float> buffer (2, numBlocks * fadeHostBlock);
    const double twoPi = juce::MathConstants<double>::twoPi;

    for (int i = 0; i < buffer.getNumSamples(); ++i)
    {
        const int n = startBlock * fadeHostBlock + i;
        const double side = 0.45 * std::sin (twoPi * 30.0 * n / fadeHostRate + 0.4);
        const double mid = 0.3 * std::sin (twoPi * 1000.0 * n / fadeHostRate);
        buffer.setSample (0, i, (float) (std::round (4096.0 * (mid + side)) / 4096.0));
        buffer.setSample (1, i, (float) (std::round (4096.0 * (mid - side)) / 4096.0));
    }

    return buffer;
}

// One instance played from rest with bypass as given, its output kept.
struct FadeHostPlayer
{
    explicit FadeHostPlayer (std::unique_ptr<HostedDeliverable> loaded, bool bypassed) : plugin (std::move (loaded))
    {
        if (plugin == nullptr)
            return;

        // Preparing applies what the host set; a stretch of silence makes the
        // signal path take the switch up and preparing again puts its fade at
        // rest, with the round of parameter updates at its first step.
        plugin->setParameter (Expected::bypass, bypassed ? 1.0f : 0.0f);
        plugin->prepare (fadeHostRate, fadeHostBlock);
        juce::AudioBuffer<float> silence (2, 4 * fadeHostBlock);
        silence.clear();
        plugin->process (silence);
        plugin->prepare (fadeHostRate, fadeHostBlock);
    }

    void play (int numBlocks)
    {
        const auto output = plugin->process (fadeHostSignal (blocksPlayed, numBlocks));

        for (int i = 0; i < output.getNumSamples(); ++i)
        {
            left.push_back (output.getSample (0, i));
            right.push_back (output.getSample (1, i));
        }

        blocksPlayed += numBlocks;
    }

    std::unique_ptr<HostedDeliverable> plugin;
    std::vector<float> left, right;
    int blocksPlayed = 0;
};

std::optional<int> firstPartingSample (const FadeHostPlayer& a, const FadeHostPlayer& b)
{
    for (size_t i = 0; i < a.left.size() && i < b.left.size(); ++i)
        if (a.left[i] != b.left[i] || a.right[i] != b.right[i])
            return (int) i;

    return std::nullopt;
}

class BypassFadeHost : public HostedFormatTest
{
};

std::string fadeHostDeliverableName (const ::testing::TestParamInfo<Format>& info)
{
    return HostedDeliverable::formatName (info.param).toStdString();
}
} // namespace

TEST_P (BypassFadeHost, TheFadeStartsInTheBlockThatCarriesTheSwitch)
{
    const struct
    {
        const char* way;
        std::function<void (HostedDeliverable&, bool)> switchTo;
    } ways[] = {
        { "the host's bypass switch", [] (HostedDeliverable& p, bool on) { p.setHostBypass (on); } },
        { "the Bypass parameter", [] (HostedDeliverable& p, bool on) { p.setParameter (Expected::bypass, on ? 1.0f : 0.0f); } },
    };

    for (const bool leaving : { false, true })
    {
        const int hold = leaving ? fadeHostHold : 0;
        const int blocksAfter = (hold / fadeHostBlock) + Expected::numParameters + 2; // a switch a whole round late
        FadeHostPlayer kept (load(), leaving);
        ASSERT_NE (kept.plugin, nullptr);
        kept.play (fadeHostCarryingBlock + blocksAfter);

        for (const auto& way : ways)
        {
            SCOPED_TRACE (juce::String (leaving ? "leaving" : "entering") + " bypass through " + way.way);
            FadeHostPlayer switched (load(), leaving);
            ASSERT_NE (switched.plugin, nullptr);
            switched.play (fadeHostCarryingBlock);
            way.switchTo (*switched.plugin, ! leaving);
            switched.play (blocksAfter);

            const auto first = firstPartingSample (switched, kept);
            const int from = fadeHostCarryingBlock * fadeHostBlock + hold;
            ASSERT_TRUE (first.has_value()) << "the switch was never heard";
            EXPECT_GE (*first, from);
            EXPECT_LT (*first, from + fadeHostBlock) << "heard " << (*first - from) << " samples after the block that carries it";
        }
    }
}

INSTANTIATE_TEST_SUITE_P (Deliverables, BypassFadeHost, ::testing::Values (Format::vst3, Format::vst2), fadeHostDeliverableName);
