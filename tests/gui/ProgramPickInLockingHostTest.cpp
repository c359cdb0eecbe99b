#include "tests/common/ProductUserPresets.h"
#include "tests/common/TestDataFolder.h"
#include "tests/gui/LockingVst3Host.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

// The built VST3 in a host that locks as Ardour 7 does (LockingVst3Host):
// whatever the host calls itself and however it picks a program, its call
// returns (the plug-in asks nothing of the host inside it), and the plug-in
// then runs exactly the program picked: its values, its latency (as the
// processor reports it, as the host reads it after being told, and as an
// impulse comes out of the processing) and the program number. A program the
// plug-in refuses (an empty user slot) leaves it, and the host's view, on
// the program it was on. The host hears which program it loaded, so that
// Ardour takes it as its preset again, unmodified: on its UI thread, which
// the plug-in reaches while the host drives its message thread (an editor
// open); without an editor there is no way onto that thread, and no host is
// told it, whatever it calls itself: the host reads the program back from the
// plug-in's JUCE message thread.

namespace LockingHostTest
{
namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
constexpr int linearPhaseLatency = 7200; // a block of 0.1 s plus half of it, at 48 kHz
constexpr int firstUserSlot = 8;
constexpr int numPrograms = 38;

enum class Editor
{
    neverOpened,
    open,
    openedAndHidden,
};

enum class Slots
{
    factory,   // "Sharp Center" (minimum phase), "Morning Coffee (Linear Phase)" and back
    user,      // two user presets, linear then minimum phase
    emptyUser, // empty user slots picked between the factory programs
};

enum class Route
{
    programParameter, // the program parameter set as the host's controls set it
    programList,      // by name from the program list of the controller's unit
};

struct Case
{
    Editor editor;
    Slots slots;
    Route route;
    const char* hostName;
};

std::string caseName (const ::testing::TestParamInfo<Case>& info)
{
    const auto& c = info.param;
    std::string name = c.editor == Editor::neverOpened ? "EditorNeverOpened"
                     : c.editor == Editor::open        ? "EditorOpen"
                                                       : "EditorOpenedAndHidden";
    name += c.slots == Slots::factory ? "_FactoryPrograms" : c.slots == Slots::user ? "_UserPrograms" : "_EmptyUserSlots";
    name += c.route == Route::programParameter ? "_ProgramParameter" : "_ProgramList";
    name += juce::String (c.hostName).removeCharacters (" ").toStdString();
    return name;
}

// A pick and what the plug-in must run afterwards.
struct Pick
{
    int program;         // the slot the host asks for
    juce::String name;   // its name in the program list
    int runs;            // the program the plug-in runs afterwards
    bool linearPhase;
};

const Pick sharpCenter { 2, "Sharp Center", 2, false };
const Pick morningCoffee { 5, "Morning Coffee (Linear Phase)", 5, true };

std::vector<Pick> picksFor (Slots slots)
{
    switch (slots)
    {
        case Slots::factory:
            return { sharpCenter, morningCoffee, sharpCenter };

        case Slots::user:
            return { { firstUserSlot, "Deep Linear", firstUserSlot, true },
                     { firstUserSlot + 1, "Quick Minimum", firstUserSlot + 1, false },
                     { firstUserSlot, "Deep Linear", firstUserSlot, true } };

        case Slots::emptyUser:
            return { sharpCenter,
                     { firstUserSlot + 6, "USER007", 2, false },
                     morningCoffee,
                     { firstUserSlot + 7, "USER008", 5, true },
                     sharpCenter };
    }

    return {};
}

// Where the plug-in runs something else than the pick asks for, in words.
juce::String runsOtherThan (LockingVst3Host& host, const Pick& pick)
{
    juce::String differences;
    const int latency = pick.linearPhase ? linearPhaseLatency : 0;
    const auto state = host.processorState();

    if (state == nullptr)
        return "no processor state";

    if (state->getIntAttribute ("_Current_", -1) != pick.runs)
        differences << "program " << state->getIntAttribute ("_Current_", -1) << " instead of " << pick.runs << "\n";

    if (state->getStringAttribute ("phase") != (pick.linearPhase ? "Lin. Phase" : "Min. Phase"))
        differences << "phase " << state->getStringAttribute ("phase") << "\n";

    if (const auto reported = host.processorLatency(); reported != latency)
        differences << "reported latency " << reported.value_or (-1) << " instead of " << latency << "\n";

    if (const auto view = host.getView(); ! view.has_value() || view->latency != latency)
        differences << "the host reads latency " << (view.has_value() ? view->latency : -1) << "\n";

    if (const auto phase = host.hostValue ("Phase"); phase != (pick.linearPhase ? 1.0 : 0.0))
        differences << "the host's Phase shows " << phase.value_or (-1.0) << "\n";

    if (const auto view = host.getView();
        ! view.has_value() || std::abs (view->program * (numPrograms - 1) - pick.runs) > 1.0e-4)
        differences << "the host's program parameter shows " << (view.has_value() ? view->program * (numPrograms - 1) : -1.0)
                    << "\n";

    if (const auto delay = host.measureDelay (linearPhaseLatency + 4 * blockSize); delay != latency)
        differences << "an impulse comes out after " << delay.value_or (-1) << " samples\n";

    return differences;
}

class ProgramPickInLockingHost : public ::testing::TestWithParam<Case>
{
};
} // namespace

