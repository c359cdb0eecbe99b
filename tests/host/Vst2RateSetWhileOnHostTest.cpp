// A VST2 host may change the sample rate and the block size only while the
// plug-in is off, but some change them while it is on: Audacity 3.2 creates
// each instance at 48 kHz, switches it on at 44.1 kHz, loads its settings and
// only then sets the project's rate, with no off and on around it, and
// processes. Such a change takes effect before the next block, as if the host
// had switched the plug-in off, set it and switched it on: the output (the
// side at 30 Hz) and the latency are those of a host that sets the rate and
// block size before it switches the plug-in on, and the new latency reaches
// the host. A rate or block size that changes nothing prepares nothing.

#include "tests/common/FakeReaper.h"
#include "tests/common/WaitLimits.h"
#include "tests/host/ExpectedPlugin.h"
#include "tests/host/MidSideSines.h"
#include "tests/host/Vst2HostCallLog.h"
#include "tests/host/Vst2MiniHost.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <ostream>
#include <thread>
#include <tuple>
#include <variant>
#include <vector>

namespace RateSetWhileOn
{
namespace Expected = ExpectedPlugin;
namespace Numbers = Vst2HostNumbers;

constexpr double sideFrequency = 30.0; // far below the crossover of every program
constexpr int audacityBlockSize = 8192;

//==============================================================================
// The calls of a host's order, from the effect's creation to its first block.
struct Open {};
struct SetRate { double rate; };
struct SetBlockSize { int size; };
struct SwitchOn {};
struct SwitchOff {};
struct StartProcess {};
struct PickProgram { int index; };
// The settings' program chunk, loaded as Audacity loads it: effSetChunk of a
// program between effBeginSetProgram and effEndSetProgram.
struct LoadSettings {};
// Blocks of silence in the host's block size, as a host plays before a change.
struct PlaySilence { int blocks; };

using HostCall = std::variant<Open, SetRate, SetBlockSize, SwitchOn, SwitchOff, StartProcess, PickProgram, LoadSettings,
                              PlaySilence>;
using HostOrder = std::vector<HostCall>;

// A host that sets the rate and the block size first, then switches the
// plug-in on and loads the settings: what every other order must sound like.
HostOrder rateFirst (double rate)
{
    return { Open {}, SetRate { rate }, SetBlockSize { audacityBlockSize }, SwitchOn {}, StartProcess {}, LoadSettings {} };
}

// Audacity 3.2.4's order for each instance, up to the switch-on and the settings.
HostOrder audacityUpToSettings (double rate)
{
    return { SetRate { rate }, Open {}, PickProgram { 0 }, SetRate { 44100.0 }, SetBlockSize { audacityBlockSize },
             SwitchOn {}, StartProcess {}, LoadSettings {} };
}

HostOrder followedBy (HostOrder order, const HostOrder& calls)
{
    order.insert (order.end(), calls.begin(), calls.end());
    return order;
}

// The same order with the plug-in switched off before and on after each rate
// or block size it sets while the plug-in is on, as the VST2 rule has it.
HostOrder asIfSwitchedOffAndOn (const HostOrder& order)
{
    HostOrder ruled;
    bool on = false;

    for (const auto& call : order)
    {
        const bool setsUp = std::holds_alternative<SetRate> (call) || std::holds_alternative<SetBlockSize> (call);

        if (setsUp && on)
        {
            ruled.insert (ruled.end(), { SwitchOff {}, call, SwitchOn {} });
            continue;
        }

        on = std::holds_alternative<SwitchOn> (call) || (on && ! std::holds_alternative<SwitchOff> (call));
        ruled.push_back (call);
    }

    return ruled;
}

//==============================================================================
// left = mid + side: a 1 kHz mid and a side at sideFrequency.
juce::AudioBuffer<float> lowSideSignal (double rate)
{
    return midSideSines (Expected::defaultSignalLength (rate), rate, 0.3, 1000.0, 0.5, sideFrequency);
}

// The side's level at sideFrequency through the plug-in in dB, once the
// start-up is over, the input lined up with the output by the latency.
double sideLevelDb (const juce::AudioBuffer<float>& input, const juce::AudioBuffer<float>& output, int latency, double rate)
{
    const int start = Expected::startUpLength (rate);
    const int count = input.getNumSamples() - start;
    const double in = Expected::sideAmplitude (input, start - latency, count, sideFrequency, rate);
    const double out = Expected::sideAmplitude (output, start, count, sideFrequency, rate);
    return 20.0 * std::log10 (std::max (out, 1.0e-12) / in);
}

// The largest difference between two outputs over the channels both have
// and whether every sample of them is finite.
struct OutputDifference
{
    double largest = 0.0;
    bool allFinite = true;
};

OutputDifference compareOutputs (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b, int channels)
{
    OutputDifference difference;

    for (int channel = 0; channel < channels; ++channel)
        for (int i = 0; i < juce::jmin (a.getNumSamples(), b.getNumSamples()); ++i)
        {
            const double x = a.getSample (channel, i), y = b.getSample (channel, i);
            difference.allFinite = difference.allFinite && std::isfinite (x) && std::isfinite (y);
            difference.largest = std::max (difference.largest, std::abs (x - y));
        }

    return difference;
}

//==============================================================================
// One instance driven through a host's order, the calls it made to the host
// logged.
class OrderedHost
{
public:
    // settings: the program chunk LoadSettings loads.
    OrderedHost (std::vector<char> settingsChunk, Vst2MiniHost::HostCallHandler handler = {})
        : settings (std::move (settingsChunk))
    {
        std::string error;
        auto logThenAnswer = [logged = log.handler(), handler] (int opcode, int index, VstIntPtr value, void* ptr,
                                                              float opt) -> std::optional<VstIntPtr> {
            (void) logged (opcode, index, value, ptr, opt);
            return handler ? handler (opcode, index, value, ptr, opt) : std::nullopt;
        };
        host = Vst2MiniHost::load (BRACKWATER_VST2_PATH, error, logThenAnswer, Vst2MiniHost::Opening::callerSendsEverything);
        EXPECT_NE (host, nullptr) << error;

        if (host != nullptr)
            log.watch (*host);
    }

