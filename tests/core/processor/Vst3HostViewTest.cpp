#include <gtest/gtest.h>

#include "core/processor/SableMoorLabsAudioProcessorParameter.h"
#include "core/processor/Vst3HostView.h"
#include "tests/common/MessagePump.h"
#include "tests/common/TestDataFolder.h"
#include "tests/core/processor/FakeVst3Host.h"
#include "tests/core/processor/TestProductProcessor.h"

#include <algorithm>

namespace
{
using FakeVst3Host::Log;

// Anything that listens to a processor but is no edit controller.
struct PlainListener : juce::AudioProcessorListener
{
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
};

bool logHas (const Log& log, const std::string& prefix)
{
    return std::any_of (log.begin(), log.end(), [&prefix] (const auto& entry) { return entry.rfind (prefix, 0) == 0; });
}
} // namespace

TEST (Vst3HostView, ReloadHandsTheControllerEveryValueAndTheProgramThenAsksTheHostOnce)
{
    Log log;
    FakeVst3Host::EditController controller (log, 3, 38);
    FakeVst3Host::ComponentHandler handler (log);

    Vst3HostView view;
    view.setComponentHandler (&handler);
    view.listenerAdded (&controller);
    ASSERT_TRUE (view.canReload());

    ASSERT_EQ (view.reload ({ 0.25f, 1.0f, 0.0f }, 3), Vst3HostView::Reload::readBack);

    EXPECT_EQ (log, (Log { "set 100", "set 101", "set 102", "set 7", "restart 4" }));
    EXPECT_DOUBLE_EQ (controller.values[100], 0.25);
    EXPECT_DOUBLE_EQ (controller.values[101], 1.0);
    EXPECT_DOUBLE_EQ (controller.values[102], 0.0);
    EXPECT_DOUBLE_EQ (controller.values[FakeVst3Host::EditController::programId], 3.0 / 37.0);
}

TEST (Vst3HostView, NothingReachesTheHostWithoutBothAControllerAndAHandler)
{
    struct Case
    {
        const char* what;
        bool addController, addHandler, removeController, withdrawHandler;
        int controllerValues; // parameters the controller lists
    };

    const Case cases[] = {
        { "neither", false, false, false, false, 3 },
        { "a controller, no handler", true, false, false, false, 3 },
        { "a handler, no controller", false, true, false, false, 3 },
        { "the controller removed", true, true, true, false, 3 },
        { "the handler withdrawn", true, true, false, true, 3 },
        { "a controller that lists fewer parameters", true, true, false, false, 2 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        Log log;
        FakeVst3Host::EditController controller (log, c.controllerValues, 38);
        FakeVst3Host::ComponentHandler handler (log);
        PlainListener other;

        Vst3HostView view;
        view.listenerAdded (&other); // a listener that is no controller changes nothing

        if (c.addHandler)
            view.setComponentHandler (&handler);
        if (c.addController)
            view.listenerAdded (&controller);
        if (c.removeController)
            view.listenerRemoved (&controller);
        if (c.withdrawHandler)
            view.setComponentHandler (nullptr);

        EXPECT_EQ (view.reload ({ 0.5f, 0.5f, 0.5f }, 1), Vst3HostView::Reload::unavailable);

        if (c.controllerValues >= 3) // with no controller or no handler, no read-back either
            view.readBack();

        EXPECT_TRUE (log.empty()) << log.front();
    }
}

// Ardour takes a lock of its own around the program calls it makes from its
// preset list, and again in restartComponent: there the controller gets the
// values at once and the host is asked to read them back later, by readBack.
TEST (Vst3HostView, InHostsThatLockAroundProgramCallsTheReadBackWaits)
{
    struct Case
    {
        const char* hostName;
        Vst3HostView::Reload expected;
    };

    const Case cases[] = {
        { "Ardour", Vst3HostView::Reload::readBackDue },
        { "Harrison Mixbus", Vst3HostView::Reload::readBackDue },
        { "JUCE hosting", Vst3HostView::Reload::readBack },
        { "REAPER", Vst3HostView::Reload::readBack },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.hostName);
        Log log;
        FakeVst3Host::EditController controller (log, 2, 4);
        FakeVst3Host::ComponentHandler handler (log);
        FakeVst3Host::HostApplication host (c.hostName);

        Vst3HostView view;
        view.setHostApplication (&host);
        view.setComponentHandler (&handler);
        view.listenerAdded (&controller);
        EXPECT_EQ (host.references, 0);

        ASSERT_EQ (view.reload ({ 0.5f, 0.75f }, 2), c.expected);
        const Log handedOver { "set 100", "set 101", "set 7" };

        if (c.expected == Vst3HostView::Reload::readBackDue)
        {
            EXPECT_EQ (log, handedOver);
            view.readBack();
        }

        auto expectedLog = handedOver;
        expectedLog.push_back ("restart 4");
        EXPECT_EQ (log, expectedLog);
        EXPECT_DOUBLE_EQ (controller.values[101], 0.75);
    }
}

