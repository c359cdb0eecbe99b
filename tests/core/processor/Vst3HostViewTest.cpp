#include <gtest/gtest.h>

#include "core/processor/SableMoorLabsAudioProcessorParameter.h"
#include "core/processor/Vst3HostView.h"
#include "tests/common/MessagePump.h"
#include "tests/common/TestDataFolder.h"
#include "tests/core/processor/FakeVst3Host.h"
#include "tests/core/processor/TestProductProcessor.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <mutex>
#include <thread>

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

// Inside the host's call the controller takes every value and the program,
// and nothing of the host's is called.
TEST (Vst3HostView, HandOverGivesTheControllerEveryValueAndTheProgramAndCallsNothingOfTheHost)
{
    Log log;
    FakeVst3Host::EditController controller (log, 3, 38);
    FakeVst3Host::ComponentHandler handler (log);

    Vst3HostView view;
    view.setComponentHandler (&handler);
    view.listenerAdded (&controller);
    ASSERT_TRUE (view.canReload());

    ASSERT_TRUE (view.handOver ({ 0.25f, 1.0f, 0.0f }, 3));

    EXPECT_EQ (log, (Log { "set 100", "set 101", "set 102", "set 7" }));
    EXPECT_DOUBLE_EQ (controller.values[100], 0.25);
    EXPECT_DOUBLE_EQ (controller.values[101], 1.0);
    EXPECT_DOUBLE_EQ (controller.values[102], 0.0);
    EXPECT_DOUBLE_EQ (controller.values[FakeVst3Host::EditController::programId], Vst3HostView::programPosition (3, 37));
}

// Whatever the host set in the controller meanwhile (its older copies) is
// replaced and the host reads every value back once. A host with a unit
// handler is told which program of the list is loaded on its UI thread, and
// on JUCE's own message thread never, whatever it calls itself (Ardour hands
// the notice on to every plug-in object of its process, JUCE's hosting
// rebuilds its program names in it).
TEST (Vst3HostView, ReadBackHandsTheValuesOverAgainAsksTheHostOnceAndNamesTheProgram)
{
    using AskedOn = Vst3HostView::AskedOn;

    struct Case
    {
        bool offersUnitHandler;
        AskedOn thread;
        bool told; // the program list's notice expected
    };

    const Case cases[] = {
        { true, AskedOn::hostsUiThread, true },
        { false, AskedOn::hostsUiThread, false },
        { true, AskedOn::jucesMessageThread, false },
        { false, AskedOn::jucesMessageThread, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::string (c.offersUnitHandler ? "with a unit handler" : "without a unit handler") + ", asked "
                      + (c.thread == AskedOn::hostsUiThread ? "on the host's UI thread" : "on JUCE's message thread"));
        Log log;
        FakeVst3Host::EditController controller (log, 2, 38);
        FakeVst3Host::ComponentHandler handler (log);
        handler.offersUnitHandler = c.offersUnitHandler;

        Vst3HostView view;
        view.setComponentHandler (&handler);
        view.listenerAdded (&controller);
        ASSERT_TRUE (view.handOver ({ 0.5f, 0.75f }, 2));

        controller.values[101] = 0.125; // the host's older copy
        std::vector<double> readBack;
        handler.onRestart = [&] { readBack = { controller.values[100], controller.values[101] }; };
        log.clear();

        const auto request = view.prepareReadBack ({ 0.5f, 0.75f }, 2, c.thread);
        ASSERT_TRUE (request.has_value());
        EXPECT_EQ (log, (Log { "set 100", "set 101", "set 7" })) << "the host was asked before the request";

        ASSERT_EQ (request->readBack(), Vst3HostView::ReadBack::done);
        EXPECT_EQ (request->tellsProgram(), c.told);
        request->tellProgram();
        Log expected { "set 100", "set 101", "set 7", "restart " + std::to_string (Steinberg::Vst::kParamValuesChanged) };

        if (c.told)
            expected.push_back ("programList 7 2");

        EXPECT_EQ (log, expected);
        EXPECT_EQ (readBack, (std::vector<double> { 0.5, 0.75 }));
    }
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

        EXPECT_FALSE (view.handOver ({ 0.5f, 0.5f, 0.5f }, 1));
        EXPECT_FALSE (view.prepareReadBack ({ 0.5f, 0.5f, 0.5f }, 1, Vst3HostView::AskedOn::hostsUiThread).has_value());
        EXPECT_TRUE (log.empty()) << log.front();
    }
}

