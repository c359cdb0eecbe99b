#include <gtest/gtest.h>

#include "core/processor/MessageThreadSteps.h"
#include "tests/common/MessagePump.h"
#include "tests/common/TestDataFolder.h"
#include "tests/common/WaitLimits.h"
#include "tests/core/processor/TestProductProcessor.h"

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

// The test's main thread is the message thread; the other threads stand in
// for a host's threads (its UI thread, when the plug-in keeps a message
// thread of its own, and its audio thread).
namespace
{
bool onMessageThread() { return juce::MessageManager::getInstance()->isThisTheMessageThread(); }

// Blocks the thread that calls wait() until released, or the suite's hang bound.
struct Gate
{
    void wait()
    {
        entered.signal();
        released.wait (WaitLimits::hangMs());
    }

    juce::WaitableEvent entered { true }, released { true };
};

// Tears an owner down on a host thread of its own once a step is held at the
// gate, while a third thread opens the gate 100 ms later: a teardown that
// does not wait for the running step returns before the step has finished.
class TeardownWhileHeld
{
public:
    TeardownWhileHeld (Gate& gate, std::function<void()> teardown, const std::atomic<bool>& stepFinished)
        : thread ([this, &gate, teardown = std::move (teardown), &stepFinished] {
              gate.entered.wait (WaitLimits::hangMs());
              std::thread releaser ([&gate] {
                  juce::Thread::sleep (100);
                  gate.released.signal();
              });
              teardown();
              stepFinishedFirst = stepFinished.load();
              releaser.join();
              done = true;
          })
    {
    }

    ~TeardownWhileHeld()
    {
        if (thread.joinable())
            thread.join();
    }

    // Runs the message loop until the teardown has returned; whether it did.
    bool finish()
    {
        const bool returned = MessagePump::runUntil ([this] { return done.load(); });
        thread.join();
        return returned;
    }

    // Whether the step had finished when the teardown returned.
    std::atomic<bool> stepFinishedFirst { false };

private:
    std::atomic<bool> done { false };
    std::thread thread; // last: it uses the members above
};
} // namespace

TEST (MessageThreadSteps, StepHandedOverRunsOnTheMessageThreadBeforeTheCallerGoesOn)
{
    MessageThreadSteps steps ([] {});
    std::atomic<bool> ranOnMessageThread { false }, callerDone { false }, ranBeforeReturn { false };
    bool told = false;

    std::thread host ([&] {
        told = steps.runNow ([&] { ranOnMessageThread = onMessageThread(); }, WaitLimits::hangMs());
        ranBeforeReturn = ranOnMessageThread.load();
        callerDone = true;
    });

    EXPECT_TRUE (MessagePump::runUntil ([&] { return callerDone.load(); }));
    host.join();
    EXPECT_TRUE (told);
    EXPECT_TRUE (ranBeforeReturn);

    // On the message thread itself the step runs in place.
    bool ranInPlace = false;
    EXPECT_TRUE (steps.runNow ([&] { ranInPlace = onMessageThread(); }, 0));
    EXPECT_TRUE (ranInPlace);
}

TEST (MessageThreadSteps, StepTheMessageThreadDoesNotReachInTimeIsWithdrawnForGood)
{
    MessageThreadSteps steps ([] {});
    std::atomic<int> runs { 0 };
    bool told = true;

    // The message thread is busy (here: not running its loop) for longer than the bound.
    std::thread host ([&] { told = steps.runNow ([&] { ++runs; }, 50); });
    host.join();
    MessagePump::flush();

    EXPECT_FALSE (told);
    EXPECT_EQ (runs.load(), 0) << "a withdrawn step arrived late";
}

TEST (MessageThreadSteps, DeferredRequestsFromAnyThreadCoalesceIntoOneRun)
{
    std::atomic<int> runs { 0 };
    MessageThreadSteps steps ([&] {
        EXPECT_TRUE (onMessageThread());
        ++runs;
    });

    std::thread audio ([&] {
        for (int i = 0; i < 3; ++i)
            steps.requestDeferred();
    });
    audio.join();
    EXPECT_TRUE (MessagePump::runUntil ([&] { return runs.load() > 0; }));
    MessagePump::run (3 * MessageThreadSteps::watchIntervalMs);
    EXPECT_EQ (runs.load(), 1);

    steps.requestDeferred();
    EXPECT_TRUE (MessagePump::runUntil ([&] { return runs.load() > 1; }));
    MessagePump::run (3 * MessageThreadSteps::watchIntervalMs);
    EXPECT_EQ (runs.load(), 2);
}

