#include "tests/common/ProductUserPresets.h"
#include "tests/common/TestDataFolder.h"
#include "tests/gui/LockingVst3Host.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

// The built VST3 in a host that locks as Ardour 7 does (LockingVst3Host),
// whatever it calls itself, with either kind of lock, in every state of the
// plug-in's view: a run of program picks (taken and refused), values it sets
// and a state it loads, its first call made without its lock and the others
// under it. Each call returns (the plug-in asks nothing of the host inside
// it), and soon after the host's view shows what the plug-in runs: its
// program, its values and its latency. Every callback comes on the host's UI
// thread, or on the plug-in's JUCE message thread while no view is attached;
// the host hears which program is loaded only on its UI thread.

namespace HostCallsInLockingHostTest
{
namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
constexpr int linearPhaseLatency = 7200; // a block of 0.1 s plus half of it, at 48 kHz
constexpr int numPrograms = 38;

enum class ViewState
{
    neverOpened,
    open,
    removedButKept, // IPlugView::removed() called, the view kept and attached again at the end
    released,
};

struct Case
{
    const char* hostName;
    ViewState view;
    LockingVst3Host::LockKind lock;
};

std::string caseName (const ::testing::TestParamInfo<Case>& info)
{
    const auto& c = info.param;
    std::string name = juce::String (c.hostName).isEmpty() ? "NoName" : juce::String (c.hostName).removeCharacters (" ").toStdString();
    name += c.view == ViewState::neverOpened ? "_ViewNeverOpened"
          : c.view == ViewState::open        ? "_ViewOpen"
          : c.view == ViewState::removedButKept ? "_ViewRemovedButKept"
                                                : "_ViewReleased";
    name += c.lock == LockingVst3Host::LockKind::everyRequest ? "_LocksInEveryRequest" : "_LocksInFlaggedRequests";
    return name;
}

// One call of the host's and what the plug-in runs after it.
struct HostCall
{
    std::string what;
    std::function<bool (LockingVst3Host&)> make;
    int runs; // the program the plug-in is on afterwards
    std::optional<std::pair<juce::String, double>> valueSet;
    // A program picked: a host told which program is loaded takes the program
    // the plug-in runs as its loaded preset (a state load tells no program).
    bool picksAProgram = false;
};

int programShown (double position)
{
    return (int) std::lround (position * (numPrograms - 1));
}

// Where the host's view and the plug-in differ after a call, in words.
// toldTheProgram: the host hears which program is loaded (on its UI thread:
// a view attached).
juce::String differences (LockingVst3Host& host, const HostCall& call, bool toldTheProgram)
{
    juce::String found;
    const auto state = host.processorState();
    const auto latency = host.processorLatency();
    const auto view = host.getView();

    if (state == nullptr || ! latency.has_value() || ! view.has_value())
        return "the host could not read the plug-in";

    if (state->getIntAttribute ("_Current_", -1) != call.runs)
        found << "the plug-in runs program " << state->getIntAttribute ("_Current_", -1) << " instead of " << call.runs << "\n";

    const bool linear = state->getStringAttribute ("phase") == "Lin. Phase";
    const int expectedLatency = linear ? linearPhaseLatency : 0;

    if (*latency != expectedLatency)
        found << "the plug-in reports latency " << *latency << " in " << state->getStringAttribute ("phase") << "\n";

    if (view->latency != expectedLatency)
        found << "the host reads latency " << view->latency << " instead of " << expectedLatency << "\n";

    if (programShown (view->program) != call.runs || programShown (view->controllerProgram) != call.runs)
        found << "the host shows program " << view->program * (numPrograms - 1) << ", the controller "
              << view->controllerProgram * (numPrograms - 1) << "\n";

    for (size_t i = 0; i < view->values.size(); ++i)
        if (view->values[i] != view->controllerValues[i])
            found << "the host shows " << view->names[i] << " at " << view->values[i] << ", the controller at "
                  << view->controllerValues[i] << "\n";

    if (const auto phase = host.hostValue ("Phase"); phase != (linear ? 1.0 : 0.0))
        found << "the host shows Phase at " << phase.value_or (-1.0) << " in " << state->getStringAttribute ("phase") << "\n";

    if (call.valueSet.has_value())
        if (const auto value = host.hostValue (call.valueSet->first); value != call.valueSet->second)
            found << "the host shows " << call.valueSet->first << " at " << value.value_or (-1.0) << "\n";

    if (toldTheProgram && call.picksAProgram)
    {
        const auto taken = host.getRecords().programsTakenAsLoaded;

        if (taken.empty() || taken.back() != call.runs)
            found << "the host takes program " << (taken.empty() ? -1 : taken.back()) << " as its loaded preset\n";
    }

    return found;
}

HostCall pick (int program, int runs)
{
    return { "program " + std::to_string (program) + (program == runs ? "" : " (empty)"),
             [program] (LockingVst3Host& host) { return host.pickProgramByParameter (program, false); }, runs, std::nullopt, true };
}

HostCall set (const juce::String& name, double value, int runs)
{
    return { name.toStdString() + " at " + juce::String (value).toStdString(),
             [name, value] (LockingVst3Host& host) { return host.setParameter (name, value); }, runs,
             std::make_pair (name, value) };
}

// Runs the call, then waits until the host's view is right (for good, within
// the hang bound) and checks what the host saw of it.
void makeAndCheck (LockingVst3Host& host, const HostCall& call, bool toldTheProgram, std::chrono::milliseconds& slowest)
{
    SCOPED_TRACE (call.what);
    host.clearRecords();

    ASSERT_TRUE (call.make (host)) << "the host's call did not return";
    ASSERT_TRUE (host.isResponsive());
    const auto returned = std::chrono::steady_clock::now();

    const bool right = host.runUntil ([&] { return differences (host, call, toldTheProgram).isEmpty(); });
    slowest = std::max (slowest, std::chrono::duration_cast<std::chrono::milliseconds> (std::chrono::steady_clock::now() - returned));
    EXPECT_TRUE (right) << differences (host, call, toldTheProgram);

    const auto records = host.getRecords();
    EXPECT_EQ (records.restartsInsideHostCalls, 0) << "asked inside the host's call: a host of this lock would freeze";
    EXPECT_EQ (records.lockWaitsPastBound, 0);
    EXPECT_EQ (records.edits, 0) << "a value was told as an edit";
    EXPECT_EQ (records.programListNoticesOffUiThread, 0) << "the program list's notice came off the host's UI thread";

    for (const auto& callback : records.callbacks)
    {
        using Thread = LockingVst3Host::Callback::Thread;
        const bool onUiThread = callback.thread == Thread::hostsUi && ! callback.insideHostCall;
        const bool onJucesThread = callback.thread == Thread::pluginsMessageThread && ! callback.viewAttached;
        EXPECT_TRUE (onUiThread || onJucesThread) << callback.what << " on " << callback.threadName
                                                  << (callback.insideHostCall ? ", inside the host's call" : "")
                                                  << (callback.viewAttached ? ", a view attached" : "");
    }
}

class HostCallsInLockingHost : public ::testing::TestWithParam<Case>
{
};
} // namespace