    bool isLoaded() const noexcept { return host != nullptr; }
    Vst2MiniHost& getHost() noexcept { return *host; }

    void send (const HostCall& call)
    {
        std::visit ([this] (const auto& c) { sendCall (c); }, call);
    }

    void replay (const HostOrder& order)
    {
        for (const auto& call : order)
            send (call);
    }

    juce::AudioBuffer<float> process (const juce::AudioBuffer<float>& input) { return host->process (input); }
    int getLatency() const noexcept { return host->getInitialDelay(); }

    // Whether the plug-in tells the host of this latency (audioMasterIOChanged,
    // with it reported); waits for the notice up to the suite's hang bound.
    bool waitUntilLatencyTold (int latency)
    {
        const auto giveUp = std::chrono::steady_clock::now() + WaitLimits::hang();

        do
        {
            for (const auto& call : log.take())
                if (call.opcode == Numbers::audioMasterIOChanged && call.initialDelay == latency)
                    return true;

            std::this_thread::sleep_for (std::chrono::milliseconds (5));
        } while (std::chrono::steady_clock::now() < giveUp);

        return false;
    }

private:
    void sendCall (const Open&) { host->dispatch (effOpen); }
    void sendCall (const SetRate& c) { host->setSampleRate (c.rate); }
    void sendCall (const SetBlockSize& c) { host->setBlockSize (c.size); }
    void sendCall (const SwitchOn&) { host->resume(); }
    void sendCall (const SwitchOff&) { host->suspend(); }
    void sendCall (const StartProcess&) { host->dispatch (effStartProcess); }
    void sendCall (const PickProgram& c) { host->setProgram (c.index); }

    void sendCall (const LoadSettings&)
    {
        host->dispatch (Numbers::effBeginSetProgram);
        host->setChunk (settings, true);
        host->dispatch (Numbers::effEndSetProgram);
    }

    void sendCall (const PlaySilence& c)
    {
        juce::AudioBuffer<float> silence (2, c.blocks * host->getBlockSize());
        silence.clear();
        (void) host->process (silence);
    }

    std::vector<char> settings;
    Vst2HostCallLog log;
    std::unique_ptr<Vst2MiniHost> host;
};

// The program chunk of a factory program, as a host saves it for its settings.
std::vector<char> settingsOfProgram (int program)
{
    std::string error;
    auto host = Vst2MiniHost::load (BRACKWATER_VST2_PATH, error);
    EXPECT_NE (host, nullptr) << error;

    if (host == nullptr)
        return {};

    EXPECT_EQ (host->getProgramName (program).value_or (""), Expected::programName (program).substring (0, 24).toStdString());
    host->setProgram (program);
    return host->getChunk (true);
}

struct Program
{
    const char* name; // for the test's name
    int index;
    bool linearPhase;