// The controller's program put back to the program the plug-in is on, with
// nothing asked of the host; nothing when it holds that program already or
// when there is no controller.
TEST (Vst3HostView, ShowProgramPutsTheControllersProgramBackWithoutAskingTheHost)
{
    using FakeVst3Host::EditController;
    Log log;
    EditController controller (log, 2, 38);
    FakeVst3Host::ComponentHandler handler (log);

    Vst3HostView view;
    EXPECT_FALSE (view.showProgram (3)) << "without a controller";
    view.setComponentHandler (&handler);
    view.listenerAdded (&controller);

    controller.values[EditController::programId] = 14.0 / 37.0;
    EXPECT_TRUE (view.showProgram (3));
    EXPECT_DOUBLE_EQ (controller.values[EditController::programId], 3.0 / 37.0);
    EXPECT_EQ (log, (Log { "set 7" }));

    EXPECT_FALSE (view.showProgram (3));
    EXPECT_FALSE (view.showProgram (38)) << "no such program";
    EXPECT_EQ (log, (Log { "set 7" }));
}

TEST (Vst3HostView, HoldsOneReferenceToTheHandlerWhileItHasIt)
{
    Log log;
    FakeVst3Host::ComponentHandler first (log), second (log);

    {
        Vst3HostView view;
        view.setComponentHandler (&first);
        EXPECT_EQ (first.references, 1);

        view.setComponentHandler (&second);
        EXPECT_EQ (first.references, 0);
        EXPECT_EQ (second.references, 1);
    }

    EXPECT_EQ (second.references, 0);
}

//==============================================================================
// The processor base wired to a VST3 host: the wrapper's controller listens to
// it, and the wrapper hands it the host's component handler.
class ProcessorVst3HostView : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TestDataFolder::makeFresh();
        processor = std::make_unique<TestProductProcessor>();
        controller = std::make_unique<FakeVst3Host::EditController> (log, TestProductProcessor::numParameters,
                                                                     processor->getNumPrograms());
        processor->addListener (controller.get());
        processor->settle();
    }

    void TearDown() override
    {
        processor->removeListener (controller.get());
        processor->setIComponentHandler (nullptr);
    }

    bool anyHostBitSet()
    {
        for (int i = 0; i < TestProductProcessor::numParameters; ++i)
            if (processor->param (i).hasChangeFlags (ParameterChangeBits::host))
                return true;
        return false;
    }

    Log log;
    std::unique_ptr<TestProductProcessor> processor;
    std::unique_ptr<FakeVst3Host::EditController> controller;
    FakeVst3Host::ComponentHandler handler { log };
};

// A program the host picks: the controller holds every value as the host
// parameters report it, then the host is asked once to read them back. No
// value goes the way of an edit, which a host writing automation records.
TEST_F (ProcessorVst3HostView, ProgramTheHostPicksIsReadBackByTheHostWithoutAnEdit)
{
    processor->setIComponentHandler (&handler);

    processor->setCurrentProgram (3); // "Factory 3": the gain at 4.5 dB

    EXPECT_FALSE (logHas (log, "notice")) << "a value was told as an edit";
    ASSERT_FALSE (log.empty());
    EXPECT_EQ (log.back(), "restart " + std::to_string (Steinberg::Vst::kParamValuesChanged));
    EXPECT_EQ (std::count (log.begin(), log.end(), log.back()), 1);

    for (int i = 0; i < TestProductProcessor::numParameters; ++i)
        EXPECT_FLOAT_EQ ((float) controller->values[FakeVst3Host::EditController::firstId + (unsigned) i],
                         processor->getHostAdapter (i)->getValue())
            << "parameter " << i;

    EXPECT_FLOAT_EQ ((float) processor->param (TestProductProcessor::gain).getValue(), 4.5f);
    EXPECT_DOUBLE_EQ (controller->values[FakeVst3Host::EditController::programId],
                      3.0 / (processor->getNumPrograms() - 1));
    EXPECT_FALSE (anyHostBitSet()) << "a value stays pending after the host has it";
}