TEST_P (HostCallsInLockingHost, EveryCallReturnsAndTheHostShowsWhatThePluginRuns)
{
    const auto& c = GetParam();
    TestDataFolder::makeFresh();

    // User presets in programs 8 to 10; 11 on are empty slots.
    ASSERT_TRUE (ProductUserPresets::save ({ { "Deep Linear", true, 90.0 },
                                             { "Quick Minimum", false, 250.0 },
                                             { "Wide Linear", true, 1200.0 } }));

    std::string error;
    auto host = LockingVst3Host::load (BRACKWATER_VST3_BINARY, c.hostName, sampleRate, blockSize, error);
    ASSERT_NE (host, nullptr) << error;
    host->setLockKind (c.lock);

    if (c.view != ViewState::neverOpened)
    {
        ASSERT_TRUE (host->openEditor()) << "the editor did not open in the host's window";
    }

    if (c.view == ViewState::removedButKept)
    {
        ASSERT_TRUE (host->removeEditor());
    }

    if (c.view == ViewState::released)
    {
        ASSERT_TRUE (host->releaseEditor());
    }

    auto slowest = std::chrono::milliseconds (0);
    const bool attached = c.view == ViewState::open;

    // The first call comes without the host's lock (a preset browser).
    host->makeCallsWithoutLock (1);
    makeAndCheck (*host, pick (5, 5), attached, slowest);
    ASSERT_FALSE (HasFatalFailure());

    const auto saved = host->saveState();
    ASSERT_TRUE (saved.has_value()) << "the host's state read did not return";

    const HostCall underLock[] = {
        pick (10, 10),
        pick (20, 10),
        pick (3, 3),
        set ("Phase", 1.0, 3),
        set ("Phase", 0.0, 3),
        set ("Frequency", 0.3, 3),
        pick (37, 3),
        pick (6, 6),
        pick (0, 0),
        { "a state load", [&saved] (LockingVst3Host& h) { return h.loadState (*saved); }, 5, std::nullopt },
    };

    for (const auto& call : underLock)
    {
        makeAndCheck (*host, call, attached, slowest);
        ASSERT_FALSE (HasFatalFailure());
    }

    if (c.view == ViewState::removedButKept)
    {
        // The view attached again takes the host's loop over again.
        ASSERT_TRUE (host->attachEditorAgain());
        makeAndCheck (*host, pick (2, 2), true, slowest);
    }

    std::cout << "[ slowest ] the host's view was right " << slowest.count() << " ms after its call returned" << std::endl;
    ASSERT_TRUE (host->isResponsive());
}