// A request holds its own references to the host's handlers: the view may let
// go of them (the controller leaves, the handler is withdrawn) while a request
// calls the host or before it is asked; the handler stays counted until the
// request is done with it.
TEST (Vst3HostView, ARequestHoldsTheHostsHandlerUntilItIsDoneWithIt)
{
    for (const bool endsWhileAsking : { true, false })
    {
        SCOPED_TRACE (endsWhileAsking ? "the instance ends while the host is asked" : "the instance ends before the host is asked");
        Log log;
        FakeVst3Host::EditController controller (log, 2, 38);
        FakeVst3Host::ComponentHandler handler (log);

        auto view = std::make_unique<Vst3HostView>();
        view->setComponentHandler (&handler);
        view->listenerAdded (&controller);

        auto request = view->prepareReadBack ({ 0.5f, 0.5f }, 1, Vst3HostView::AskedOn::hostsUiThread);
        ASSERT_TRUE (request.has_value());
        const auto end = [&] {
            view->listenerRemoved (&controller);
            view->setComponentHandler (nullptr);
            view.reset();
        };

        int referencesWhileAsked = -1;
        handler.onRestart = [&] {
            if (endsWhileAsking)
                end();

            referencesWhileAsked = handler.references.load();
        };

        if (! endsWhileAsking)
            end();

        EXPECT_EQ (request->readBack(), Vst3HostView::ReadBack::done);
        request->tellProgram();
        EXPECT_EQ (referencesWhileAsked, 2) << "the request's handler and unit handler";
        EXPECT_EQ (log.back(), "programList 7 1");

        request.reset();
        EXPECT_EQ (handler.references.load(), 0);
    }
}

// A host that refuses the request has read nothing back: it hears of no
// program either, and the caller tells it the values the usual way.
TEST (Vst3HostView, AHostThatRefusesTheReadBackHearsOfNoProgram)
{
    Log log;
    FakeVst3Host::EditController controller (log, 2, 38);
    FakeVst3Host::ComponentHandler handler (log);
    handler.restartResult = Steinberg::kNotImplemented;

    Vst3HostView view;
    view.setComponentHandler (&handler);
    view.listenerAdded (&controller);

    const auto request = view.prepareReadBack ({ 0.5f, 0.5f }, 1, Vst3HostView::AskedOn::hostsUiThread);
    ASSERT_TRUE (request.has_value());
    EXPECT_EQ (request->readBack(), Vst3HostView::ReadBack::unavailable);
    EXPECT_FALSE (logHas (log, "programList"));
}

// The controller's program put back to the position of the program the
// plug-in is on, with nothing asked of the host; nothing when it holds that
// position already or when there is no controller.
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

    controller.values[EditController::programId] = (double) (3.0f / 37.0f); // as a host computes it in single precision
    EXPECT_TRUE (view.showProgram (3));
    EXPECT_DOUBLE_EQ (controller.values[EditController::programId], Vst3HostView::programPosition (3, 37));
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

namespace
{
// Hosts by name: none may be called back inside its own call.
const char* const hostNames[] = { "Ardour", "Harrison Mixbus", "JUCE hosting", "Some Host" };

const std::string readBackEntry = "restart " + std::to_string (Steinberg::Vst::kParamValuesChanged);
} // namespace