// Without a component handler the host is told as before (at once outside a
// VST3), and a program that is not selected tells the host nothing: such a
// host asks the plug-in which program it is on.
TEST_F (ProcessorVst3HostView, WithoutAHandlerTheHostIsToldAsBefore)
{
    processor->setCurrentProgram (3);
    EXPECT_TRUE (logHas (log, "notice " + std::to_string ((int) TestProductProcessor::gain)));
    EXPECT_FALSE (logHas (log, "restart"));
    EXPECT_FALSE (anyHostBitSet());

    log.clear();
    processor->setCurrentProgram (TestProductProcessor::factorySlots + 5); // an unused user slot
    EXPECT_TRUE (log.empty()) << log.front();
    EXPECT_EQ (processor->getCurrentProgram(), 3);
}

// A host that picks an empty user slot through the program parameter has
// made it its current program before the plug-in refuses it, and JUCE's
// wrapper stores it in its controller once the plug-in's call has returned.
// Inside the call the host reads everything back with the program the
// plug-in is on, and soon after the call the controller holds that program
// again, with no edit and no second request to the host.
TEST_F (ProcessorVst3HostView, AnEmptySlotTheHostAsksForNeverStaysItsCurrentProgram)
{
    using FakeVst3Host::EditController;
    processor->setIComponentHandler (&handler);
    controller->programOwner = processor.get();
    const double steps = processor->getNumPrograms() - 1;

    controller->setParamNormalized (EditController::programId, 3.0 / steps);
    ASSERT_EQ (processor->getCurrentProgram(), 3);

    std::vector<double> programsReadBack;
    handler.onRestart = [&] { programsReadBack.push_back (controller->values[EditController::programId] * steps); };
    log.clear();

    const int emptySlot = TestProductProcessor::factorySlots + 6;
    controller->setParamNormalized (EditController::programId, emptySlot / steps);

    EXPECT_EQ (processor->getCurrentProgram(), 3);
    ASSERT_EQ (programsReadBack.size(), 1u) << "the host was not asked to read back inside its call";
    EXPECT_DOUBLE_EQ (programsReadBack[0], 3.0);
    EXPECT_FALSE (logHas (log, "notice")) << "a value was told as an edit";

    // The wrapper's store after the call, then the plug-in's correction.
    EXPECT_DOUBLE_EQ (controller->values[EditController::programId] * steps, emptySlot);
    EXPECT_TRUE (MessagePump::runUntil (
        [&] { return controller->values[EditController::programId] == 3.0 / steps; }, 30000))
        << "the controller keeps program " << controller->values[EditController::programId] * steps;

    MessagePump::run (120); // a later step that would ask the host again
    EXPECT_EQ (programsReadBack.size(), 1u);
    EXPECT_EQ (processor->getCurrentProgram(), 3);
}

// In Ardour the host reads back after its call, from the message thread: by
// then the controller holds the program the plug-in is on again.
TEST_F (ProcessorVst3HostView, InArdourAnEmptySlotIsReadBackAsTheProgramThePluginIsOn)
{
    using FakeVst3Host::EditController;
    FakeVst3Host::HostApplication ardour ("Ardour");
    processor->setIHostApplication (&ardour);
    processor->setIComponentHandler (&handler);
    controller->programOwner = processor.get();
    const double steps = processor->getNumPrograms() - 1;

    std::vector<double> programsReadBack;
    handler.onRestart = [&] { programsReadBack.push_back (controller->values[EditController::programId] * steps); };

    controller->setParamNormalized (EditController::programId, (TestProductProcessor::factorySlots + 2) / steps);
    EXPECT_TRUE (programsReadBack.empty()) << "told inside the host's call";

    EXPECT_TRUE (MessagePump::runUntil ([&] { return ! programsReadBack.empty(); }, 30000));
    ASSERT_EQ (programsReadBack.size(), 1u);
    EXPECT_DOUBLE_EQ (programsReadBack[0], 0.0);
    EXPECT_EQ (processor->getCurrentProgram(), 0);
    EXPECT_FALSE (logHas (log, "notice"));
}