    int latencyAt (double rate) const { return linearPhase ? Expected::linearPhaseLatency (rate) : 0; }
};

const Program defaultProgram { "Default", 0, false };
const Program linearPhaseProgram { "MorningCoffeeLinearPhase", 5, true };

// A host's order, by the rate it ends at.
struct OrderCase
{
    const char* name;
    std::function<HostOrder (double rate)> order;
};

const OrderCase orderCases[] = {
    { "RateSetBeforeOn", [] (double rate) { return rateFirst (rate); } },
    { "RateSetWhileOnInAudacitysOrder", [] (double rate) { return followedBy (audacityUpToSettings (rate), { SetRate { rate } }); } },
    { "RateSetTwiceWhileOn",
      [] (double rate) { return followedBy (audacityUpToSettings (rate), { SetRate { 88200.0 }, SetRate { rate } }); } },
    { "BlockSizeGrownWhileOn",
      [] (double rate) {
          return HostOrder { Open {}, SetRate { rate }, SetBlockSize { 512 }, SwitchOn {}, StartProcess {}, LoadSettings {},
                             PlaySilence { 8 }, SetBlockSize { audacityBlockSize } };
      } },
};

// What gtest prints of a case.
void PrintTo (const OrderCase& orderCase, std::ostream* out) { *out << orderCase.name; }
void PrintTo (const Program& program, std::ostream* out) { *out << program.name; }

using Case = std::tuple<OrderCase, double, Program>;

class Vst2RateSetWhileOn : public ::testing::TestWithParam<Case>
{
};

std::string caseName (const ::testing::TestParamInfo<Case>& info)
{
    return std::string (std::get<0> (info.param).name) + "_" + std::to_string ((int) std::get<1> (info.param)) + "Hz_"
         + std::get<2> (info.param).name;
}
} // namespace RateSetWhileOn

using namespace RateSetWhileOn;

//==============================================================================
// Each order sounds as if the host had switched the plug-in off and on around
// every change it made while the plug-in was on; the side's level at 30 Hz
// and the latency are those of a host that sets the rate first, and a latency
// that differs from the one at 44.1 kHz reaches the host as
// audioMasterIOChanged.
TEST_P (Vst2RateSetWhileOn, SoundsAndReportsTheLatencyAsAHostThatSetsTheRateFirst)
{
    const auto& [orderCase, rate, program] = GetParam();
    const auto settings = settingsOfProgram (program.index);
    ASSERT_FALSE (settings.empty());
    const auto input = lowSideSignal (rate);
    const auto order = orderCase.order (rate);

    const auto play = [&] (OrderedHost& ordered, const HostOrder& calls) {
        EXPECT_TRUE (ordered.isLoaded());

        if (! ordered.isLoaded())
            return juce::AudioBuffer<float>();

        ordered.replay (calls);
        return ordered.process (input);
    };

    OrderedHost rateSetFirst (settings), ruled (settings), replayed (settings);
    const auto expected = play (rateSetFirst, rateFirst (rate));
    const auto expectedAsRuled = play (ruled, asIfSwitchedOffAndOn (order));
    const auto heard = play (replayed, order);
    ASSERT_EQ (heard.getNumSamples(), input.getNumSamples());

    const auto difference = compareOutputs (heard, expectedAsRuled, 2);
    EXPECT_TRUE (difference.allFinite);
    EXPECT_LE (difference.largest, 1.0e-6) << "the output differs from that of a host that switches the plug-in off and on around each change";

    const int latency = program.latencyAt (rate);
    const double sideDb = sideLevelDb (input, heard, latency, rate);
    EXPECT_NEAR (sideDb, sideLevelDb (input, expected, latency, rate), 0.01) << "the side at 30 Hz, in dB";

    // A program's latency reaches the host after the call that loaded it; a
    // rate's, at once.
    if (latency != 0)
    {
        for (auto* host : { &rateSetFirst, &ruled, &replayed })
            EXPECT_TRUE (host->waitUntilLatencyTold (latency)) << "no audioMasterIOChanged with the latency " << latency;
    }

    EXPECT_EQ (rateSetFirst.getLatency(), latency);
    EXPECT_EQ (ruled.getLatency(), latency);
    EXPECT_EQ (replayed.getLatency(), latency);

    RecordProperty ("side at 30 Hz in dB", juce::String (sideDb, 3).toStdString());
    RecordProperty ("latency", replayed.getLatency());
}

