/*
 * Tests how a processor hands pending parameter changes (marked with the signalPath flag) to its
 * signal path, and the float bridge around its double-precision hook. The flusher's tick advances
 * a sample counter and pushes one parameter per 32 samples in turn, always sending the pending
 * focus parameter first. flushChanged sends everything at once, bounded while audio runs. Every
 * process entry also sends the bypass switch before the hook. TestProductProcessor records each
 * pushed index in pushed and offers the hooks onProcess and onParameterChanged. Tests clear
 * pushed, mark flags, drive tick, processBlock or flushChanged, and compare what was recorded.
 */
#include <gtest/gtest.h>

#include "tests/common/MessagePump.h"
#include "tests/core/processor/TestProductProcessor.h"

#include <atomic>
#include <cstring>
#include <functional>
#include <thread>

using T = TestProductProcessor;

namespace
{
// Marks every parameter as pending, the starting state for the round-robin and bound tests.
void markAll (T& processor)
{
    for (int i = 0; i < T::numParameters; ++i)
        processor.param (i).addChangeFlags (ParameterChangeBits::signalPath);
}
}

// The turn follows the sample counter: after tick(32) the counter reads 32, turn 32 / 32 = 1, so
// tick 0 pushes focus and then 1. Tick t pushes (t + 1) modulo the count, wrapping to 0. The turn
// that lands on focus pushes nothing, since focus already went out first.
TEST (ParameterFlush, RoundRobinPushesOneParameterPer32SamplesPriorityFirst)
{
    T processor;
    processor.prepare (44100.0, 32);
    processor.settle();
    markAll (processor);

    // Each tick pushes the pending priority parameter first, then the one
    // parameter whose turn it is.
    std::vector<std::vector<int>> perTick;
    for (int tick = 0; tick < T::numParameters; ++tick)
    {
        processor.pushed.clear();
        processor.getParameterFlusher().tick (32);
        perTick.push_back (processor.pushed);
    }

    EXPECT_EQ (perTick[0], (std::vector<int> { T::focus, 1 }));
    for (int tick = 1; tick < T::numParameters; ++tick)
    {
        const int expected = (tick + 1) % T::numParameters;
        if (expected == T::focus)
            EXPECT_TRUE (perTick[(size_t) tick].empty()) << tick;
        else
            EXPECT_EQ (perTick[(size_t) tick], std::vector<int> { expected }) << tick;
    }

    // One full round clears every flag.
    for (int i = 0; i < T::numParameters; ++i)
        EXPECT_FALSE (processor.param (i).hasChangeFlags (ParameterChangeBits::signalPath)) << i;

    // Smaller chunks advance the turn by samples, not by calls.
    processor.prepare (44100.0, 32);
    processor.settle();
    markAll (processor);
    // With 16-sample ticks the counter goes 16 then 32: turn 16 / 32 = 0 the first time and 1 the
    // second, so two calls cover one turn's span.
    processor.getParameterFlusher().tick (16);
    EXPECT_EQ (processor.pushed, (std::vector<int> { T::focus, 0 }));
    processor.pushed.clear();
    processor.getParameterFlusher().tick (16);
    EXPECT_EQ (processor.pushed, std::vector<int> { 1 });
}

// Each 32-sample block advances one turn, so mix must be pushed within one round of blocks; the
// cap of 100 only stops the loop should it never be pushed.
TEST (ParameterFlush, AudioBlocksDeliverAPendingChangeWithinOneRound)
{
    T processor;
    processor.prepare (44100.0, 32);
    processor.settle();
    processor.param (T::mix).addChangeFlags (ParameterChangeBits::signalPath);

    juce::AudioBuffer<float> buffer (2, 32);
    juce::MidiBuffer midi;
    int blocks = 0;
    while (processor.pushed.empty() && blocks < 100)
    {
        processor.processBlock (buffer, midi);
        ++blocks;
    }
    EXPECT_EQ (processor.pushed, std::vector<int> { T::mix });
    EXPECT_LE (blocks, T::numParameters);
}