// In Ardour the host reads the values back shortly after its call, from the
// message thread, while the controller had them at once.
TEST_F (ProcessorVst3HostView, InArdourTheHostReadsTheProgramBackFromTheMessageThread)
{
    FakeVst3Host::HostApplication ardour ("Ardour");
    processor->setIHostApplication (&ardour);
    processor->setIComponentHandler (&handler);

    processor->setCurrentProgram (3);

    EXPECT_FALSE (logHas (log, "restart")) << "told inside the host's call";
    EXPECT_FALSE (logHas (log, "notice"));
    EXPECT_FLOAT_EQ ((float) controller->values[FakeVst3Host::EditController::firstId + TestProductProcessor::gain],
                     processor->getHostAdapter (TestProductProcessor::gain)->getValue());

    EXPECT_TRUE (MessagePump::runUntil ([this] { return logHas (log, "restart"); }));
    EXPECT_EQ (log.back(), "restart " + std::to_string (Steinberg::Vst::kParamValuesChanged));
    EXPECT_FALSE (anyHostBitSet());
}

// A host thread held up just after the plug-in refused a program stores the
// slot late: the message thread's first look finds the program the plug-in
// is on and looks again, and Ardour's read-back waits for that second look.
TEST_F (ProcessorVst3HostView, ARefusedSlotStoredLateIsStillPutBack)
{
    using FakeVst3Host::EditController;
    FakeVst3Host::HostApplication ardour ("Ardour");
    processor->setIHostApplication (&ardour);
    processor->setIComponentHandler (&handler);
    controller->programOwner = processor.get();
    controller->storesLate = true;
    const double steps = processor->getNumPrograms() - 1;

    std::vector<double> programsReadBack;
    handler.onRestart = [&] { programsReadBack.push_back (controller->values[EditController::programId] * steps); };

    controller->setParamNormalized (EditController::programId, (TestProductProcessor::factorySlots + 3) / steps);
    const int readsInTheCall = controller->programReads.load();

    EXPECT_TRUE (MessagePump::runUntil ([&] { return controller->programReads.load() > readsInTheCall; }, 30000))
        << "the message thread never looked at the controller's program";
    EXPECT_TRUE (programsReadBack.empty()) << "read back before the slot was stored";

    controller->storeLateProgram();
    EXPECT_TRUE (MessagePump::runUntil ([&] { return ! programsReadBack.empty(); }, 30000));
    ASSERT_EQ (programsReadBack.size(), 1u);
    EXPECT_DOUBLE_EQ (programsReadBack[0], 0.0);
    EXPECT_DOUBLE_EQ (controller->values[EditController::programId], 0.0);
}

// JUCE's wrapper takes its controller off the processor in the controller's
// terminate(), after which a plug-in keeps no interface of the host's: the
// host may free its handler from then on, whatever its reference count says.
// Connected again, the wrapper hands the handler over again.
TEST_F (ProcessorVst3HostView, TheHostsHandlerIsGivenBackWhenTheControllerLeaves)
{
    processor->setIComponentHandler (&handler);
    ASSERT_EQ (handler.references, 1);

    processor->removeListener (controller.get());
    EXPECT_EQ (handler.references, 0);

    processor->setCurrentProgram (3);
    EXPECT_TRUE (log.empty()) << log.front();

    processor->setIComponentHandler (&handler);
    processor->addListener (controller.get());
    EXPECT_EQ (handler.references, 1);

    processor->setCurrentProgram (0); // "Default": the gain back at 0 dB
    EXPECT_TRUE (logHas (log, "restart"));
}

// A host that refuses to read the values back has not seen the program: its
// values are told the usual way (here at once), none left pending.
TEST_F (ProcessorVst3HostView, AHostThatRefusesTheReadBackIsToldTheUsualWay)
{
    handler.restartResult = Steinberg::kNotImplemented;
    processor->setIComponentHandler (&handler);

    processor->setCurrentProgram (3); // "Factory 3": the gain at 4.5 dB

    EXPECT_TRUE (logHas (log, "restart"));
    EXPECT_TRUE (logHas (log, "notice " + std::to_string ((int) TestProductProcessor::gain)));
    EXPECT_FALSE (anyHostBitSet());
}