INSTANTIATE_TEST_SUITE_P (Orders, Vst2RateSetWhileOn,
                          ::testing::Combine (::testing::ValuesIn (orderCases), ::testing::Values (48000.0, 96000.0),
                                              ::testing::Values (defaultProgram, linearPhaseProgram)),
                          caseName);

//==============================================================================
// A host that leaves out an output it does not use hands the wrapper a null
// pointer, and the wrapper processes that channel in a buffer of its own,
// sized by the block size. A block size grown while on takes that buffer
// along: the output the host uses is that of a host that switched the
// plug-in off and on around the change.
TEST (Vst2BlockSizeSetWhileOn, GrowsTheWrappersBufferOfAnOutputTheHostLeavesOut)
{
    const double rate = 48000.0;
    const auto settings = settingsOfProgram (defaultProgram.index);
    ASSERT_FALSE (settings.empty());
    const auto input = lowSideSignal (rate);
    const HostOrder upToChange { Open {}, SetRate { rate }, SetBlockSize { 512 }, SwitchOn {}, StartProcess {}, LoadSettings {},
                                 PlaySilence { 8 } };

    const auto play = [&] (const HostOrder& order) {
        OrderedHost ordered (settings);
        EXPECT_TRUE (ordered.isLoaded());

        if (! ordered.isLoaded())
            return juce::AudioBuffer<float>();

        ordered.getHost().leaveOutOutputsFrom (1);
        ordered.replay (order);
        return ordered.process (input);
    };

    const HostOrder change { SetBlockSize { audacityBlockSize } };
    const auto expected = play (asIfSwitchedOffAndOn (followedBy (upToChange, change)));
    const auto heard = play (followedBy (upToChange, change));
    ASSERT_EQ (heard.getNumSamples(), input.getNumSamples());
    ASSERT_EQ (expected.getNumSamples(), input.getNumSamples());

    const auto difference = compareOutputs (heard, expected, 1);
    EXPECT_TRUE (difference.allFinite);
    EXPECT_LE (difference.largest, 1.0e-6);
}

//==============================================================================
// A host whose audio thread plays while another of its threads sets the rate
// (against the rule): each block waits for the plug-in to be prepared whole,
// every block's output is finite, and the plug-in ends up at the last rate.
TEST (Vst2RateSetWhileOn, ABlockOnTheHostsAudioThreadWaitsForThePrepare)
{
    const double lastRate = 48000.0;
    const auto settings = settingsOfProgram (defaultProgram.index);
    ASSERT_FALSE (settings.empty());

    OrderedHost ordered (settings);
    ASSERT_TRUE (ordered.isLoaded());
    ordered.replay (rateFirst (44100.0));
    auto& host = ordered.getHost();

    std::atomic<int> blocksPlayed { 0 };
    std::atomic<bool> stop { false }, allFinite { true };
    std::thread audio ([&] {
        juce::AudioBuffer<float> block (2, 512);

        for (int i = 0; i < block.getNumSamples(); ++i)
        {
            block.setSample (0, i, (float) std::sin (0.05 * i));
            block.setSample (1, i, (float) std::cos (0.03 * i));
        }

        while (! stop.load())
        {
            const auto out = host.process (block);

            for (int channel = 0; channel < 2; ++channel)
                for (int i = 0; i < out.getNumSamples(); ++i)
                    if (! std::isfinite (out.getSample (channel, i)))
                        allFinite = false;

            ++blocksPlayed;
        }
    });

    // Blocks run between each two changes; the host's own record of its rate
    // is left alone while its audio thread reads it.
    bool blocksRan = true;

    for (const double rate : { 48000.0, 96000.0, 44100.0, 88200.0, 32000.0, lastRate })
    {
        const int before = blocksPlayed.load();
        const auto giveUp = std::chrono::steady_clock::now() + WaitLimits::hang();

        while (blocksPlayed.load() < before + 2 && std::chrono::steady_clock::now() < giveUp)
            std::this_thread::yield();

        blocksRan = blocksRan && blocksPlayed.load() >= before + 2;
        host.dispatch (effSetSampleRate, 0, 0, nullptr, (float) rate);
    }

    stop = true;
    audio.join();
    EXPECT_TRUE (blocksRan) << "the audio thread stopped playing";
    EXPECT_TRUE (allFinite.load());

    // Told the same rate again, the host's record follows; the plug-in is
    // already there.
    host.setSampleRate (lastRate);
    const auto input = lowSideSignal (lastRate);
    const auto heard = ordered.process (input);

    OrderedHost reference (settings);
    ASSERT_TRUE (reference.isLoaded());
    reference.replay (rateFirst (lastRate));
    const auto expected = reference.process (input);

    EXPECT_EQ (ordered.getLatency(), reference.getLatency());
    EXPECT_NEAR (sideLevelDb (input, heard, ordered.getLatency(), lastRate),
                 sideLevelDb (input, expected, reference.getLatency(), lastRate), 0.01);
}

