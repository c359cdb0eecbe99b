#include "tests/common/ProductUserPresets.h"
#include "tests/common/TestDataFolder.h"
#include "tests/common/WaitLimits.h"
#include "tests/host/ExpectedPlugin.h"
#include "tests/host/Vst2MiniHost.h"

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <optional>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

// The VST2 deliverable in a host that holds a lock of its own around each of
// its calls into the plug-in (a program, a state) and whose callbacks would
// take it again: inside such a call the plug-in only asks the host what hosts
// answer at once (and tells a loaded state's values, audioMasterAutomate);
// its notices (the latency, a display update) reach the host after the call,
// whatever the host calls itself. A program's values are no edits: the host,
// which asked for the program, reads them (Ardour would take edits after its
// program step for its user's and mark its preset modified). The plug-in
// then runs exactly the program: its values, its latency (as the effect
// reports it and as an impulse comes out) and the program number; an empty
// user slot leaves it on the program it was on.

namespace Vst2LockingHostTest
{
namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
constexpr int linearPhaseLatency = 7200;
constexpr int firstUserSlot = ExpectedPlugin::numFactoryPrograms;

// What a host answers at once, inside its call or not.
const std::set<int> answersInsideACall {
    audioMasterVersion,      audioMasterCurrentId,        audioMasterGetTime,
    audioMasterGetSampleRate, audioMasterGetBlockSize,    audioMasterGetCurrentProcessLevel,
    audioMasterGetVendorString, audioMasterGetProductString, audioMasterGetVendorVersion, audioMasterCanDo,
};

// Which calls the plug-in made back while the host was inside one of its own.
class LockingCalls
{
public:
    explicit LockingCalls (std::string name) : hostName (std::move (name)) {}

    explicit LockingCalls (std::string name, bool statesTellValues) : LockingCalls (std::move (name))
    {
        valuesToldInside = statesTellValues;
    }

    Vst2MiniHost::HostCallHandler handler()
    {
        return [this] (int opcode, int, VstIntPtr, void* ptr, float) -> std::optional<VstIntPtr> {
            if (insideCall.load() && std::this_thread::get_id() == hostThread && answersInsideACall.count (opcode) == 0
                && ! (valuesToldInside && opcode == audioMasterAutomate))
            {
                const std::lock_guard held (lock);
                callsInside.push_back (opcode);
            }

            if (opcode == audioMasterGetProductString && ptr != nullptr)
            {
                std::snprintf (static_cast<char*> (ptr), 64, "%s", hostName.c_str());
                return 1;
            }

            return std::nullopt;
        };
    }

    // A call of the host's into the plug-in, under its lock.
    template <typename Call>
    void call (Call&& hostCall)
    {
        hostThread = std::this_thread::get_id();
        insideCall = true;
        hostCall();
        insideCall = false;
    }

    std::vector<int> inside()
    {
        const std::lock_guard held (lock);
        return callsInside;
    }

private:
    const std::string hostName;
    bool valuesToldInside = false;
    std::atomic<bool> insideCall { false };
    std::thread::id hostThread;
    std::mutex lock;
    std::vector<int> callsInside;
};

enum class Slots
{
    factory,
    user,
    emptyUser,
};

enum class Route
{
    program, // effSetProgram
    state,   // effSetChunk with a state saved on that program
};

struct Case
{
    Slots slots;
    Route route;
    const char* hostName;
};

struct Pick
{
    int program;
    int runs;
    bool linearPhase;
};

std::vector<Pick> picksFor (Slots slots)
{
    switch (slots)
    {
        case Slots::factory: return { { 2, 2, false }, { 5, 5, true }, { 2, 2, false } };
        case Slots::user: return { { firstUserSlot, firstUserSlot, true }, { firstUserSlot + 1, firstUserSlot + 1, false }, { firstUserSlot, firstUserSlot, true } };
        case Slots::emptyUser: return { { 2, 2, false }, { firstUserSlot + 6, 2, false }, { 5, 5, true }, { firstUserSlot + 7, 5, true }, { 2, 2, false } };
    }

    return {};
}

std::string caseName (const ::testing::TestParamInfo<Case>& info)
{
    const auto& c = info.param;
    std::string name = c.slots == Slots::factory ? "FactoryPrograms" : c.slots == Slots::user ? "UserPrograms" : "EmptyUserSlots";
    name += c.route == Route::program ? "_SetProgram" : "_SetState";
    return name + juce::String (c.hostName).removeCharacters (" ").toStdString();
}

std::unique_ptr<Vst2MiniHost> loadAt48k (std::string& error, Vst2MiniHost::HostCallHandler handler = {})
{
    auto host = Vst2MiniHost::load (BRACKWATER_VST2_PATH, error, std::move (handler));

    if (host != nullptr)
    {
        host->setSampleRate (sampleRate);
        host->setBlockSize (blockSize);
        host->resume();
    }

    return host;
}

// The delay of an impulse through the effect; nothing when none comes out.
std::optional<int> impulseDelay (Vst2MiniHost& host)
{
    juce::AudioBuffer<float> input (2, linearPhaseLatency + 8 * blockSize);
    input.clear();
    input.setSample (0, 0, 1.0f);
    input.setSample (1, 0, 1.0f);
    const auto output = host.process (input);
    int peak = -1;
    float largest = 0.25f;

    for (int i = 0; i < output.getNumSamples(); ++i)
    {
        if (std::abs (output.getSample (0, i)) > largest)
        {
            largest = std::abs (output.getSample (0, i));
            peak = i;
        }
    }

    return peak >= 0 ? std::optional<int> (peak) : std::nullopt;
}

// Waits within the hang bound for the effect to report this latency.
bool reportsLatency (Vst2MiniHost& host, int latency)
{
    const auto deadline = std::chrono::steady_clock::now() + WaitLimits::hang();

    while (host.getInitialDelay() != latency)
    {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;

        std::this_thread::sleep_for (std::chrono::milliseconds (2));
    }

    return true;
}

class Vst2ProgramPickInLockingHost : public ::testing::TestWithParam<Case>
{
};
} // namespace