// Every process entry reads the host's bypass switch for its block and hands
// the signal path the switch's change before the product's hook runs,
// whichever way it went: the signal path's copy of the switch never waits
// for the parameter's turn.
TEST (ParameterFlush, EveryProcessEntryHandsTheSignalPathTheBypassSwitchBeforeTheBlock)
{
    // bypassedCall marks the entries a host calls when it bypasses, where the block counts as
    // bypassed whatever the switch says.
    const struct
    {
        const char* entry;
        bool bypassedCall;
        std::function<void (T&)> process;
    } entries[] = {
        { "processBlock (double)", false, [] (T& p) { juce::AudioBuffer<double> b (2, 64); juce::MidiBuffer m; b.clear(); p.processBlock (b, m); } },
        { "processBlock (float)", false, [] (T& p) { juce::AudioBuffer<float> b (2, 64); juce::MidiBuffer m; b.clear(); p.processBlock (b, m); } },
        { "processBlockBypassed (double)", true, [] (T& p) { juce::AudioBuffer<double> b (2, 64); juce::MidiBuffer m; b.clear(); p.processBlockBypassed (b, m); } },
        { "processBlockBypassed (float)", true, [] (T& p) { juce::AudioBuffer<float> b (2, 64); juce::MidiBuffer m; b.clear(); p.processBlockBypassed (b, m); } },
    };

    for (const auto& e : entries)
    {
        T processor;
        processor.prepare (44100.0, 64);
        processor.settle();
        std::vector<int> pushedBeforeHook;
        // The hook copies pushed when it runs, so it shows only what was pushed before the hook.
        processor.onProcess = [&] (juce::AudioBuffer<double>&) { pushedBeforeHook = processor.pushed; };

        // On and off alternate, so every block follows a change of the switch in each direction.
        for (const bool on : { true, false, true, false })
        {
            SCOPED_TRACE (juce::String (e.entry) + (on ? ": on" : ": off"));
            processor.pushed.clear();
            // Gain is marked too: it must not go out before the hook, showing that only the bypass
            // switch skips its turn.
            processor.param (T::gain).addChangeFlags (ParameterChangeBits::signalPath);
            processor.getBypassParameter()->setValue (on ? 1.0f : 0.0f);

            e.process (processor);
            EXPECT_EQ (pushedBeforeHook, std::vector<int> { T::bypass });
            EXPECT_EQ (processor.lastBypassed, on || e.bypassedCall);
            EXPECT_FALSE (processor.param (T::bypass).hasChangeFlags (ParameterChangeBits::signalPath));
        }
    }
}

// 31250 ticks of 32000 samples bring the counter to 1,000,000,000. The next tick of 32 must leave
// it at 0, not 1,000,000,032. The turn taken from that counter is 0, a valid index, pushed after
// focus.
TEST (ParameterFlush, CounterWrapsAndTheTurnStaysValid)
{
    T processor;
    processor.prepare (44100.0, 32);
    processor.settle();

    for (int i = 0; i < 31250; ++i) // 31250 * 32000 = 1,000,000,000
        processor.getParameterFlusher().tick (32000);
    EXPECT_EQ (processor.getParameterFlusher().getCounter(), 1000000000);

    markAll (processor);
    processor.getParameterFlusher().tick (32);
    EXPECT_EQ (processor.getParameterFlusher().getCounter(), 0);
    ASSERT_EQ (processor.pushed.size(), 2u);
    EXPECT_EQ (processor.pushed[1], 0);
}