// A program the host picks: inside its call the controller takes every value
// as the host parameters report it and the host is asked nothing, whatever it
// calls itself; after the call, on the message thread, the host is asked once
// to read them back and told which program is loaded. No value goes the way
// of an edit, which a host writing automation records.
TEST_F (ProcessorVst3HostView, ProgramTheHostPicksIsReadBackAfterItsCallWithoutAnEdit)
{
    for (const auto* name : hostNames)
    {
        SCOPED_TRACE (name);
        log.clear();
        FakeVst3Host::HostApplication hostApplication (name);
        processor->setIHostApplication (&hostApplication);
        processor->setIComponentHandler (&handler);
        processor->setCurrentProgram (0);
        MessagePump::runUntil ([this] { return logHas (log, "programList 7 0"); });
        log.clear();

        handler.insideCall = true;
        processor->setCurrentProgram (3); // "Factory 3": the gain at 4.5 dB
        handler.insideCall = false;

        EXPECT_FALSE (logHas (log, "restart")) << "the host was called back inside its call";
        EXPECT_FALSE (logHas (log, "programList"));

        for (int i = 0; i < TestProductProcessor::numParameters; ++i)
            EXPECT_FLOAT_EQ ((float) controller->values[FakeVst3Host::EditController::firstId + (unsigned) i],
                             processor->getHostAdapter (i)->getValue())
                << "parameter " << i << " when the host's call returned";

        EXPECT_TRUE (MessagePump::runUntil ([this] { return logHas (log, "programList"); }));
        EXPECT_EQ (std::count (log.begin(), log.end(), readBackEntry), 1) << "read back once";
        EXPECT_EQ (log.back(), "programList 7 3");
        EXPECT_FALSE (logHas (log, "notice")) << "a value was told as an edit";
        EXPECT_FLOAT_EQ ((float) processor->param (TestProductProcessor::gain).getValue(), 4.5f);
        EXPECT_DOUBLE_EQ (controller->values[FakeVst3Host::EditController::programId],
                          Vst3HostView::programPosition (3, processor->getNumPrograms() - 1));
        EXPECT_FALSE (anyHostBitSet()) << "a value stays pending after the host has it";
        processor->setIComponentHandler (nullptr);
    }
}

// The latency a program changes reaches the host after its call, on the
// message thread: JUCE's VST3 wrapper would ask the host to restart at once.
TEST_F (ProcessorVst3HostView, TheLatencyAProgramChangesReachesTheHostAfterItsCall)
{
    processor->setIComponentHandler (&handler);
    processor->onParameterChanged = [this] (int index) {
        if (index == TestProductProcessor::gain)
            processor->setLatency ((int) processor->param (TestProductProcessor::gain).getValue() * 100 + 1000);
    };

    handler.insideCall = true;
    processor->setCurrentProgram (4); // the gain at 6 dB
    handler.insideCall = false;

    EXPECT_FALSE (logHas (log, "latency")) << "the wrapper was told the latency inside the host's call";
    EXPECT_EQ (processor->getLatencyInSamples(), 1600);
    EXPECT_TRUE (MessagePump::runUntil ([this] { return logHas (log, "latency"); }));
    EXPECT_TRUE (logHas (log, "latency 1600"));
    EXPECT_EQ (processor->getLatencySamples(), 1600);
}