TEST (MessageThreadSteps, DetachWaitsForTheRunningStepAndStopsQueuedOnes)
{
    Gate gate;
    std::atomic<bool> stepFinished { false };
    std::atomic<int> runs { 0 };

    auto steps = std::make_unique<MessageThreadSteps> ([&] {
        ++runs;

        if (runs == 1)
            gate.wait();

        stepFinished = true;
    });

    steps->requestDeferred();

    // The owner goes away on another thread while the step is running.
    TeardownWhileHeld owner (gate, [&] { steps->detach(); }, stepFinished);
    EXPECT_TRUE (owner.finish());
    EXPECT_TRUE (owner.stepFinishedFirst) << "detach returned while a step was still running";

    // Requested after detach: never runs.
    steps->requestDeferred();
    steps.reset();
    MessagePump::run (3 * MessageThreadSteps::watchIntervalMs);
    EXPECT_EQ (runs.load(), 1);

    // Nothing runs after detach, handed over or in place.
    MessageThreadSteps detachedSteps ([] {});
    detachedSteps.detach();
    EXPECT_FALSE (detachedSteps.runNow ([&] { ++runs; }, 0));
    EXPECT_EQ (runs.load(), 1);
}

// A change made with no step running (the edit controller leaving in the
// host's terminate()) waits for a step running on the message thread, and the
// steps after it run on and find the change.
TEST (MessageThreadSteps, AChangeWithNoStepRunningWaitsForTheRunningStepAndStepsRunOnAfterIt)
{
    Gate gate;
    std::atomic<bool> stepFinished { false }, changed { false }, laterStepSawTheChange { false };
    std::atomic<int> runs { 0 };

    MessageThreadSteps steps ([&] {
        if (++runs == 1)
        {
            gate.wait();
            stepFinished = true;
        }
        else
        {
            laterStepSawTheChange = changed.load();
        }
    });

    steps.requestDeferred();

    TeardownWhileHeld host (gate, [&] { steps.withNoStepRunning ([&] { changed = true; }); }, stepFinished);
    EXPECT_TRUE (host.finish());
    EXPECT_TRUE (host.stepFinishedFirst) << "the change was made while a step was running";

    steps.postDeferred();
    EXPECT_TRUE (MessagePump::runUntil ([&] { return runs.load() == 2; })) << "no step ran after the change";
    EXPECT_TRUE (laterStepSawTheChange.load());
}

//==============================================================================
namespace
{
// Stands in for the host: records what the processor asks it to refresh.
struct HostDisplay : juce::AudioProcessorListener
{
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}

    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override
    {
        ++changes;
        latencyOnly = latencyOnly && details.latencyChanged && ! details.parameterInfoChanged
                   && ! details.programChanged && ! details.nonParameterStateChanged;

        if (onChange)
            onChange();
    }

    std::atomic<int> changes { 0 };
    std::atomic<bool> latencyOnly { true };
    std::function<void()> onChange;
};

class ProcessorMessageThread : public ::testing::Test
{
protected:
    void SetUp() override { TestDataFolder::makeFresh(); }
};
} // namespace

// A latency change on the audio thread reaches the host later, from the
// message thread, as a latency change alone: a general refresh would make a
// VST3 host read every parameter back from the wrapper's copies, which may
// be older than what the host has just set.
TEST_F (ProcessorMessageThread, LatencyFromTheAudioThreadReachesTheHostAsLatencyAlone)
{
    TestProductProcessor processor;
    HostDisplay host;
    processor.addListener (&host);

    std::thread audio ([&] { processor.setLatency (6615); });
    audio.join();

    EXPECT_TRUE (MessagePump::runUntil ([&] { return processor.getLatencySamples() == 6615; }));
    EXPECT_EQ (host.changes.load(), 1);
    EXPECT_TRUE (host.latencyOnly.load());

    // On the message thread the caller holds the callback lock, as every
    // push into the signal path does: a host that holds its own lock through
    // process() waits for that lock, so the host is told only after it, in a
    // step, the same way.
    {
        const juce::ScopedLock heldCallbackLock (processor.getCallbackLock());
        processor.setLatency (0);
        EXPECT_EQ (host.changes.load(), 1) << "the host was asked while the callback lock was held";
    }

    EXPECT_TRUE (MessagePump::runUntil ([&] { return processor.getLatencySamples() == 0 && host.changes.load() == 2; }));
    EXPECT_EQ (host.changes.load(), 2);
    EXPECT_TRUE (host.latencyOnly.load());
    processor.removeListener (&host);
}

// A host may destroy the plug-in on a thread that is not the plug-in's
// message thread while a latency notice is on its way to the host there.
// The destruction has to wait for it; afterwards nothing of the processor
// runs any more.
TEST_F (ProcessorMessageThread, DestructionWaitsForALatencyNoticeInFlight)
{
    auto processor = std::make_unique<TestProductProcessor>();
    HostDisplay host;
    Gate gate;
    std::atomic<bool> noticeFinished { false };

    host.onChange = [&] {
        gate.wait();
        noticeFinished = true;
    };
    processor->addListener (&host);

    std::thread audio ([&] { processor->setLatency (6615); });
    audio.join();

    TeardownWhileHeld hostThread (gate, [&] { processor.reset(); }, noticeFinished);
    EXPECT_TRUE (hostThread.finish());
    EXPECT_TRUE (hostThread.stepFinishedFirst) << "the processor was destroyed under a running notice";
}