// While audio runs, a flush may push block / 32 non-priority parameters: 64 gives 2 and 128 gives
// 4, plus focus, which is not counted. A block of 16 gives 0, which means no bound. 512 allows 16,
// more than the 5 pending. The controller's change bits must read 0 even where the bound left
// parameters unpushed.
TEST (ParameterFlush, MessageThreadFlushIsBoundedWhileAudioRuns)
{
    struct Case
    {
        int blockSize;
        bool running;
        size_t expectedPushes;
    };

    // Six parameters pending, one of them a priority parameter that goes
    // first and outside the bound: block / 32 bounds the others while audio runs.
    const Case cases[] = {
        { 64, true, 1 + 2 },    // 64 / 32
        { 128, true, 1 + 4 },
        { 16, true, 6 },    // 16 / 32 = 0: no bound
        { 64, false, 6 },   // audio stopped: no bound
        { 512, true, 6 },   // 16 allowed, 6 pending
    };

    for (const auto& c : cases)
    {
        T processor;
        processor.prepare (44100.0, c.blockSize);
        // Releasing resources counts as audio stopped, which removes the bound.
        if (! c.running)
            processor.releaseResources();
        processor.settle();
        markAll (processor);

        {
            // The flush runs with the callback lock held, as the audio thread would hold it.
            const juce::ScopedLock lock (processor.getCallbackLock());
            processor.getParameterFlusher().flushChanged();
        }

        EXPECT_EQ (processor.pushed.size(), c.expectedPushes) << "block " << c.blockSize;
        EXPECT_EQ (processor.pushed.front(), (int) T::focus) << "priority first";
        EXPECT_EQ (processor.getParamController().getChangeBits(), 0u);
    }
}

TEST (ParameterFlush, AChangeMadeByAPushIsPushedInTheSameFlush)
{
    T processor;
    processor.releaseResources();
    processor.settle();
    // Pushing mode marks gain from inside the push; the same flush must pick gain up after mode.
    processor.onParameterChanged = [&processor] (int index)
    {
        if (index == T::mode)
            processor.param (T::gain).addChangeFlags (ParameterChangeBits::signalPath);
    };
    processor.param (T::mode).addChangeFlags (ParameterChangeBits::signalPath);

    const juce::ScopedLock lock (processor.getCallbackLock());
    processor.getParameterFlusher().flushChanged();
    EXPECT_EQ (processor.pushed, (std::vector<int> { T::mode, T::gain }));
}

TEST (ParameterFlush, EditorEditsReachTheSignalPathAndTheHost)
{
    T processor;
    processor.prepare (44100.0, 512);
    processor.settle();

    struct Recorder : juce::AudioProcessorListener
    {
        void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override { changes.push_back ({ index, value }); }
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
        // Begin and end are stored as index + 100 and index + 200, so one vector records both
        // kinds in order.
        void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override { gestures.push_back (index + 100); }
        void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override { gestures.push_back (index + 200); }
        std::vector<std::pair<int, float>> changes;
        std::vector<int> gestures;
    } host;
    processor.addListener (&host);

    processor.beginParameterGesture (T::mix);
    processor.setParameterFromEditor (T::mix, 0.4f);
    processor.endParameterGesture (T::mix);

    EXPECT_EQ (processor.pushed, std::vector<int> { T::mix });
    ASSERT_EQ (host.changes.size(), 1u);
    EXPECT_EQ (host.changes[0].first, (int) T::mix);
    EXPECT_FLOAT_EQ (host.changes[0].second, 0.4f);
    EXPECT_EQ (host.gestures, (std::vector<int> { 100 + T::mix, 200 + T::mix }));
    // Reporting the value to the host clears its host flag, and the edit adds an undo step.
    EXPECT_FALSE (processor.param (T::mix).hasChangeFlags (ParameterChangeBits::host));
    EXPECT_TRUE (processor.getParamController().lockUndoHistory()->canUndo());

    // While the audio thread holds the lock the edit stays pending for it.
    processor.pushed.clear();
    std::atomic<bool> locked { false }, release { false };
    // This thread holds the callback lock, standing in for an audio callback in progress.
    std::thread audio ([&]
    {
        const juce::ScopedLock lock (processor.getCallbackLock());
        locked = true;
        while (! release)
            std::this_thread::yield();
    });
    while (! locked)
        std::this_thread::yield();

    // The editor's edit must not wait for the lock: it leaves the signalPath flag set for the
    // audio thread to push later.
    processor.setParameterFromEditor (T::gain, 0.9f);
    EXPECT_TRUE (processor.pushed.empty());
    EXPECT_TRUE (processor.param (T::gain).hasChangeFlags (ParameterChangeBits::signalPath));

    release = true;
    audio.join();
    processor.removeListener (&host);
}

