#include "tests/common/MessagePump.h"
#include "tests/common/TestDataFolder.h"
#include "tests/common/TestInChild.h"
#include "tests/common/WaitLimits.h"
#include "tests/gui/LockingVst3Host.h"
#include "tests/host/Vst3TestHost.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

// On which thread the built VST3 calls its host back. VST3 wants every call
// of the component handler on the host's UI thread: the plug-in calls the
// host there while a view of it is attached to the host's run loop, and
// otherwise only on its own JUCE message thread, the way of every JUCE
// plug-in, which the host's end of the instance waits for; never on a thread
// of its own, never inside one of the host's calls, and never once the
// controller's terminate() has returned. Each call of the table is made from
// the plug-in's Default program in each state of the plug-in's view.

namespace HostCallbackThreadsTest
{
namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
constexpr int linearPhaseLatency = 7200; // a block of 0.1 s plus half of it, at 48 kHz
constexpr int numPrograms = 38;
constexpr int sharpCenter = 2;   // other values than Default, minimum phase like it
constexpr int morningCoffee = 5; // linear phase

enum class Call
{
    pickByParameter,  // "Sharp Center" through the program parameter
    pickFromList,     // "Sharp Center" from the program list
    stateLoad,        // a state saved on "Sharp Center"
    valueSet,         // Frequency, as automation or the host's own control
    latencyByEdit,    // Phase set to linear, as above
    latencyByProgram, // "Morning Coffee (Linear Phase)" through the program parameter
    latencyByState,   // a state saved on "Morning Coffee (Linear Phase)"
};

constexpr Call allCalls[] = { Call::pickByParameter, Call::pickFromList, Call::stateLoad, Call::valueSet,
                              Call::latencyByEdit,   Call::latencyByProgram, Call::latencyByState };

std::string callName (Call call)
{
    switch (call)
    {
        case Call::pickByParameter: return "ProgramPickByParameter";
        case Call::pickFromList: return "ProgramPickFromList";
        case Call::stateLoad: return "StateLoad";
        case Call::valueSet: return "ValueSet";
        case Call::latencyByEdit: return "LatencyByAValueSet";
        case Call::latencyByProgram: return "LatencyByAProgram";
        case Call::latencyByState: return "LatencyByAState";
    }

    return "Unknown";
}

enum class ViewState
{
    neverOpened,
    open,
    removedButKept,
    released,
};

constexpr ViewState allViewStates[] = { ViewState::neverOpened, ViewState::open, ViewState::removedButKept, ViewState::released };

std::string viewName (ViewState view)
{
    switch (view)
    {
        case ViewState::neverOpened: return "ViewNeverOpened";
        case ViewState::open: return "ViewOpen";
        case ViewState::removedButKept: return "ViewRemovedButKept";
        case ViewState::released: return "ViewReleased";
    }

    return "Unknown";
}

// What the plug-in runs after the call.
struct Outcome
{
    int program;
    bool linearPhase;
};

Outcome outcomeOf (Call call)
{
    switch (call)
    {
        case Call::pickByParameter:
        case Call::pickFromList:
        case Call::stateLoad: return { sharpCenter, false };
        case Call::valueSet: return { 0, false };
        case Call::latencyByEdit: return { 0, true };
        case Call::latencyByProgram:
        case Call::latencyByState: return { morningCoffee, true };
    }

    return { -1, false };
}

//==============================================================================
// The raw VST3 host of the tests (LockingVst3Host), locking as Ardour 7 does.

// The host, on Default, with the states the calls load saved and the view in
// its state.
struct Prepared
{
    std::unique_ptr<LockingVst3Host> host;
    std::vector<char> sharpCenterState, morningCoffeeState;
};

// Waits until the host has read the program back and the plug-in runs it.
bool settlesOn (LockingVst3Host& host, int program)
{
    return host.runUntil ([&] {
        const auto state = host.processorState();
        const auto view = host.getView();

        if (state == nullptr || ! view.has_value() || state->getIntAttribute ("_Current_", -1) != program)
            return false;

        for (size_t i = 0; i < view->values.size(); ++i)
            if (view->values[i] != view->controllerValues[i])
                return false;

        return true;
    });
}

void prepare (Prepared& prepared, ViewState view)
{
    TestDataFolder::makeFresh();
    std::string error;
    prepared.host = LockingVst3Host::load (BRACKWATER_VST3_BINARY, "Ardour", sampleRate, blockSize, error);
    ASSERT_NE (prepared.host, nullptr) << error;
    auto& host = *prepared.host;

    for (const auto& [program, state] : { std::make_pair (sharpCenter, &prepared.sharpCenterState),
                                          std::make_pair (morningCoffee, &prepared.morningCoffeeState) })
    {
        ASSERT_TRUE (host.pickProgramByParameter (program, false));
        ASSERT_TRUE (settlesOn (host, program));
        const auto saved = host.saveState();
        ASSERT_TRUE (saved.has_value());
        *state = *saved;
    }

    ASSERT_TRUE (host.pickProgramByParameter (0, false));
    ASSERT_TRUE (settlesOn (host, 0));
    ASSERT_TRUE (host.runUntil ([&] { return host.getView()->latency == 0; }));

    if (view != ViewState::neverOpened)
    {
        ASSERT_TRUE (host.openEditor()) << "the editor did not open in the host's window";
    }

    if (view == ViewState::removedButKept)
    {
        ASSERT_TRUE (host.removeEditor());
    }

    if (view == ViewState::released)
    {
        ASSERT_TRUE (host.releaseEditor());
    }

    host.clearRecords();
}

std::function<bool (LockingVst3Host&)> actionFor (Call call, const Prepared& prepared)
{
    switch (call)
    {
        case Call::pickByParameter: return [] (LockingVst3Host& h) { return h.pickProgramByParameter (sharpCenter, false); };
        case Call::pickFromList: return [] (LockingVst3Host& h) { return h.pickProgramFromList ("Sharp Center", false); };
        case Call::stateLoad: return [state = prepared.sharpCenterState] (LockingVst3Host& h) { return h.loadState (state); };
        case Call::valueSet: return [] (LockingVst3Host& h) { return h.setParameter ("Frequency", 0.3); };
        case Call::latencyByEdit: return [] (LockingVst3Host& h) { return h.setParameter ("Phase", 1.0); };
        case Call::latencyByProgram: return [] (LockingVst3Host& h) { return h.pickProgramByParameter (morningCoffee, false); };
        case Call::latencyByState: return [state = prepared.morningCoffeeState] (LockingVst3Host& h) { return h.loadState (state); };
    }

    return nullptr;
}

// Where the host's view and the plug-in differ from the call's outcome, in words.
juce::String differences (LockingVst3Host& host, Call call)
{
    const auto expected = outcomeOf (call);
    const auto state = host.processorState();
    const auto view = host.getView();

    if (state == nullptr || ! view.has_value())
        return "the host could not read the plug-in";

    juce::String found;

    if (state->getIntAttribute ("_Current_", -1) != expected.program)
        found << "the plug-in runs program " << state->getIntAttribute ("_Current_", -1) << "\n";

    if ((state->getStringAttribute ("phase") == "Lin. Phase") != expected.linearPhase)
        found << "the plug-in runs " << state->getStringAttribute ("phase") << "\n";

    if (view->latency != (expected.linearPhase ? linearPhaseLatency : 0))
        found << "the host reads latency " << view->latency << "\n";

    for (size_t i = 0; i < view->values.size(); ++i)
        if (view->values[i] != view->controllerValues[i])
            found << "the host shows " << view->names[i] << " at " << view->values[i] << ", the controller at "
                  << view->controllerValues[i] << "\n";

    if (call == Call::valueSet && host.hostValue ("Frequency") != 0.3)
        found << "the host shows Frequency at " << host.hostValue ("Frequency").value_or (-1.0) << "\n";

    return found;
}

// Every callback on the host's UI thread outside its calls, or on the
// plug-in's JUCE message thread while no view was attached; none after the
// controller's terminate().
juce::String wrongCallbacks (const LockingVst3Host::Records& records)
{
    using Thread = LockingVst3Host::Callback::Thread;
    juce::String found;

    for (const auto& callback : records.callbacks)
    {
        const bool onUiThread = callback.thread == Thread::hostsUi && ! callback.insideHostCall;
        const bool onJucesThread = callback.thread == Thread::pluginsMessageThread && ! callback.viewAttached;

        if (! (onUiThread || onJucesThread) || callback.afterTerminate)
            found << callback.what << " on "
                  << (callback.thread == Thread::hostsUi ? std::string ("the host's UI thread") : callback.threadName)
                  << (callback.insideHostCall ? ", inside the host's call" : "")
                  << (callback.viewAttached ? ", a view attached" : "")
                  << (callback.afterTerminate ? ", after terminate() returned" : "") << "\n";
    }

    return found;
}

struct Cell
{
    Call call;
    ViewState view;
};

std::string cellName (const ::testing::TestParamInfo<Cell>& info)
{
    return callName (info.param.call) + "_" + viewName (info.param.view);
}

std::vector<Cell> everyCell()
{
    std::vector<Cell> cells;

    for (const auto call : allCalls)
        for (const auto view : allViewStates)
            cells.push_back ({ call, view });

    return cells;
}

class CallbackThreadsInARawHost : public ::testing::TestWithParam<Cell>
{
};
} // namespace

