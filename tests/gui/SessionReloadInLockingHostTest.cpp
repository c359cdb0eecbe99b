#include "tests/common/TestDataFolder.h"
#include "tests/gui/LockingVst3Host.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

// The built VST3 in a host that locks as Ardour 7 does (LockingVst3Host),
// with no view ever attached, loading a saved session as Ardour 7.3 loads
// it: a session whose plug-in holds a program with values of the user's on
// top. Ardour's VST3Plugin::set_state hands the saved program to the edit
// controller's program parameter first, which makes the processor pick it
// inside the call and read it back afterwards from its own message thread;
// then Ardour sets its own copies of the saved values and loads the saved
// state. The read-back may come while Ardour sets its copies, and the host
// then takes the program's values from the controller over its own copies,
// and hands them to the processor in its next block, unless it reads every
// value back again at the end of its load, which Ardour does only when the
// controller says it took the state. Whatever the order, the host must end
// with the saved values in its copies, in the controller and in what the
// processor runs: the user's changes over the program come back exactly.

namespace SessionReloadTest
{
namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
constexpr int linearPhaseLatency = 7200;
const juce::String savedProgram = "Morning Coffee (Linear Phase)";

// The user's own values over the program (Mix 100 %, Reflect off and Even on
// in the program), as Ardour's generic controls set them.
const std::vector<std::pair<juce::String, double>> usersValues { { "Reflect", 1.0 }, { "Even", 0.0 }, { "Mix", 0.5 } };

struct SavedSession
{
    std::vector<char> state;
    std::vector<std::pair<juce::String, double>> values; // every value the host keeps, by name
};

// What of the user's values the processor does not run, in words.
juce::String runsOtherThanTheUsersValues (LockingVst3Host& host)
{
    juce::String differences;
    const auto state = host.processorState();

    if (state == nullptr)
        return "no processor state";

    if (state->getStringAttribute ("reflect") != "On")
        differences << "reflect " << state->getStringAttribute ("reflect") << "\n";

    if (state->getStringAttribute ("even") != "Off")
        differences << "even " << state->getStringAttribute ("even") << "\n";

    if (state->getDoubleAttribute ("mix", -1.0) != 50.0)
        differences << "mix " << state->getStringAttribute ("mix") << "\n";

    if (state->getStringAttribute ("phase") != "Lin. Phase")
        differences << "phase " << state->getStringAttribute ("phase") << " (the program's is linear)\n";

    return differences;
}

// A session saved as Ardour saves it: the program picked from the program
// list, the user's values set through the generic controls, then the
// processor's state and every value the host keeps.
std::optional<SavedSession> saveSession()
{
    std::string error;
    auto host = LockingVst3Host::load (BRACKWATER_VST3_BINARY, "Ardour", sampleRate, blockSize, error);

    if (host == nullptr)
    {
        ADD_FAILURE() << error;
        return std::nullopt;
    }

    if (! host->pickProgramFromList (savedProgram, false)
        || ! host->runUntil ([&] { return host->getRecords().readBacks > 0 && host->getView()->latency == linearPhaseLatency; }))
    {
        ADD_FAILURE() << "the program was not read back";
        return std::nullopt;
    }

    for (const auto& [name, value] : usersValues)
    {
        if (! host->setParameterAsGenericControls (name, value))
        {
            ADD_FAILURE() << "no parameter " << name;
            return std::nullopt;
        }
    }

    if (! host->processedEverythingQueued() || ! runsOtherThanTheUsersValues (*host).isEmpty())
    {
        ADD_FAILURE() << "the user's values did not reach the processor: " << runsOtherThanTheUsersValues (*host);
        return std::nullopt;
    }

    const auto state = host->saveState();
    const auto view = host->getView();

    if (! state.has_value() || ! view.has_value())
    {
        ADD_FAILURE() << "nothing saved";
        return std::nullopt;
    }

    SavedSession saved { *state, {} };

    for (size_t i = 0; i < view->names.size(); ++i)
        saved.values.emplace_back (view->names[i], view->values[i]);

    EXPECT_TRUE (host->endInstance());
    return saved;
}

struct Case
{
    bool readBackWhileTheHostSetsItsCopies;
};

std::ostream& operator<< (std::ostream& out, const Case& c)
{
    return out << (c.readBackWhileTheHostSetsItsCopies ? "the read-back between the host's copies and the load"
                                                       : "the read-back whenever it comes");
}

class SessionReloadInLockingHost : public ::testing::TestWithParam<Case>
{
};
} // namespace

TEST_P (SessionReloadInLockingHost, TheUsersValuesComeBackOverTheSavedProgram)
{
    TestDataFolder::makeFresh();
    const auto saved = saveSession();
    ASSERT_TRUE (saved.has_value());

    std::string error;
    auto host = LockingVst3Host::load (BRACKWATER_VST3_BINARY, "Ardour", sampleRate, blockSize, error);
    ASSERT_NE (host, nullptr) << error;
    ASSERT_TRUE (host->loadSessionState (savedProgram, saved->values, saved->state, GetParam().readBackWhileTheHostSetsItsCopies));

    // Every value the host queued has gone to the processor. A read-back of
    // the program that has not come yet would take the controller's values,
    // which must be the saved ones by now (below).
    ASSERT_TRUE (host->noCallbackUnderWay());
    ASSERT_TRUE (host->processedEverythingQueued());

    const auto view = host->getView();
    ASSERT_TRUE (view.has_value());

    for (const auto& [name, value] : usersValues)
    {
        EXPECT_EQ (host->hostValue (name), value) << "the host shows " << name << " " << host->hostValue (name).value_or (-1.0);

        for (size_t i = 0; i < view->names.size(); ++i)
        {
            if (view->names[i] == name)
            {
                EXPECT_EQ (view->controllerValues[i], value) << "the controller holds " << name << " " << view->controllerValues[i];
            }
        }
    }

    const auto differences = runsOtherThanTheUsersValues (*host);
    EXPECT_TRUE (differences.isEmpty()) << "the processor runs\n" << differences;
    EXPECT_EQ (host->getRecords().restartsInsideHostCalls, 0);
    EXPECT_TRUE (host->endInstance());
}

INSTANTIATE_TEST_SUITE_P (Orders, SessionReloadInLockingHost, ::testing::Values (Case { true }, Case { false }),
                          [] (const ::testing::TestParamInfo<Case>& info) {
                              return std::string (info.param.readBackWhileTheHostSetsItsCopies ? "ReadBackBetweenCopiesAndLoad"
                                                                                                : "ReadBackWheneverItComes");
                          });
} // namespace SessionReloadTest