TEST (ParameterFlush, NotifyingTheHostSendsOnlyPendingValues)
{
    T processor;
    processor.settle();
    // allValueBits marks gain as pending for the host as well as the signal path.
    processor.param (T::gain).setValueNormalised (0.8f, false, ParameterChangeBits::allValueBits);

    struct Recorder : juce::AudioProcessorListener
    {
        void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override { changes.push_back ({ index, value }); }
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
        std::vector<std::pair<int, float>> changes;
    } host;
    processor.addListener (&host);
    processor.notifyHostOfChangedParameters();
    processor.notifyHostOfChangedParameters();
    processor.removeListener (&host);

    // Only one change arrives from two notify calls, so the first one clears gain's pending host
    // flag.
    ASSERT_EQ (host.changes.size(), 1u);
    EXPECT_EQ (host.changes[0].first, (int) T::gain);
    EXPECT_FLOAT_EQ (host.changes[0].second, 0.8f);
}

TEST (ParameterFlush, LatencyChangeFromAUserEditIsReportedOnce)
{
    T processor;
    processor.settle();
    // Clearing the change bits first means no user edit is pending when the first latency is set.
    processor.getParamController().clearChangeBits();

    processor.setLatency (100);
    EXPECT_TRUE (MessagePump::runUntil ([&] { return processor.getLatencySamples() == 100; }));
    // A latency set with no user edit pending is not reported through getLatencyChanged.
    EXPECT_FALSE (processor.getLatencyChanged (false));

    processor.getParamController().setParameterWithUndo (T::gain, 0.7f);
    processor.setLatency (200);
    // After an undoable edit, a new latency is reported once: the second call returning false
    // shows that passing true consumes the report.
    EXPECT_TRUE (processor.getLatencyChanged (true));
    EXPECT_FALSE (processor.getLatencyChanged (true));

    processor.setLatency (200); // unchanged: nothing happens
    EXPECT_FALSE (processor.getLatencyChanged (false));
}

TEST (FloatBridge, FloatBlocksComeBackBitExact)
{
    T processor;
    processor.prepare (48000.0, 512);
    // Values span 1e-4 to 1e4 via 10^(i % 9 - 4), plus the smallest denormal and negative zero.
    // Every float is exactly representable as a double, so the round trip through the double
    // buffer must return the same bits.
    processor.tickInChunks = false;

    juce::AudioBuffer<float> buffer (2, 512);
    juce::Random random (7);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 512; ++i)
            buffer.setSample (c, i, (random.nextFloat() * 2.0f - 1.0f) * std::pow (10.0f, (float) (i % 9) - 4.0f));
    buffer.setSample (0, 0, std::numeric_limits<float>::denorm_min());
    buffer.setSample (1, 1, -0.0f);

    juce::AudioBuffer<float> original (buffer);
    juce::MidiBuffer midi;
    processor.processBlock (buffer, midi);

    EXPECT_EQ (std::memcmp (buffer.getReadPointer (0), original.getReadPointer (0), 512 * sizeof (float)), 0);
    EXPECT_EQ (std::memcmp (buffer.getReadPointer (1), original.getReadPointer (1), 512 * sizeof (float)), 0);
}

