#include <gtest/gtest.h>

#include "core/controller/ParamController.h"
#include "core/processor/ParameterFlusher.h"
#include "tests/common/TestDataFolder.h"
#include "tests/core/processor/TestProductProcessor.h"

#include <atomic>
#include <functional>
#include <thread>

namespace
{
using T = TestProductProcessor;

// Records the pushes; says whether audio runs and how large its blocks are.
struct RecordingSignalPath : ParameterFlusher::SignalPath
{
    void push (int index) override
    {
        pushed.push_back (index);

        if (onPush)
            onPush (index);
    }

    bool isAudioRunning() const override { return audioRunning; }
    int getBlockSize() const override { return blockSize; }

    std::vector<int> pushed;
    std::function<void (int)> onPush;
    bool audioRunning = false;
    int blockSize = 512;
};

// The flusher on the test product's six parameters (T::focus is the priority one).
class ParameterFlusherOnTheTestProduct : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (int i = 0; i < T::numParameters; ++i)
            parameter (i).testAndClearChangeFlags (ParameterChangeBits::allValueBits);
    }

    Parameter& parameter (int index) { return controller.getParameters()[index]; }

    void markAll()
    {
        for (int i = 0; i < T::numParameters; ++i)
            parameter (i).addChangeFlags (ParameterChangeBits::signalPath);
    }

    bool anyPending()
    {
        for (int i = 0; i < T::numParameters; ++i)
            if (parameter (i).hasChangeFlags (ParameterChangeBits::signalPath))
                return true;
        return false;
    }

    const std::string dataFolder = TestDataFolder::makeFresh(); // before the controller reads it
    ParamController controller { T::createParamManager(), "KVL Brackwater.conf" };
    juce::CriticalSection callbackLock;
    RecordingSignalPath signalPath;
    ParameterFlusher flusher { controller, callbackLock, signalPath };
};
} // namespace

// While a remote link carries the signal path the message thread pushes
// nothing; the audio thread's ticks still do.
TEST_F (ParameterFlusherOnTheTestProduct, ARemoteSignalPathStopsTheMessageThreadFlushesOnly)
{
    flusher.setRemote (true);
    markAll();

    flusher.tryFlush();
    flusher.flushAll();
    {
        const juce::ScopedLock held (callbackLock);
        flusher.flushChanged();
    }
    EXPECT_TRUE (signalPath.pushed.empty());
    EXPECT_TRUE (anyPending());

    flusher.tick (32);
    EXPECT_EQ (signalPath.pushed, (std::vector<int> { T::focus, 1 }));

    flusher.setRemote (false);
    flusher.flushAll();
    EXPECT_FALSE (anyPending());
}

// A try-flush while the audio thread holds the callback lock returns at once
// and leaves every change pending for later.
TEST_F (ParameterFlusherOnTheTestProduct, TryFlushNeverWaitsForTheCallbackLock)
{
    markAll();
    std::atomic<bool> locked { false }, release { false };
    std::thread audio ([&] {
        const juce::ScopedLock held (callbackLock);
        locked = true;
        while (! release)
            std::this_thread::yield();
    });
    while (! locked)
        std::this_thread::yield();

    flusher.tryFlush();
    EXPECT_TRUE (signalPath.pushed.empty());
    EXPECT_TRUE (anyPending());

    release = true;
    audio.join();

    flusher.tryFlush();
    EXPECT_EQ (signalPath.pushed.size(), (size_t) T::numParameters);
    EXPECT_FALSE (anyPending());
}

// What a push sets in motion can tell whether it runs in the audio thread's
// tick (where asking JUCE which thread this is would take a lock).
TEST_F (ParameterFlusherOnTheTestProduct, PushesKnowWhetherTheyRunInATick)
{
    std::vector<bool> inTick;
    signalPath.onPush = [&] (int) { inTick.push_back (flusher.isPushingOnAudioThread()); };

    parameter (T::gain).addChangeFlags (ParameterChangeBits::signalPath);
    flusher.tick (16);
    parameter (T::gain).addChangeFlags (ParameterChangeBits::signalPath);
    flusher.flushAll();

    EXPECT_EQ (inTick, (std::vector<bool> { true, false }));
    EXPECT_FALSE (flusher.isPushingOnAudioThread());
}

// A block's start pushes the bypass parameter, when it is pending, and
// nothing else: the turn stays where it was, the other changes wait for it.
TEST_F (ParameterFlusherOnTheTestProduct, AStartingBlockPushesThePendingBypassParameterOnly)
{
    std::vector<bool> onAudioThread;
    signalPath.onPush = [&] (int) { onAudioThread.push_back (flusher.isPushingOnAudioThread()); };
    flusher.tick (32 * 3);
    markAll();

    flusher.startBlock();
    EXPECT_EQ (signalPath.pushed, std::vector<int> { T::bypass });
    EXPECT_EQ (onAudioThread, std::vector<bool> { true });
    EXPECT_FALSE (flusher.isPushingOnAudioThread());
    EXPECT_EQ (flusher.getCounter(), 32 * 3);

    for (int i = 0; i < T::numParameters; ++i)
        EXPECT_EQ (parameter (i).hasChangeFlags (ParameterChangeBits::signalPath), i != T::bypass) << i;

    flusher.startBlock();
    EXPECT_EQ (signalPath.pushed.size(), 1u) << "nothing pending, nothing pushed";
}

// A restart of processing starts the turn again at the first parameter.
TEST_F (ParameterFlusherOnTheTestProduct, RestartingTheTurnStartsAtTheFirstParameter)
{
    flusher.tick (32 * 3);
    ASSERT_EQ (flusher.getCounter(), 96);

    flusher.restartTurn();
    markAll();
    flusher.tick (16);
    EXPECT_EQ (signalPath.pushed, (std::vector<int> { T::focus, 0 }));
}

// flushAll pushes every pending parameter whatever the bound, and clears the
// controller's record of what kind of change came before.
TEST_F (ParameterFlusherOnTheTestProduct, FlushAllIgnoresTheBoundAndClearsTheControllersChangeBits)
{
    signalPath.audioRunning = true;
    signalPath.blockSize = 32; // one push per flush while audio runs
    controller.setParameterWithUndo (T::gain, 0.7f);
    markAll();
    ASSERT_NE (controller.getChangeBits(), 0u);

    flusher.flushAll();
    EXPECT_EQ (signalPath.pushed.size(), (size_t) T::numParameters);
    EXPECT_EQ (signalPath.pushed.front(), (int) T::focus);
    EXPECT_EQ (controller.getChangeBits(), 0u);
}