// The call returns, the host's view comes right, every callback came on an
// allowed thread, and the host ends the instance with none after it.
TEST_P (CallbackThreadsInARawHost, EveryCallbackOnTheHostsUiThreadOrJucesMessageThreadAndNoneAfterTerminate)
{
    const auto& c = GetParam();
    Prepared prepared;
    prepare (prepared, c.view);
    ASSERT_FALSE (HasFatalFailure());
    auto& host = *prepared.host;

    ASSERT_TRUE (actionFor (c.call, prepared) (host)) << "the host's call did not return";
    EXPECT_TRUE (host.runUntil ([&] { return differences (host, c.call).isEmpty(); })) << differences (host, c.call);

    ASSERT_TRUE (host.endInstance()) << "the host's end of the instance did not return";
    EXPECT_TRUE (host.noCallbackUnderWay()) << "a callback was still inside the host";
    const auto records = host.getRecords();
    EXPECT_TRUE (wrongCallbacks (records).isEmpty()) << wrongCallbacks (records);
    EXPECT_EQ (records.restartsInsideHostCalls, 0);
    EXPECT_EQ (records.programListNoticesOffUiThread, 0);
    EXPECT_EQ (records.lockWaitsPastBound, 0);
}

INSTANTIATE_TEST_SUITE_P (Table, CallbackThreadsInARawHost, ::testing::ValuesIn (everyCell()), cellName);