// A value the host set itself before the pick, handed back by the host
// before it has read the program (Ardour hands its own copy to the
// controller when its generic controls next read it): the program stays. A
// different value is the user's and is taken; after the read-back, or once
// a state is loaded over the program, every value is.
TEST_F (ProcessorVst3HostView, TheHostsCopyOfAValueFromBeforeAPickDoesNotReplaceTheProgram)
{
    processor->setIComponentHandler (&handler);
    auto* gain = processor->getHostAdapter (TestProductProcessor::gain);
    auto* mix = processor->getHostAdapter (TestProductProcessor::mix);
    const float setByHost = 0.25f; // -12 dB, as the host's generic controls set it
    gain->setValue (setByHost);
    ASSERT_FLOAT_EQ (gain->getValue(), setByHost);
    const auto state = [this] {
        juce::MemoryBlock block;
        processor->getStateInformation (block);
        return block;
    }();

    processor->setCurrentProgram (3); // 4.5 dB
    const float program = gain->getValue();
    gain->setValue (setByHost);
    EXPECT_FLOAT_EQ (gain->getValue(), program) << "the host's old copy came back over the program";

    mix->setValue (0.125f);
    EXPECT_FLOAT_EQ (mix->getValue(), 0.125f) << "a value the user sets meanwhile is taken";

    EXPECT_TRUE (MessagePump::runUntil ([this] { return logHas (log, "programList"); }));
    gain->setValue (setByHost);
    EXPECT_FLOAT_EQ (gain->getValue(), setByHost) << "after the read-back the host's values are its user's";

    processor->setCurrentProgram (4);
    processor->setStateInformation (state.getData(), (int) state.getSize());
    gain->setValue (0.75f);
    gain->setValue (setByHost);
    EXPECT_FLOAT_EQ (gain->getValue(), setByHost) << "a state load replaces the program";
    MessagePump::run (3 * MessageThreadSteps::watchIntervalMs);
    EXPECT_FALSE (logHas (log, "programList 7 4")) << "the program a state replaced was read back";
}