TEST_P (Vst2ProgramPickInLockingHost, NothingButTheValuesReachesTheHostInsideItsCallAndThePluginRunsTheProgram)
{
    const auto& c = GetParam();
    TestDataFolder::makeFresh();
    std::string error;

    if (c.slots == Slots::user)
    {
        ASSERT_TRUE (ProductUserPresets::save ({ { "Deep Linear", true, 90.0 }, { "Quick Minimum", false, 250.0 } }));
    }

    // The states the state route loads, each saved by another instance on its program.
    std::vector<std::vector<char>> states;

    if (c.route == Route::state)
    {
        auto source = loadAt48k (error);
        ASSERT_NE (source, nullptr) << error;

        for (const auto& pick : picksFor (c.slots))
        {
            source->setProgram (pick.program);
            states.push_back (source->getChunk());
        }
    }

    LockingCalls calls (c.hostName, c.route == Route::state);
    auto host = loadAt48k (error, calls.handler());
    ASSERT_NE (host, nullptr) << error;
    const int phaseIndex = host->findParameter ("Phase");
    ASSERT_GE (phaseIndex, 0);

    const auto picks = picksFor (c.slots);

    for (size_t i = 0; i < picks.size(); ++i)
    {
        const auto& pick = picks[i];
        SCOPED_TRACE ("program " + std::to_string (pick.program));

        if (c.route == Route::program)
            calls.call ([&] { host->setProgram (pick.program); });
        else
            calls.call ([&] { host->setChunk (states[i]); });

        const int latency = pick.linearPhase ? linearPhaseLatency : 0;
        EXPECT_TRUE (reportsLatency (*host, latency)) << "the effect reports " << host->getInitialDelay();

        const auto chunk = host->getChunk();
        const auto state = juce::AudioProcessor::getXmlFromBinary (chunk.data(), (int) chunk.size());
        ASSERT_NE (state, nullptr);
        EXPECT_EQ (state->getIntAttribute ("_Current_", -1), pick.runs);
        EXPECT_EQ (state->getStringAttribute ("phase"), pick.linearPhase ? "Lin. Phase" : "Min. Phase");
        EXPECT_EQ (host->getParameter (phaseIndex), pick.linearPhase ? 1.0f : 0.0f);
        EXPECT_EQ (host->getProgram(), pick.runs);
        EXPECT_EQ (impulseDelay (*host), latency);
    }

    EXPECT_EQ (calls.inside(), std::vector<int>()) << "the plug-in called the host back inside its call";

    if (c.route == Route::program)
    {
        EXPECT_TRUE (host->getAutomationEvents().empty()) << "a program's value was told as an edit";
    }
}

INSTANTIATE_TEST_SUITE_P (
    Table, Vst2ProgramPickInLockingHost,
    ::testing::ValuesIn ([] {
        std::vector<Case> cases;

        for (const auto slots : { Slots::factory, Slots::user, Slots::emptyUser })
            for (const auto route : { Route::program, Route::state })
                for (const auto* name : { "Ardour", "Some Host" })
                    cases.push_back ({ slots, route, name });

        return cases;
    }()),
    caseName);
} // namespace Vst2LockingHostTest