//==============================================================================
// The host ends the instance right after its call, in the same turn of its
// UI thread: what the plug-in had to tell it after the call is under way on
// JUCE's message thread, or due there. The teardown returns, and nothing
// reaches the host after the controller's terminate(): a host that reads
// back slowly has its read-back done before, since its teardown waits for
// JUCE's message thread (its disconnect, and the controller's terminate).
//
// A host that holds its lock through the teardown is served only where
// nothing is due for the host after the call (a value that changes no
// latency, a state load that changes none): a callback made on JUCE's
// message thread waits for that lock while the teardown waits for JUCE's
// message thread, JUCE's own path (see "Left" in the README's "Telling the
// host"); those cells are left out.
namespace
{
enum class Teardown
{
    afterASlowReadBack, // the host's read-back takes a while, under its lock, which the teardown does not hold
    underTheHostsLock,  // the host holds its lock from the call through the teardown
};

struct TeardownCell
{
    Call call;
    ViewState view;
    Teardown teardown;
};

std::string teardownCellName (const ::testing::TestParamInfo<TeardownCell>& info)
{
    return callName (info.param.call) + "_" + viewName (info.param.view)
         + (info.param.teardown == Teardown::afterASlowReadBack ? "_SlowReadBack" : "_UnderTheHostsLock");
}

class TeardownRightAfterACall : public ::testing::TestWithParam<TeardownCell>
{
};
} // namespace