//==============================================================================
// How often the plug-in is prepared, counted in a host that poses as REAPER:
// each prepare asks REAPER's API for the instance's take and track name
// while the instance has no name of its own (tests/common/FakeReaper). Runs
// in a copy of this program named like REAPER (tests/CMakeLists.txt), with
// no other instance before it in the process (the first instance that finds
// REAPER fills the process's table of its functions).
//
// Switched on at 44.1 kHz in Audacity's order with the same rate sent again,
// the plug-in is prepared once; while on, only a new rate and a larger block
// size prepare it again, once each.
TEST (Vst2PrepareCount, OnlyARateOrBlockSizeThatChangesSomethingPreparesAgain)
{
    ASSERT_TRUE (juce::File::getSpecialLocation (juce::File::hostApplicationPath).getFileName().containsIgnoreCase ("reaper"))
        << "run this test in a copy of the program named like REAPER";

    FakeReaper::reset();
    auto reaper = FakeReaper::makeHostCallback();
    OrderedHost ordered ({}, [&reaper] (int opcode, int index, VstIntPtr value, void* ptr, float opt) -> std::optional<VstIntPtr> {
        if ((juce::uint32) opcode != 0xdeadbeefu)
            return std::nullopt;
        return reaper (opcode, index, value, ptr, opt);
    });
    ASSERT_TRUE (ordered.isLoaded());

    // The name queries one call makes.
    const auto queriesOf = [&] (const HostCall& call) {
        const int before = FakeReaper::world().nameQueries;
        ordered.send (call);
        return FakeReaper::world().nameQueries - before;
    };

    ordered.replay ({ SetRate { 44100.0 }, Open {}, PickProgram { 0 }, SetRate { 44100.0 }, SetBlockSize { audacityBlockSize } });
    const int perPrepare = queriesOf (SwitchOn {});
    ASSERT_GT (perPrepare, 0) << "switching on asked REAPER nothing: the count cannot see a prepare";

    const struct
    {
        const char* what;
        HostCall call;
        int prepares;
    } steps[] = {
        { "effStartProcess", StartProcess {}, 0 },
        { "a linear-phase program", PickProgram { linearPhaseProgram.index }, 0 },
        { "the same rate while on, before any block", SetRate { 44100.0 }, 0 },
        { "blocks", PlaySilence { 2 }, 0 },
        { "the same rate while on", SetRate { 44100.0 }, 0 },
        { "the same block size while on", SetBlockSize { audacityBlockSize }, 0 },
        { "a smaller block size while on", SetBlockSize { 512 }, 0 },
        { "the prepared block size again while on", SetBlockSize { audacityBlockSize }, 0 },
        { "a new rate while on", SetRate { 48000.0 }, 1 },
        { "that rate again while on", SetRate { 48000.0 }, 0 },
        { "a larger block size while on", SetBlockSize { 2 * audacityBlockSize }, 1 },
        { "blocks of it", PlaySilence { 1 }, 0 },
        { "switched off", SwitchOff {}, 0 },
        { "a new rate while off", SetRate { 96000.0 }, 0 },
        { "switched on", SwitchOn {}, 1 },
    };

    for (const auto& step : steps)
        EXPECT_EQ (queriesOf (step.call), step.prepares * perPrepare) << step.what;

    EXPECT_EQ (ordered.getLatency(), Expected::linearPhaseLatency (96000.0));
    FakeReaper::reset();
}