INSTANTIATE_TEST_SUITE_P (
    Table, HostCallsInLockingHost,
    ::testing::ValuesIn ([] {
        std::vector<Case> cases;

        for (const auto* name : { "Ardour", "Some Host", "" })
            for (const auto view : { ViewState::neverOpened, ViewState::open, ViewState::removedButKept, ViewState::released })
                for (const auto lock : { LockingVst3Host::LockKind::everyRequest, LockingVst3Host::LockKind::flaggedRequests })
                    cases.push_back ({ name, view, lock });

        return cases;
    }()),
    caseName);

//==============================================================================
// A program picked with the editor's view attached, its view removed (kept or
// released) before the host's loop runs again: what the plug-in had left for
// the host's UI thread reaches the host all the same, whatever it calls
// itself, and the host's view shows the program.
TEST (HostCallsInLockingHostViewRemoval, AProgramPickedJustBeforeTheViewIsRemovedReachesTheHost)
{
    for (const bool release : { false, true })
    {
        for (const auto* name : { "Ardour", "Some Host" })
        {
            SCOPED_TRACE (std::string (name) + (release ? ", the view released" : ", the view kept"));
            TestDataFolder::makeFresh();
            std::string error;
            auto host = LockingVst3Host::load (BRACKWATER_VST3_BINARY, name, sampleRate, blockSize, error);
            ASSERT_NE (host, nullptr) << error;
            ASSERT_TRUE (host->openEditor());

            const HostCall call = pick (5, 5);
            host->clearRecords();
            ASSERT_TRUE (host->pickProgramThenRemoveEditor (5, release));
            EXPECT_TRUE (host->runUntil ([&] { return differences (*host, call, false).isEmpty(); }))
                << differences (*host, call, false);
            EXPECT_EQ (host->getRecords().restartsInsideHostCalls, 0);
            ASSERT_TRUE (host->isResponsive());
        }
    }
}

} // namespace HostCallsInLockingHostTest
