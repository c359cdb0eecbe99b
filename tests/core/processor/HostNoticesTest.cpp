#include <gtest/gtest.h>

#include "core/controller/ParamController.h"
#include "core/processor/HostNotices.h"
#include "tests/common/MessagePump.h"
#include "tests/common/TestDataFolder.h"
#include "tests/common/WaitLimits.h"
#include "tests/core/processor/FakeVst3Host.h"
#include "tests/core/processor/TestProductProcessor.h"

#include <atomic>
#include <fstream>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>

#include <sys/syscall.h>
#include <unistd.h>

// The test's main thread is the message thread; other threads stand in for
// the host's.
namespace
{
using T = TestProductProcessor;

// Records what leaves for the host, and on which thread.
struct RecordingHost : HostNotices::Host
{
    void tellValue (int internalIndex, float hostValue) override
    {
        record ("value " + std::to_string (internalIndex) + " " + juce::String (hostValue, 3).toStdString());
    }

    void tellGesture (int internalIndex, bool starting) override
    {
        record ((starting ? "begin " : "end ") + std::to_string (internalIndex));
    }

    std::vector<float> getHostValues() const override { return std::vector<float> ((size_t) T::numParameters, 0.5f); }
    int getCurrentProgram() const override { return 2; }
    void tellLatency (int samples) override { record ("latency " + std::to_string (samples)); }

    void record (std::string entry)
    {
        const std::lock_guard held (lock);
        log.push_back (std::move (entry));
        onMessageThread.push_back (juce::MessageManager::getInstance()->isThisTheMessageThread());
    }

    std::vector<std::string> entries()
    {
        const std::lock_guard held (lock);
        return log;
    }

    std::mutex lock;
    std::vector<std::string> log;
    std::vector<bool> onMessageThread;
};

class HostNoticesOnTheTestProduct : public ::testing::Test
{
protected:
    std::unique_ptr<HostNotices> makeNotices (juce::AudioProcessor::WrapperType wrapper)
    {
        // As the processor does: the host reads the initial values itself.
        auto notices = std::make_unique<HostNotices> (controller, host, wrapper);
        notices->discardPending();
        return notices;
    }

    // A value the processor changed itself: the host has not been told it.
    void changeGain (float position)
    {
        auto& gain = controller.getParameters()[T::gain];
        gain.setValueNormalised (1.0f - position, false, 0); // so that the change below is one
        gain.setValueNormalised (position, false, ParameterChangeBits::allValueBits);
    }

    bool gainPending() { return controller.getParameters()[T::gain].hasChangeFlags (ParameterChangeBits::host); }

    const std::string dataFolder = TestDataFolder::makeFresh(); // before the controller reads it
    ParamController controller { T::createParamManager(), "KVL Brackwater.conf" };
    RecordingHost host;
};

void onHostThread (const std::function<void()>& call)
{
    std::thread thread (call);
    thread.join();
}

// Whether the thread of this process with this id sleeps (waits for a lock or
// an event) rather than runs.
bool threadWaits (pid_t thread)
{
    std::ifstream stat ("/proc/self/task/" + std::to_string (thread) + "/stat");
    std::string line;
    std::getline (stat, line);
    const auto end = line.rfind (')');
    return end != std::string::npos && end + 2 < line.size() && line[end + 2] == 'S';
}
} // namespace