TEST_P (TeardownRightAfterACall, ReturnsAndNothingReachesTheHostAfterTerminate)
{
    const auto& c = GetParam();
    Prepared prepared;
    prepare (prepared, c.view);
    ASSERT_FALSE (HasFatalFailure());
    auto& host = *prepared.host;

    if (c.teardown == Teardown::afterASlowReadBack)
        host.setReadBackTime (std::chrono::milliseconds (300));

    ASSERT_TRUE (host.endInstanceRightAfter (actionFor (c.call, prepared), c.teardown == Teardown::underTheHostsLock))
        << "the call or the teardown did not return";

    // A callback still inside the host now would end after terminate().
    EXPECT_TRUE (host.noCallbackUnderWay()) << "a callback was still inside the host";
    const auto records = host.getRecords();
    EXPECT_TRUE (wrongCallbacks (records).isEmpty()) << wrongCallbacks (records);
    EXPECT_EQ (records.restartsInsideHostCalls, 0);
    EXPECT_EQ (records.lockWaitsPastBound, 0);
}

INSTANTIATE_TEST_SUITE_P (Table, TeardownRightAfterACall, ::testing::ValuesIn ([] {
                              std::vector<TeardownCell> cells;

                              for (const auto call : allCalls)
                                  for (const auto view : allViewStates)
                                  {
                                      cells.push_back ({ call, view, Teardown::afterASlowReadBack });

                                      // Only where nothing is due after the call (see above).
                                      if (call == Call::valueSet || call == Call::stateLoad)
                                          cells.push_back ({ call, view, Teardown::underTheHostsLock });
                                  }

                              return cells;
                          }()),
                          teardownCellName);

//==============================================================================
// A host that hands a callback made on another thread to its UI thread and
// waits there, on its way out: its UI thread answers nothing more while the
// plug-in's JUCE message thread waits inside it for a read-back, and the host
// exits with the instance alive. The process ends with the host's status:
// nothing of the plug-in's waits for a thread of its own at the exit.
TEST (HostExit, AHostThatHandsCallbacksToItsUiThreadExitsWithACallbackWaiting)
{
    if (std::getenv ("BRACKWATER_EXITING_HOST_CHILD") != nullptr)
    {
        TestDataFolder::makeFresh();
        std::string error;
        auto host = LockingVst3Host::load (BRACKWATER_VST3_BINARY, "Some Host", sampleRate, blockSize, error);

        if (host == nullptr)
            std::_Exit (LockingVst3Host::exitStatusCallFailed);

        host->handCallbacksToUiThread (true);
        host->exitProcessRightAfter ([] (LockingVst3Host& h) { return h.pickProgramByParameter (sharpCenter, false); });
    }

    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    const int status = TestInChild::run (std::string (info->test_suite_name()) + "." + info->name(),
                                         { { "BRACKWATER_EXITING_HOST_CHILD=1" }, {} }, 60, { "--gtest_brief=1" });
    EXPECT_EQ (status, 0) << (status == -2 ? "the process did not end" : "the child ended with status " + std::to_string (status));
}