TEST_P (ProgramPickInLockingHost, EveryPickReturnsAndThePluginRunsTheProgram)
{
    const auto& c = GetParam();
    TestDataFolder::makeFresh();

    if (c.slots == Slots::user)
    {
        ASSERT_TRUE (ProductUserPresets::save ({ { "Deep Linear", true, 90.0 }, { "Quick Minimum", false, 250.0 } }));
    }

    std::string error;
    auto host = LockingVst3Host::load (BRACKWATER_VST3_BINARY, c.hostName, sampleRate, blockSize, error);
    ASSERT_NE (host, nullptr) << error;

    if (c.editor != Editor::neverOpened)
    {
        ASSERT_TRUE (host->openEditor()) << "the editor did not open in the host's window";
    }

    if (c.editor == Editor::openedAndHidden)
    {
        ASSERT_TRUE (host->hideEditor());
    }

    for (const auto& pick : picksFor (c.slots))
    {
        SCOPED_TRACE ("picking " + pick.name.toStdString());
        host->clearRecords();

        const bool returned = c.route == Route::programParameter
                                ? host->pickProgramByParameter (pick.program, true)
                                : host->pickProgramFromList (pick.name, true);
        ASSERT_TRUE (returned) << "the host's call did not return (or the program is not listed)";
        ASSERT_TRUE (host->isResponsive());

        // The host hears which program it has after its call on its UI
        // thread (the plug-in's message thread while an editor is attached to
        // its loop); without one it reads back from JUCE's message thread of
        // the plug-in after its call: it holds requests back during its calls.
        if (c.editor != Editor::neverOpened)
        {
            EXPECT_TRUE (host->runUntil ([&] {
                const auto notices = host->getRecords().programListNotices;
                return ! notices.empty() && notices.back() == pick.runs;
            })) << "the host never heard of program " << pick.runs;
        }
        else
        {
            EXPECT_TRUE (host->runUntil ([&] { return host->getRecords().readBacks > 0; })) << "the host never read back";
        }

        const auto latency = pick.linearPhase ? linearPhaseLatency : 0;
        EXPECT_TRUE (host->runUntil ([&] { return host->getView().has_value() && host->getView()->latency == latency; }));

        const auto records = host->getRecords();
        EXPECT_EQ (records.programListNoticesOffUiThread, 0) << "the program list was told off the host's UI thread";
        EXPECT_EQ (records.restartsInsideHostCalls, 0) << "a restart inside the host's call would freeze Ardour";
        EXPECT_EQ (records.lockWaitsPastBound, 0);
        EXPECT_EQ (records.edits, 0) << "a value was told as an edit";

        const auto differences = runsOtherThan (*host, pick);
        EXPECT_TRUE (differences.isEmpty()) << differences;
    }

    ASSERT_TRUE (host->isResponsive());
}

INSTANTIATE_TEST_SUITE_P (
    Table, ProgramPickInLockingHost,
    ::testing::ValuesIn ([] {
        std::vector<Case> cases;

        for (const auto editor : { Editor::neverOpened, Editor::open, Editor::openedAndHidden })
            for (const auto slots : { Slots::factory, Slots::user, Slots::emptyUser })
                for (const auto route : { Route::programParameter, Route::programList })
                    for (const auto* name : { "Ardour", "Some Host" })
                        cases.push_back ({ editor, slots, route, name });

        return cases;
    }()),
    caseName);