// Only a VST3 off the plug-in's message thread keeps values for the host's
// next state read; everywhere else they are told on the calling thread.
TEST_F (HostNoticesOnTheTestProduct, ValuesWaitForTheStateReadOnlyInAVst3OffTheMessageThread)
{
    struct Case
    {
        const char* what;
        juce::AudioProcessor::WrapperType wrapper;
        bool fromHostThread;
        bool toldAtOnce;
    };

    const Case cases[] = {
        { "VST3 on the message thread", juce::AudioProcessor::wrapperType_VST3, false, true },
        { "VST3 on a host thread", juce::AudioProcessor::wrapperType_VST3, true, false },
        { "VST2 on a host thread", juce::AudioProcessor::wrapperType_VST, true, true },
        { "no wrapper on a host thread", juce::AudioProcessor::wrapperType_Undefined, true, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        host.log.clear();
        host.onMessageThread.clear();
        auto notices = makeNotices (c.wrapper);
        changeGain (0.75f);

        if (c.fromHostThread)
            onHostThread ([&] { notices->tellChangedValues(); });
        else
            notices->tellChangedValues();

        EXPECT_EQ (host.entries().size(), c.toldAtOnce ? 1u : 0u);
        EXPECT_EQ (gainPending(), ! c.toldAtOnce);

        // The host reads the state from its thread: what waited is told
        // first, on the message thread, while the host waits.
        std::atomic<bool> read { false };
        std::thread reader ([&] {
            notices->tellPendingValuesBeforeStateRead();
            read = true;
        });
        EXPECT_TRUE (MessagePump::runUntil ([&] { return read.load(); }));
        reader.join();

        ASSERT_EQ (host.entries(), std::vector<std::string> { "value 0 0.750" });
        EXPECT_EQ (host.onMessageThread.front(), ! c.fromHostThread || ! c.toldAtOnce);
        EXPECT_FALSE (gainPending());
    }
}

// A VST3 controller that cannot take every value (fewer parameters than the
// host sees) leaves the program's values to be told the usual way, none lost.
TEST_F (HostNoticesOnTheTestProduct, AProgramTheControllerCannotTakeIsToldTheUsualWay)
{
    FakeVst3Host::Log vst3Log;
    FakeVst3Host::EditController smallController (vst3Log, T::numParameters - 1, 38);
    FakeVst3Host::ComponentHandler handler (vst3Log);

    auto notices = makeNotices (juce::AudioProcessor::wrapperType_Undefined);
    notices->getVst3HostView().setComponentHandler (&handler);
    notices->getVst3HostView().listenerAdded (&smallController);

    changeGain (0.25f);
    notices->tellProgramValues (std::vector<float> ((size_t) T::numParameters, 0.5f));

    EXPECT_TRUE (vst3Log.empty());
    EXPECT_EQ (host.entries(), std::vector<std::string> { "value 0 0.250" });
    EXPECT_FALSE (gainPending());
    notices->getVst3HostView().setComponentHandler (nullptr);
}

// An edit from the editor is told once, in the host's range, gestures around it.
TEST_F (HostNoticesOnTheTestProduct, AnEditorEditIsToldOnceInTheHostsRange)
{
    controller.getHostOrder().setRangeFactor (T::mix, 0.5f);
    auto notices = makeNotices (juce::AudioProcessor::wrapperType_VST3);

    notices->beginGesture (T::mix);
    controller.getParameters()[T::mix].setValueNormalised (0.25f, false, ParameterChangeBits::allValueBits);
    notices->tellEditorValue (T::mix, 0.25f);
    notices->endGesture (T::mix);
    notices->tellChangedValues();

    EXPECT_EQ (host.entries(), (std::vector<std::string> { "begin 3", "value 3 0.500", "end 3" }));
}

// The host hears nothing of an edit of a parameter it may not automate: no
// gesture, no value, and nothing stays pending for it either.
TEST_F (HostNoticesOnTheTestProduct, AnEditOfAParameterTheHostMayNotAutomateIsNotTold)
{
    for (const auto wrapper : { juce::AudioProcessor::wrapperType_VST3, juce::AudioProcessor::wrapperType_VST })
    {
        host.log.clear();
        auto notices = makeNotices (wrapper);
        auto& trim = controller.getParameters()[T::trim];

        notices->beginGesture (T::trim);
        trim.setValueNormalised (trim.getValueNormalised() > 0.5f ? 0.25f : 0.75f, false,
                                 ParameterChangeBits::allValueBits);
        notices->tellEditorValue (T::trim, trim.getValueNormalised());
        notices->endGesture (T::trim);
        notices->tellChangedValues();

        EXPECT_EQ (host.entries(), std::vector<std::string>()) << wrapper;
        EXPECT_FALSE (trim.hasChangeFlags (ParameterChangeBits::host)) << wrapper;
    }
}

// A latency set where the audio thread may be reaches the host later, from
// the message thread; one that the host saw meanwhile is not told again, and
// nothing runs after detach.
TEST_F (HostNoticesOnTheTestProduct, LatencyFromTheAudioThreadArrivesFromTheMessageThreadOnce)
{
    auto notices = makeNotices (juce::AudioProcessor::wrapperType_VST3);

    notices->setLatency (300, true);
    EXPECT_TRUE (host.entries().empty());
    EXPECT_EQ (notices->getLatencySamples(), 300);
    EXPECT_TRUE (MessagePump::runUntil ([&] { return ! host.entries().empty(); }));
    EXPECT_EQ (host.entries(), std::vector<std::string> { "latency 300" });
    EXPECT_TRUE (host.onMessageThread.back());

    // Set without notice before the deferred step ran: the step tells the
    // same latency again at most, never an older one.
    notices->setLatency (600, true);
    notices->setLatencyWithoutNotice (900);
    EXPECT_TRUE (MessagePump::runUntil ([&] { return host.entries().size() > 1; }));
    MessagePump::run (3 * MessageThreadSteps::watchIntervalMs);
    EXPECT_EQ (host.entries().back(), "latency 900");

    notices->setLatency (1200, true);
    notices->detach();
    MessagePump::run (3 * MessageThreadSteps::watchIntervalMs);
    EXPECT_EQ (host.entries().back(), "latency 900") << "a step ran after detach";
}

// A prepare tells its latency at once on the host's thread, whatever
// another thread is telling meanwhile: when an older latency that thread
// tells lands after the prepare's, the newest is told again, so the host
// ends on what the processor runs.
TEST_F (HostNoticesOnTheTestProduct, ALatencyAPrepareToldMeanwhileIsTheLastTheHostHears)
{
    struct OverlappingHost : RecordingHost
    {
        void tellLatency (int samples) override
        {
            // The first latency lands only after a prepare on another
            // thread has told its own.
            if (std::exchange (first, false))
                onHostThread ([this] { notices->setLatencyWithoutNotice (900); });

            RecordingHost::tellLatency (samples);
        }

        bool first = true;
        HostNotices* notices = nullptr;
    };

    OverlappingHost overlapping;
    HostNotices notices (controller, overlapping, juce::AudioProcessor::wrapperType_VST3);
    notices.discardPending();
    overlapping.notices = &notices;

    onHostThread ([&notices] { notices.setLatency (300, false); });

    const auto entries = overlapping.entries();
    ASSERT_GE (entries.size(), 2u);
    EXPECT_EQ (entries[0], "latency 900") << "the prepare's latency came first";
    EXPECT_EQ (entries.back(), "latency 900");
    EXPECT_EQ (notices.getLatencySamples(), 900);
    notices.detach();
}

// While one of the host's calls is under way nothing of the host's is
// called. On the message thread (a view attached to the host's run loop:
// the host's UI thread), where JUCE's VST3 wrapper would call the host at
// once, the latency waits for the end of the last call, even where something
// runs the message loop inside the call, and is told then on that thread. On
// a host's thread of its own it goes to JUCE's wrapper at once, which only
// posts its request to the host there: the processor reports it when the
// host's call returns.
TEST_F (HostNoticesOnTheTestProduct, NothingReachesTheHostWhileOneOfItsCallsIsUnderWay)
{
    for (const bool onMessageThread : { true, false })
    {
        SCOPED_TRACE (onMessageThread ? "the host's call on the message thread" : "the host's call on a thread of its own");
        host.log.clear();
        host.onMessageThread.clear();
        auto notices = makeNotices (juce::AudioProcessor::wrapperType_VST3);
        const int latency = onMessageThread ? 480 : 960;
        const std::vector<std::string> told { "latency " + std::to_string (latency) };

        if (onMessageThread)
        {
            const auto outer = notices->hostCall();
            {
                const auto nested = notices->hostCall();
                notices->setLatency (latency, false);
            }

            // The step posted inside the call has run by now, and held back.
            MessagePump::flush();
            EXPECT_TRUE (host.entries().empty()) << "told inside the host's call";
        }
        else
        {
            std::vector<std::string> toldWhenTheCallReturned;
            std::thread hostThread ([&] {
                {
                    const auto call = notices->hostCall();
                    notices->setLatency (latency, false);
                }

                toldWhenTheCallReturned = host.entries();
            });
            hostThread.join();

            EXPECT_EQ (toldWhenTheCallReturned, told) << "JUCE's wrapper was not told on the host's thread";
            EXPECT_FALSE (host.onMessageThread.back());
        }

        EXPECT_EQ (notices->getLatencySamples(), latency);
        EXPECT_TRUE (MessagePump::runUntil ([&] { return ! host.entries().empty(); }));
        MessagePump::flush();
        EXPECT_EQ (host.entries(), told) << "told more than once";

        if (onMessageThread)
        {
            EXPECT_TRUE (host.onMessageThread.back());
        }
    }
}

// The read-back after a program runs on the message thread while the host goes
// on with its next call on its own thread: Ardour loads a session's plug-in
// by picking the saved program, then loading the saved state. A load that
// begins while the read-back takes its copy of the values (the program's)
// waits until that copy is in the controller, and its own values go in after
// it: the controller, which the host reads back, ends with the loaded state,
// whose load forgot the program's read-back.
TEST_F (HostNoticesOnTheTestProduct, AStateLoadDuringTheProgramsReadBackEndsInTheController)
{
    struct ChangingHost : RecordingHost
    {
        // The read-back's copy is taken before the load can change the values.
        std::vector<float> getHostValues() const override
        {
            std::vector<float> copy;

            {
                const std::lock_guard held (valuesLock);
                copy = values;
            }

            if (juce::MessageManager::getInstance()->isThisTheMessageThread() && onReadBackCopy)
                onReadBackCopy();

            return copy;
        }

        void set (float value)
        {
            const std::lock_guard held (valuesLock);
            values.assign ((size_t) T::numParameters, value);
        }

        mutable std::mutex valuesLock;
        std::vector<float> values = std::vector<float> ((size_t) T::numParameters, 0.5f);
        std::function<void()> onReadBackCopy;
    };

    constexpr float program = 0.25f, loaded = 0.75f;
    ChangingHost changing;
    FakeVst3Host::Log vst3Log;
    FakeVst3Host::EditController editController (vst3Log, T::numParameters, 0);
    FakeVst3Host::ComponentHandler handler (vst3Log);
    auto notices = std::make_unique<HostNotices> (controller, changing, juce::AudioProcessor::wrapperType_VST3);
    notices->discardPending();
    notices->getVst3HostView().setComponentHandler (&handler);
    notices->getVst3HostView().listenerAdded (&editController);

    // The program, picked on the host's thread: its read-back is posted.
    onHostThread ([&] {
        const auto call = notices->hostCall();
        const auto change = notices->valuesChange();
        changeGain (program);
        changing.set (program);
        notices->tellProgramValues (std::vector<float> ((size_t) T::numParameters, 0.5f));
    });

    // The state load begins on the host's thread as the read-back takes its
    // copy, which is then the program's.
    std::thread load;
    std::atomic<bool> firstCopy { true }, loadBegan { false }, loadEnded { false };
    std::atomic<pid_t> loadThread { 0 };
    changing.onReadBackCopy = [&] {
        if (! firstCopy.exchange (false))
            return;

        load = std::thread ([&] {
            {
                loadThread = (pid_t) ::syscall (SYS_gettid);
                const auto call = notices->hostCall();
                loadBegan = true;
                const auto change = notices->valuesChange();
                changing.set (loaded);
                notices->forgetProgramPick();
                notices->tellStateValues();
            }

            loadEnded = true;
        });

        // The load goes as far as it can: to its end, or until it waits
        // (for the read-back's copy to be in the controller).
        while (! loadEnded.load() && ! (loadBegan.load() && threadWaits (loadThread.load())))
            std::this_thread::yield();
    };

    EXPECT_TRUE (MessagePump::runUntil ([&] { return loadEnded.load(); }));
    load.join();
    MessagePump::flush();

    for (int i = 0; i < T::numParameters; ++i)
    {
        EXPECT_EQ (editController.values[FakeVst3Host::EditController::firstId + (Steinberg::Vst::ParamID) i], loaded)
            << "the controller holds the read-back's copy of parameter " << i;
    }

    notices->getVst3HostView().setComponentHandler (nullptr);
}

// A program a VST2 host picked: the host reads its values itself, so nothing
// is told, inside its call or after: edits would reach Ardour after its own
// program step as its user's, and a display refresh as a change of the
// plug-in's state; on either it marks its preset modified.
TEST_F (HostNoticesOnTheTestProduct, AVst2ProgramIsToldNothing)
{
    auto notices = makeNotices (juce::AudioProcessor::wrapperType_VST);
    changeGain (0.75f);

    std::thread hostThread ([&] {
        const auto call = notices->hostCall();
        notices->tellProgramValues (std::vector<float> ((size_t) T::numParameters, 0.5f));
        EXPECT_TRUE (host.entries().empty()) << "told inside the host's call: " << host.entries().front();
    });
    hostThread.join();

    EXPECT_FALSE (gainPending()) << "the host reads the program's values itself";
    juce::MessageManager::getInstance()->runDispatchLoopUntil (200);
    EXPECT_TRUE (host.entries().empty()) << "told after the host's call: " << host.entries().front();
}