// 600 samples prepared for 256 reach the hook as 256, 256 and 88: three calls, none larger than
// 256. Halving is exact, so the output can be compared with ==.
TEST (FloatBridge, TheHookSeesDoublesAndBlocksLongerThanPreparedAreSliced)
{
    T processor;
    processor.prepare (48000.0, 256);
    processor.tickInChunks = false;
    processor.onProcess = [] (juce::AudioBuffer<double>& buffer)
    {
        for (int c = 0; c < buffer.getNumChannels(); ++c)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                buffer.setSample (c, i, buffer.getSample (c, i) * 0.5);
    };

    juce::AudioBuffer<float> buffer (2, 600);
    for (int i = 0; i < 600; ++i)
    {
        buffer.setSample (0, i, (float) i);
        buffer.setSample (1, i, (float) -i);
    }

    juce::MidiBuffer midi;
    processor.processBlock (buffer, midi);

    EXPECT_EQ (processor.hookCalls, 3);
    EXPECT_EQ (processor.largestHookBlock, 256);
    for (int i = 0; i < 600; ++i)
    {
        ASSERT_EQ (buffer.getSample (0, i), (float) i * 0.5f);
        ASSERT_EQ (buffer.getSample (1, i), (float) -i * 0.5f);
    }
}

TEST (ParameterFlush, FlushToZeroHoldsOnlyDuringTheFlush)
{
    T processor;
    processor.settle();

    // The push records whether denormals were disabled at that moment; afterwards they must be
    // enabled again, for both flush paths.
    bool disabledDuringPush = false;
    processor.onParameterChanged = [&disabledDuringPush] (int)
    {
        disabledDuringPush = juce::FloatVectorOperations::areDenormalsDisabled();
    };

    ASSERT_FALSE (juce::FloatVectorOperations::areDenormalsDisabled());
    processor.param (T::gain).addChangeFlags (ParameterChangeBits::signalPath);
    processor.tryFlushAndUpdateHostDisplay();
    EXPECT_TRUE (disabledDuringPush);
    EXPECT_FALSE (juce::FloatVectorOperations::areDenormalsDisabled());

    disabledDuringPush = false;
    processor.param (T::mix).addChangeFlags (ParameterChangeBits::signalPath);
    processor.flushAllChangedParameters();
    EXPECT_TRUE (disabledDuringPush);
    EXPECT_FALSE (juce::FloatVectorOperations::areDenormalsDisabled());
}

// A latency the audio thread's push sets reaches JUCE's wrapper (and so the
// host) only later, from the message thread: nothing is told on the audio
// thread itself. (A host's own thread tells JUCE's wrapper at once, which
// posts its request to the host: HostNoticesTest.)
TEST (ParameterFlush, LatencySetOnTheAudioThreadReachesTheHostFromTheMessageThread)
{
    T processor;
    processor.settle();
    // Pushing gain sets a latency of 300, so the latency is set on the audio thread inside a push.
    processor.onParameterChanged = [&processor] (int index)
    {
        if (index == T::gain)
            processor.setLatency (300);
    };
    processor.param (T::gain).addChangeFlags (ParameterChangeBits::signalPath);

    // Every parameter's turn comes within the ticks of one round.
    std::thread audio ([&processor] {
        for (int turn = 0; turn < T::numParameters; ++turn)
            processor.getParameterFlusher().tick (32);
    });
    audio.join();
    // getLatencyInSamples already reads 300 here, while getLatencySamples stays 0 until the
    // message loop runs.
    ASSERT_EQ (processor.getLatencyInSamples(), 300) << "the audio thread's push did not set the latency";

    // Nothing was told to the host from the audio thread itself.
    EXPECT_EQ (processor.getLatencySamples(), 0);

    // The result is not checked here; the assertion below reports a timeout as a wrong value.
    MessagePump::runUntil ([&] { return processor.getLatencySamples() == 300; });

    EXPECT_EQ (processor.getLatencySamples(), 300);
}