//==============================================================================
// Ardour's generic controls: a switch ticked there reaches the processor in
// process() and Ardour's own copy, which goes to the edit controller only
// when Ardour next reads the control. Nothing reads it before the user picks
// a program; right after the pick the generic controls read every control,
// and Ardour hands its copy (the ticked switch) to the controller, which
// passes it to the processor. The program must stay whole: its phase, its
// harmonics and its latency, in the processor and in the host's view.
// The controls may read again after the pick, or while the plug-in asks the
// host to read the program back, which is the worst order: the host's old
// copy reaches the controller just before the host reads the values back.
// Without an editor the host hears no program, only the read-back.
struct GenericControlsCase
{
    Editor editor;
    bool controlsReadDuringReadBack;
};

class GenericControlsThenProgram : public ::testing::TestWithParam<GenericControlsCase>
{
};

TEST_P (GenericControlsThenProgram, TheProgramStaysWhole)
{
    TestDataFolder::makeFresh();
    std::string error;
    auto host = LockingVst3Host::load (BRACKWATER_VST3_BINARY, "Ardour", sampleRate, blockSize, error);
    ASSERT_NE (host, nullptr) << error;

    if (GetParam().editor == Editor::open)
    {
        ASSERT_TRUE (host->openEditor());
    }

    ASSERT_TRUE (host->setParameterAsGenericControls ("Phase", 1.0));
    ASSERT_TRUE (host->setParameterAsGenericControls ("Even", 1.0));

    // The processor takes them in process() and reports the latency.
    EXPECT_TRUE (host->runUntil ([&] {
        const auto state = host->processorState();
        return state != nullptr && state->getStringAttribute ("phase") == "Lin. Phase"
            && state->getStringAttribute ("even") == "On" && host->getView()->latency == linearPhaseLatency;
    })) << "the generic controls' values did not reach the processor";

    host->clearRecords();
    host->readControlsDuringReadBacks (GetParam().controlsReadDuringReadBack);
    ASSERT_TRUE (host->pickProgramFromList (sharpCenter.name, ! GetParam().controlsReadDuringReadBack));
    const bool editorOpen = GetParam().editor == Editor::open;
    EXPECT_TRUE (host->runUntil ([&] {
        const auto records = host->getRecords();
        const bool heard = editorOpen ? ! records.programListNotices.empty() && records.programListNotices.back() == sharpCenter.runs
                                      : records.readBacks > 0;
        return heard && host->getView()->latency == 0;
    }));

    // The generic controls read again, as they do on every refresh.
    ASSERT_TRUE (host->readControls());

    const auto state = host->processorState();
    ASSERT_NE (state, nullptr);
    EXPECT_EQ (state->getStringAttribute ("phase"), "Min. Phase");
    EXPECT_EQ (state->getStringAttribute ("even"), "Off");
    EXPECT_TRUE (host->runUntil ([&] { return host->hostValue ("Phase") == 0.0 && host->hostValue ("Even") == 0.0; }))
        << "the host shows Phase " << host->hostValue ("Phase").value_or (-1.0) << " and Even "
        << host->hostValue ("Even").value_or (-1.0);
    const auto differences = runsOtherThan (*host, sharpCenter);
    EXPECT_TRUE (differences.isEmpty()) << differences;
    EXPECT_EQ (host->getRecords().restartsInsideHostCalls, 0);
    EXPECT_EQ (host->getRecords().programListNoticesOffUiThread, 0);
}

INSTANTIATE_TEST_SUITE_P (Editors, GenericControlsThenProgram,
                          ::testing::Values (GenericControlsCase { Editor::neverOpened, false }, GenericControlsCase { Editor::open, false },
                                             GenericControlsCase { Editor::neverOpened, true }, GenericControlsCase { Editor::open, true }),
                          [] (const ::testing::TestParamInfo<GenericControlsCase>& paramInfo) {
                              return std::string (paramInfo.param.editor == Editor::open ? "EditorOpen" : "EditorNeverOpened")
                                   + (paramInfo.param.controlsReadDuringReadBack ? "_ControlsReadDuringTheReadBack" : "_ControlsReadAfterThePick");
                          });
} // namespace LockingHostTest