//==============================================================================
// JUCE's own VST3 hosting, whose message thread is the test's: every change
// of its view (values, gestures, what the processor reports) reaches it on
// that thread, whatever the plug-in asked from where (JUCE's hosting posts a
// restart from another thread to its message thread itself), the view comes
// right, and the instance deleted right after the call goes without waiting
// for anything. The view is never opened, open, or closed (JUCE's hosting
// removes and releases a view together: it keeps none removed).
namespace
{
enum class JuceView
{
    neverOpened,
    open,
    closed,
};

struct JuceCell
{
    Call call;
    JuceView view;
};

// Records the threads of the hosting's view changes.
struct HostingThreads : juce::AudioProcessorParameter::Listener, juce::AudioProcessorListener
{
    explicit HostingThreads (juce::AudioPluginInstance& i) : instance (i)
    {
        instance.addListener (this);

        for (auto* parameter : instance.getParameters())
            parameter->addListener (this);
    }

    ~HostingThreads() override
    {
        instance.removeListener (this);

        for (auto* parameter : instance.getParameters())
            parameter->removeListener (this);
    }

    void note (const char* what)
    {
        if (! juce::MessageManager::getInstance()->isThisTheMessageThread())
        {
            const std::lock_guard held (lock);
            offHostThread.push_back (what);
        }
    }

    void parameterValueChanged (int, float) override { note ("a value"); }
    void parameterGestureChanged (int, bool) override { note ("a gesture"); }
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override { note ("a value (processor)"); }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override { note ("a change of the processor"); }

    std::vector<std::string> off()
    {
        const std::lock_guard held (lock);
        return offHostThread;
    }

    juce::AudioPluginInstance& instance;
    std::mutex lock;
    std::vector<std::string> offHostThread;
};

// A window of the host's around the plug-in's editor.
struct EditorWindow
{
    explicit EditorWindow (juce::AudioPluginInstance& instance) : editor (instance.createEditorIfNeeded())
    {
        if (editor == nullptr)
            return;

        window.setOpaque (true);
        window.setBounds (0, 0, editor->getWidth(), editor->getHeight());
        window.addAndMakeVisible (*editor);
        window.addToDesktop (0);
        window.setVisible (true);
    }

    ~EditorWindow()
    {
        if (editor != nullptr)
            window.removeChildComponent (editor.get());

        editor.reset();
        window.removeFromDesktop();
    }

    std::unique_ptr<juce::AudioProcessorEditor> editor;
    juce::Component window;
};

juce::AudioProcessorParameter* hostingParameter (juce::AudioPluginInstance& instance, const juce::String& name)
{
    const int index = Vst3TestHost::findParameter (instance, name);
    return index >= 0 ? instance.getParameters()[index] : nullptr;
}

void pickInHosting (juce::AudioPluginInstance& instance, Call call, int program)
{
    if (call == Call::pickFromList)
        instance.setCurrentProgram (program);
    else
        instance.getParameters().getLast()->setValueNotifyingHost ((float) program / (float) (numPrograms - 1));
}

class CallbackThreadsInJucesHosting : public ::testing::TestWithParam<JuceCell>
{
};
} // namespace