// The host's old copy may come in on its own thread while it reads the
// program back (Ardour's controls refresh on its GUI thread while the plug-in
// asks it to read back from a thread of JUCE's): JUCE's controller takes it
// into its own copy of the value on its way to the processor, which refuses
// it, and the host may have read that copy back. The host is asked to read
// back once more, and its view ends with the program's value.
TEST_F (ProcessorVst3HostView, AnOldCopyThatComesInDuringTheReadBackIsReadBackAgain)
{
    using FakeVst3Host::EditController;
    processor->setIComponentHandler (&handler);
    auto* gain = processor->getHostAdapter (TestProductProcessor::gain);
    const auto gainId = EditController::firstId + (Steinberg::Vst::ParamID) TestProductProcessor::gain;
    const float setByHost = 0.25f;
    gain->setValue (setByHost);

    processor->setCurrentProgram (3); // 4.5 dB
    const float program = gain->getValue();
    std::vector<double> gainsReadBack;
    handler.onRestart = [&] {
        gainsReadBack.push_back (controller->values[gainId]);

        if (gainsReadBack.size() == 1)
        {
            // As JUCE's controller: its copy first, then the processor.
            controller->values[gainId] = setByHost;
            gain->setValue (setByHost);
        }
    };

    EXPECT_TRUE (MessagePump::runUntil ([&] { return gainsReadBack.size() >= 2; })) << "read back " << gainsReadBack.size() << " times";
    MessagePump::run (3 * MessageThreadSteps::watchIntervalMs);
    ASSERT_EQ (gainsReadBack.size(), 2u);
    EXPECT_FLOAT_EQ ((float) gainsReadBack[1], program) << "the host's view ends with its old copy";
    EXPECT_FLOAT_EQ (gain->getValue(), program);
    EXPECT_FLOAT_EQ ((float) controller->values[gainId], program);

    gain->setValue (setByHost);
    EXPECT_FLOAT_EQ (gain->getValue(), setByHost) << "after the host has read the program back, its values are its user's";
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
// made it its current program before the plug-in refuses it; the patched
// wrapper leaves its program parameter on the program the plug-in is on.
// Nothing of the host's is called inside the call; after it the host reads
// everything back with that program and hears it named as the loaded one,
// with no edit, whatever the host calls itself, and once only.
TEST_F (ProcessorVst3HostView, AnEmptySlotTheHostAsksForNeverStaysItsCurrentProgram)
{
    using FakeVst3Host::EditController;
    processor->setIComponentHandler (&handler);
    controller->programOwner = processor.get();
    const double steps = processor->getNumPrograms() - 1;

    for (const auto* name : hostNames)
    {
        SCOPED_TRACE (name);
        FakeVst3Host::HostApplication hostApplication (name);
        processor->setIHostApplication (&hostApplication);
        controller->setParamNormalized (EditController::programId, 3.0 / steps);
        ASSERT_EQ (processor->getCurrentProgram(), 3);
        EXPECT_TRUE (MessagePump::runUntil ([this] { return logHas (log, "programList"); }));

        std::vector<double> programsReadBack;
        handler.onRestart = [&] { programsReadBack.push_back (controller->values[EditController::programId] * steps); };
        log.clear();

        const int emptySlot = TestProductProcessor::factorySlots + 6;
        handler.insideCall = true;
        controller->setParamNormalized (EditController::programId, emptySlot / steps);
        handler.insideCall = false;

        EXPECT_EQ (processor->getCurrentProgram(), 3);
        EXPECT_TRUE (programsReadBack.empty()) << "the host was called back inside its call";
        EXPECT_DOUBLE_EQ (controller->values[EditController::programId], Vst3HostView::programPosition (3, (int) steps))
            << "the controller stored the refused slot";

        EXPECT_TRUE (MessagePump::runUntil ([&] { return ! programsReadBack.empty() && logHas (log, "programList"); }));
        ASSERT_EQ (programsReadBack.size(), 1u);
        EXPECT_NEAR (programsReadBack[0], 3.0, 1.0e-5);
        EXPECT_EQ (log.back(), "programList 7 3");
        EXPECT_FALSE (logHas (log, "notice")) << "a value was told as an edit";

        // Every step posted until now has run: none asked the host again.
        MessagePump::flush();
        EXPECT_EQ (programsReadBack.size(), 1u);
        EXPECT_EQ (processor->getCurrentProgram(), 3);
        handler.onRestart = nullptr;
    }
}

// The program parameter's position reads back as its program however a host
// reads it: rounded or cut off, in double or in single precision (Ardour 7
// cuts off its float product with the step count when told which program is
// loaded, where program / steps lands just below some programs), and as
// JUCE's wrapper takes it (cut off after multiplying by the steps plus one).
TEST (Vst3HostView, AProgramsPositionReadsBackAsThatProgramEveryWay)
{
    for (const int steps : { 1, 2, 7, 37, 99, 127, 1000 })
    {
        for (int program = 0; program <= steps; ++program)
        {
            SCOPED_TRACE (std::to_string (program) + " of " + std::to_string (steps));
            const double position = Vst3HostView::programPosition (program, steps);
            const auto single = (float) position;

            ASSERT_GE (position, 0.0);
            ASSERT_LE (position, 1.0);
            EXPECT_EQ ((int) std::lround (position * steps), program);
            EXPECT_EQ ((int) (single * (float) steps), program);
            EXPECT_EQ ((int) std::lround (single * (float) steps), program);
            EXPECT_EQ (std::min (steps, (int) (position * (steps + 1))), program);
            EXPECT_LT (position - (double) program / steps, 1.0e-6);
        }
    }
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
    MessagePump::run (3 * MessageThreadSteps::watchIntervalMs);
    EXPECT_TRUE (log.empty()) << log.front();

    processor->setIComponentHandler (&handler);
    processor->addListener (controller.get());
    EXPECT_EQ (handler.references, 1);

    processor->setCurrentProgram (0); // "Default": the gain back at 0 dB
    EXPECT_TRUE (MessagePump::runUntil ([this] { return logHas (log, "restart"); }));
}

// A host that refuses to read the values back has not seen the program: its
// values are told the usual way, on the message thread after its call, none
// left pending.
TEST_F (ProcessorVst3HostView, AHostThatRefusesTheReadBackIsToldTheUsualWay)
{
    handler.restartResult = Steinberg::kNotImplemented;
    processor->setIComponentHandler (&handler);

    processor->setCurrentProgram (3); // "Factory 3": the gain at 4.5 dB
    EXPECT_FALSE (logHas (log, "notice"));

    const auto gainNotice = "notice " + std::to_string ((int) TestProductProcessor::gain);
    EXPECT_TRUE (MessagePump::runUntil ([&] { return logHas (log, gainNotice); }));
    EXPECT_TRUE (logHas (log, "restart"));
    EXPECT_FALSE (logHas (log, "programList"));
    EXPECT_FALSE (anyHostBitSet());
}