TEST_P (CallbackThreadsInJucesHosting, EveryViewChangeOnTheHostsThreadAndTheInstanceGoesRightAfterTheCall)
{
    const auto& c = GetParam();
    TestDataFolder::makeFresh();
    Vst3TestHost hosting (Vst3TestHost::bundleOfBinary (juce::File (BRACKWATER_VST3_BINARY)));
    ASSERT_FALSE (hosting.getDescriptions().isEmpty());

    for (const bool deletedRightAfter : { false, true })
    {
        SCOPED_TRACE (deletedRightAfter ? "the instance deleted right after the call" : "the host's view comes right");
        juce::String error;
        auto instance = hosting.createInstance (hosting.getDescriptions()[0]->name, sampleRate, blockSize, error);
        ASSERT_NE (instance, nullptr) << error;
        instance->prepareToPlay (sampleRate, blockSize);

        // The states the calls load, saved on their programs.
        std::optional<juce::MemoryBlock> state;

        if (c.call == Call::stateLoad || c.call == Call::latencyByState)
        {
            instance->setCurrentProgram (outcomeOf (c.call).program);
            ASSERT_TRUE (MessagePump::runUntil ([&] { return instance->getLatencySamples() == (outcomeOf (c.call).linearPhase ? linearPhaseLatency : 0); }));
            state = Vst3TestHost::getState (*instance);
            instance->setCurrentProgram (0);
            ASSERT_TRUE (MessagePump::runUntil ([&] { return instance->getLatencySamples() == 0; }));
        }

        std::unique_ptr<EditorWindow> editor;

        if (c.view != JuceView::neverOpened)
        {
            editor = std::make_unique<EditorWindow> (*instance);
            ASSERT_NE (editor->editor, nullptr);
            juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
        }

        if (c.view == JuceView::closed)
            editor.reset();

        auto threads = std::make_unique<HostingThreads> (*instance);
        auto* frequency = hostingParameter (*instance, "Frequency");
        auto* phase = hostingParameter (*instance, "Phase");
        ASSERT_NE (frequency, nullptr);
        ASSERT_NE (phase, nullptr);

        switch (c.call)
        {
            case Call::pickByParameter:
            case Call::pickFromList: pickInHosting (*instance, c.call, sharpCenter); break;
            case Call::latencyByProgram: pickInHosting (*instance, Call::pickByParameter, morningCoffee); break;
            case Call::stateLoad:
            case Call::latencyByState: instance->setStateInformation (state->getData(), (int) state->getSize()); break;
            case Call::valueSet: frequency->setValueNotifyingHost (0.3f); break;
            case Call::latencyByEdit: phase->setValueNotifyingHost (1.0f); break;
        }

        if (deletedRightAfter)
        {
            // In the same turn of the host's message thread: nothing of the
            // plug-in's may keep the deletion waiting, nor come after it.
            threads.reset();
            editor.reset();
            instance->releaseResources();
            instance.reset();
            MessagePump::run (10);
            continue;
        }

        // The host sees what the plug-in runs: JUCE's hosting hands the
        // program parameter and the values over through the audio.
        juce::AudioBuffer<float> silence (2, blockSize);
        const auto expected = outcomeOf (c.call);
        EXPECT_TRUE (MessagePump::runUntil ([&] {
            silence.clear();
            Vst3TestHost::processInBlocks (*instance, silence, blockSize);
            const auto processorState = Vst3TestHost::processorStateXml (Vst3TestHost::getState (*instance));
            return processorState != nullptr && processorState->getIntAttribute ("_Current_", -1) == expected.program
                && (phase->getValue() > 0.5f) == expected.linearPhase
                && instance->getLatencySamples() == (expected.linearPhase ? linearPhaseLatency : 0)
                && (c.call != Call::valueSet || std::abs (frequency->getValue() - 0.3f) < 1.0e-4f);
        })) << "the host's view never showed what the plug-in runs";

        const auto off = threads->off();
        EXPECT_TRUE (off.empty()) << off.size() << " changes of the host's view off its thread, first " << off.front();
        threads.reset();
        editor.reset();
        instance->releaseResources();
        instance.reset();
    }
}

INSTANTIATE_TEST_SUITE_P (Table, CallbackThreadsInJucesHosting, ::testing::ValuesIn ([] {
                              std::vector<JuceCell> cells;

                              for (const auto call : allCalls)
                                  for (const auto view : { JuceView::neverOpened, JuceView::open, JuceView::closed })
                                      cells.push_back ({ call, view });

                              return cells;
                          }()),
                          [] (const ::testing::TestParamInfo<JuceCell>& info) {
                              return callName (info.param.call) + "_"
                                   + (info.param.view == JuceView::neverOpened ? "ViewNeverOpened"
                                      : info.param.view == JuceView::open      ? "ViewOpen"
                                                                               : "ViewClosed");
                          });
} // namespace HostCallbackThreadsTest
