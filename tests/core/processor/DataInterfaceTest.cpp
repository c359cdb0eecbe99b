/*
 * Tests DataInterface, which tracks one request and ready bit per id, and answers requests from
 * the local product or over a link. ScriptedDataInterface returns scripted values, records each
 * getData call with its thread, and lets a test replace the timed waits the editor makes on the
 * audio thread. FakeAudioThread holds the shared callback lock and runs posted jobs in order on
 * its own thread. FakeLink records sends, refuses a set number of them and queues incoming
 * messages. Each test raises ids with requestData, gets them answered with serviceRequests,
 * pollReplies or handleMessage, then checks isReady, getSlot and the recorded calls.
 */
#include "core/processor/DataInterface.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <thread>

namespace juce
{
// Lets failures show the values that differ.
inline void PrintTo (const var& value, std::ostream* os)
{
    *os << (value.isVoid() ? String ("void") : JSON::toString (value, true));
}
} // namespace juce

namespace
{
// Builds an array var holding the items in order; an empty list gives an empty array.
juce::var makeArray (std::initializer_list<juce::var> items)
{
    juce::Array<juce::var> array;
    for (const auto& item : items)
        array.add (item);
    return juce::var (array);
}

// A product stand-in: answers each id with a scripted value, records who
// asked on which thread, and lets a test decide how the editor's waits for the
// audio thread turn out.
class ScriptedDataInterface : public DataInterface
{
public:
    using DataInterface::AnswerEvent;
    using DataInterface::DataInterface;

    // One recorded getData call; the thread id shows whether the editor or the audio thread
    // answered.
    struct Call
    {
        int id;
        std::thread::id thread;
    };

    // Records the call before running the hook, so a call still counts while the hook blocks the
    // caller. Only valid ids index the answers; any other id gets a text value.
    void getData (int id, juce::var& out) override
    {
        {
            const std::lock_guard<std::mutex> guard (callsLock);
            getDataCalls.push_back ({ id, std::this_thread::get_id() });
        }

        if (insideGetData)
            insideGetData (id);

        out = DataId::isValid (id) ? answers[(size_t) id] : juce::var ("out of range");
    }

    // Records without the lock; the hook runs after the record, so it sees the call while setData
    // is still in progress.
    void setData (int id, const juce::var& value) override
    {
        setDataCalls.push_back ({ id, value });
        if (insideSetData)
            insideSetData();
    }

    // Returns a copy under the lock, because the audio thread may append calls while the test
    // reads them.
    std::vector<Call> getCalls() const
    {
        const std::lock_guard<std::mutex> guard (callsLock);
        return getDataCalls;
    }

    // Gives a waiter the base class wait, with a time-out the test chooses.
    bool realWait (AnswerEvent event, int timeoutMs) { return DataInterface::waitForAnswerEvent (event, timeoutMs); }

    // Indexed by id; an id never set answers void.
    std::array<juce::var, DataId::count> answers;
    std::function<void (int)> insideGetData;
    std::function<void()> insideSetData;
    std::function<bool (AnswerEvent, int)> waiter; // replaces the editor's wait when set
    std::vector<std::pair<int, juce::var>> setDataCalls;

protected:
    // With no waiter set, this behaves exactly like the base class.
    bool waitForAnswerEvent (AnswerEvent event, int timeoutMs) override
    {
        return waiter ? waiter (event, timeoutMs) : DataInterface::waitForAnswerEvent (event, timeoutMs);
    }

private:
    // Mutable so that the const getCalls can lock it.
    mutable std::mutex callsLock;
    std::vector<Call> getDataCalls;
};

// Stands in for the host's audio thread: like the plug-in wrapper around
// processing, it holds the callback lock, and runs the jobs posted to it in
// order while it does.
class FakeAudioThread
{
public:
    // The thread member is declared last, so the queue, the flags and the lock reference all exist
    // before run starts. Waiting until idle makes sure the callback lock is already held when the
    // constructor returns.
    explicit FakeAudioThread (const juce::CriticalSection& callbackLock)
        : lock (callbackLock), thread ([this] { run(); })
    {
        beginCallback();
        waitUntilIdle();
    }

    // The lock is released by the thread that took it, and only if it still holds it. Setting quit
    // inside the last job makes run stop once that job is done.
    ~FakeAudioThread()
    {
        post ([this] {
            if (inCallback)
                lock.exit();
            inCallback = false;
            quit = true;
        });
        thread.join();
    }

    // Uses notify_all because both run and waitUntilIdle wait on the same condition.
    void post (std::function<void()> job)
    {
        const std::lock_guard<std::mutex> guard (queueLock);
        jobs.push_back (std::move (job));
        queueChanged.notify_all();
    }

    // Waits for the whole queue to drain, not just this job.
    void runAndWait (std::function<void()> job)
    {
        post (std::move (job));
        waitUntilIdle();
    }

    // Idle means the queue is empty and no job is running. busy is set before the queue lock is
    // released, so a job that has been taken but not yet finished still counts as work.
    void waitUntilIdle()
    {
        std::unique_lock<std::mutex> guard (queueLock);
        queueChanged.wait (guard, [this] { return jobs.empty() && ! busy; });
    }

    // The audio callback starts (takes the lock) or ends (lets go of it).
    void beginCallback()
    {
        post ([this] {
            lock.enter();
            inCallback = true;
        });
    }

    // Posted, not waited for: the lock is released only when the audio thread reaches this job,
    // after any jobs posted before it.
    void endCallback()
    {
        post ([this] {
            lock.exit();
            inCallback = false;
        });
    }

    std::thread::id getId() const { return thread.get_id(); }

private:
    // The queue lock is dropped while a job runs, so the test thread can post and wait in the
    // meantime. quit is checked only between jobs.
    void run()
    {
        std::unique_lock<std::mutex> guard (queueLock);

        while (! quit)
        {
            queueChanged.wait (guard, [this] { return ! jobs.empty(); });
            auto job = std::move (jobs.front());
            jobs.pop_front();
            busy = true;
            guard.unlock();
            job();
            guard.lock();
            busy = false;
            // Wakes waitUntilIdle once busy is cleared.
            queueChanged.notify_all();
        }
    }

    // The lock is owned by the fixture, which outlives this object.
    const juce::CriticalSection& lock;
    std::mutex queueLock;
    std::condition_variable queueChanged;
    std::deque<std::function<void()>> jobs;
    // inCallback tells the destructor whether this thread still holds the lock.
    bool busy = false, quit = false, inCallback = false;
    std::thread thread;
};

// A link that records what it is given, refuses a number of sends and hands
// out queued incoming messages.
class FakeLink : public RemoteDspLink
{
public:
    // A refused attempt is still counted. Positive refusals run down to zero; a negative value
    // never changes, so every send is refused.
    bool send (int type, const juce::var& payload) override
    {
        ++sendAttempts;
        if (refusals != 0)
        {
            if (refusals > 0)
                --refusals;
            return false;
        }
        sent.push_back ({ type, payload });
        return true;
    }

    // Counts every call, including calls that find nothing; messages come out in the order they
    // were queued.
    bool receive (int& type, juce::var& payload) override
    {
        ++receiveCalls;
        if (incoming.empty())
            return false;
        type = incoming.front().first;
        payload = incoming.front().second;
        incoming.pop_front();
        return true;
    }

    int refusals = 0; // sends to refuse; negative refuses all
    int sendAttempts = 0;
    int receiveCalls = 0;
    std::vector<std::pair<int, juce::var>> sent;
    std::deque<std::pair<int, juce::var>> incoming;
};

// The check runs on a fresh thread because JUCE's CriticalSection is re-entrant: tryEnter from the
// thread that holds it would succeed. If the probe gets the lock, it releases it at once.
bool isHeldByAnotherThread (const juce::CriticalSection& lock)
{
    return std::async (std::launch::async, [&lock] {
               if (! lock.tryEnter())
                   return true;
               lock.exit();
               return false;
           })
        .get();
}

// callbackLock is declared before data, so it exists when data is built from it.
class DataInterfaceTest : public ::testing::Test
{
protected:
    juce::CriticalSection callbackLock;
    ScriptedDataInterface data { callbackLock };
};
} // namespace

//==============================================================================
TEST_F (DataInterfaceTest, StartsEmptyWithTheLinkDefaults)
{
    // Every id starts void and not ready.
    for (int id = 0; id < DataId::count; ++id)
    {
        EXPECT_TRUE (data.getSlot (id).isVoid()) << id;
        EXPECT_FALSE (data.isReady (id)) << id;
    }

    EXPECT_FALSE (data.hasPendingRequests());
    EXPECT_EQ (data.getLinkProperty(), 8192);
    EXPECT_EQ (data.getNumDescriptors(), 0);
    EXPECT_EQ (data.getDescriptorValue (0), 0.0);
    EXPECT_EQ (data.getRemoteLatency(), -1);
    EXPECT_EQ (data.getRemoteStatus(), 0);

    // Value texts ignore the index and use JUCE's number formatting.
    EXPECT_EQ (data.valueToText (5, 0.25f), juce::String (0.25f));
    // Preset to -1 so the test can see that the parse overwrote it.
    float value = -1.0f;
    // The leading number is parsed and the text after it is ignored; text with no number still
    // succeeds and gives 0.
    EXPECT_TRUE (data.textToValue (9, "12.5 dB", value));
    EXPECT_FLOAT_EQ (value, 12.5f);
    EXPECT_TRUE (data.textToValue (0, "none", value));
    EXPECT_EQ (value, 0.0f);
}

TEST_F (DataInterfaceTest, KeepsOnlyDescriptorsOfKindZero)
{
    // The second field of each descriptor is its kind. Dropping the kind-1 "meter" shifts "freq"
    // to index 1, and any index outside 0..1 gives an empty name.
    ScriptedDataInterface withDescriptors (callbackLock, { { "gain", 0, 0 }, { "meter", 1, 1 }, { "freq", 0, 2 } });

    ASSERT_EQ (withDescriptors.getNumDescriptors(), 2);
    EXPECT_EQ (withDescriptors.getDescriptorName (0), "gain");
    EXPECT_EQ (withDescriptors.getDescriptorName (1), "freq");
    EXPECT_EQ (withDescriptors.getDescriptorName (2), "");
    EXPECT_EQ (withDescriptors.getDescriptorName (-1), "");
}

TEST_F (DataInterfaceTest, RequestsAreRaisedOncePerIdAndOnlyForKnownIds)
{
    // The result is 0 for a new request and 1 when the id is already pending.
    EXPECT_EQ (data.requestData (DataId::spectrum), 0);
    EXPECT_EQ (data.requestData (DataId::spectrum), 1) << "a second request before the answer keeps the first";
    EXPECT_TRUE (data.hasPendingRequests());

    // These ids lie outside DataId's range; each is ignored and gives 0.
    for (const int id : { -1, 7, 1000, std::numeric_limits<int>::min() })
        EXPECT_EQ (data.requestData (id), 0) << id;

    data.answers[DataId::spectrum] = makeArray ({ 1.0, 2.0 });
    data.serviceRequests();
    // The second pass finds nothing pending, so getData runs only once.
    data.serviceRequests();

    ASSERT_EQ (data.getCalls().size(), 1u) << "each request is answered once";
    EXPECT_EQ (data.getCalls()[0].id, DataId::spectrum);
    EXPECT_FALSE (data.hasPendingRequests());
    EXPECT_TRUE (data.isReady (DataId::spectrum));
    EXPECT_FALSE (data.isReady (7));
    // An id out of range reads back as void and never becomes ready.
    EXPECT_TRUE (data.getSlot (7).isVoid());
}

TEST_F (DataInterfaceTest, VoidAnswersLeaveTheIdNotReadyWithItsOldValue)
{
    data.answers[DataId::bypassed] = true;
    data.answers[DataId::correlation] = makeArray ({ 0.5, -0.25 });
    data.requestData (DataId::bypassed);
    data.requestData (DataId::correlation);
    data.serviceRequests();
    ASSERT_TRUE (data.isReady (DataId::correlation));

    // Next frame: the editor clears the ready bits, the product has nothing
    // new for the correlation.
    data.sendPendingRequests();
    EXPECT_FALSE (data.isReady (DataId::bypassed));
    data.answers[DataId::bypassed] = false;
    data.answers[DataId::correlation] = juce::var();
    data.requestData (DataId::bypassed);
    data.requestData (DataId::correlation);
    data.serviceRequests();

    EXPECT_TRUE (data.isReady (DataId::bypassed));
    // bypassed takes its new value false; correlation keeps the array from the first frame.
    EXPECT_FALSE ((bool) data.getSlot (DataId::bypassed));
    EXPECT_FALSE (data.isReady (DataId::correlation));
    EXPECT_EQ (data.getSlot (DataId::correlation), makeArray ({ 0.5, -0.25 }));
    EXPECT_FALSE (data.hasPendingRequests()) << "a void answer still consumes the request";
}

TEST_F (DataInterfaceTest, TheBaseAnswersNothing)
{
    // The base getData is not overridden here, so answers stay void: the request is consumed, but
    // nothing becomes ready.
    DataInterface plain (callbackLock);
    plain.requestData (DataId::monoInput);
    EXPECT_TRUE (plain.pollReplies());
    EXPECT_FALSE (plain.isReady (DataId::monoInput));
    EXPECT_FALSE (plain.hasPendingRequests());
}

TEST_F (DataInterfaceTest, ReadsTheSpectrumSlotAsNumbers)
{
    // The vector starts non-empty to show that a failed read empties it.
    std::vector<double> values { 9.0 };
    EXPECT_FALSE (data.readDoubleArray (values));
    EXPECT_TRUE (values.empty());

    // Integers and doubles both come back as doubles.
    data.answers[DataId::spectrum] = makeArray ({ 1, 2.5, -3.0 });
    data.requestData (DataId::spectrum);
    data.serviceRequests();
    ASSERT_TRUE (data.readDoubleArray (values));
    EXPECT_EQ (values, (std::vector<double> { 1.0, 2.5, -3.0 }));
}

//==============================================================================
// The local handshake between the editor (this thread) and the audio thread.

TEST_F (DataInterfaceTest, WithNoEditorRequestsTheAudioSideNeverAsks)
{
    // With nothing requested, the audio side never calls getData, however many chunks pass.
    for (int chunk = 0; chunk < 10; ++chunk)
        data.answerWaitingEditor();

    EXPECT_TRUE (data.pollReplies());
    EXPECT_TRUE (data.getCalls().empty());
}

TEST_F (DataInterfaceTest, IdleHostIsAnsweredOnTheEditorThread)
{
    data.answers[DataId::dynamicGain] = 0.5;
    data.requestData (DataId::dynamicGain);

    // No FakeAudioThread exists, so the callback lock is free; reaching this waiter would mean
    // pollReplies waited when it did not need to.
    data.waiter = [] (auto, int) -> bool {
        ADD_FAILURE() << "nothing to wait for while no audio callback runs";
        return false;
    };

    EXPECT_TRUE (data.pollReplies());
    ASSERT_EQ (data.getCalls().size(), 1u);
    EXPECT_EQ (data.getCalls()[0].thread, std::this_thread::get_id());
    EXPECT_TRUE (data.isReady (DataId::dynamicGain));
    EXPECT_EQ ((double) data.getSlot (DataId::dynamicGain), 0.5);
}

TEST_F (DataInterfaceTest, RunningAudioAnswersAfterItsCurrentChunk)
{
    FakeAudioThread audio (callbackLock);
    data.answers[DataId::filterCurve] = makeArray ({ 120.0, 2.0, 0.0, 1.0 });
    data.answers[DataId::correlation] = makeArray ({ 1.0, 0.9 });
    data.requestData (DataId::filterCurve);
    data.requestData (DataId::correlation);

    // Generous time-outs: this path must not depend on scheduling.
    data.waiter = [this] (auto event, int) { return data.realWait (event, 60000); };

    std::atomic<bool> editorDone { false };
    std::atomic<int> chunks { 0 };
    audio.post ([&] {
        while (! editorDone)
        {
            data.answerWaitingEditor(); // after each 32-sample chunk
            ++chunks;
            std::this_thread::yield();
        }
    });

    EXPECT_TRUE (data.pollReplies());
    // Stops the loop; waiting until idle ensures the loop has exited before the calls are read.
    editorDone = true;
    audio.waitUntilIdle();

    const auto calls = data.getCalls();
    ASSERT_EQ (calls.size(), 2u);
    for (const auto& call : calls)
        EXPECT_EQ (call.thread, audio.getId());
    EXPECT_TRUE (data.isReady (DataId::filterCurve));
    EXPECT_TRUE (data.isReady (DataId::correlation));
    EXPECT_EQ (data.getSlot (DataId::correlation), makeArray ({ 1.0, 0.9 }));
}

TEST_F (DataInterfaceTest, StalledAudioLeavesTheAnswerToTheEditorUnderTheLock)
{
    FakeAudioThread audio (callbackLock);
    data.answers[DataId::bypassed] = true;
    data.requestData (DataId::bypassed);

    // The start never comes; the callback ends some time after the editor gave up.
    data.waiter = [&] (auto event, int timeoutMs) {
        EXPECT_EQ (event, ScriptedDataInterface::AnswerEvent::started);
        EXPECT_EQ (timeoutMs, DataInterface::answerStartTimeoutMs);
        audio.endCallback();
        return false;
    };

    EXPECT_TRUE (data.pollReplies());
    ASSERT_EQ (data.getCalls().size(), 1u);
    EXPECT_EQ (data.getCalls()[0].thread, std::this_thread::get_id());
    EXPECT_TRUE (data.isReady (DataId::bypassed));

    // The audio thread comes back: the job is gone, it answers nothing more.
    audio.beginCallback();
    audio.runAndWait ([&] { data.answerWaitingEditor(); });
    EXPECT_EQ (data.getCalls().size(), 1u);
}

TEST_F (DataInterfaceTest, AudioThatClaimsTheJobLateStillAnswersAlone)
{
    FakeAudioThread audio (callbackLock);
    data.answers[DataId::spectrum] = makeArray ({ 3.0 });
    data.requestData (DataId::spectrum);

    std::vector<ScriptedDataInterface::AnswerEvent> waits;
    data.waiter = [&] (auto event, int) {
        waits.push_back (event);

        if (event == ScriptedDataInterface::AnswerEvent::started)
        {
            // The start wait times out, and just then the audio thread takes the
            // job and answers it (its callback then ends).
            audio.runAndWait ([&] { data.answerWaitingEditor(); });
            audio.endCallback();
            return false;
        }

        return data.realWait (event, 60000);
    };

    EXPECT_TRUE (data.pollReplies());

    ASSERT_EQ (data.getCalls().size(), 1u) << "only the side that claimed the job answers";
    EXPECT_EQ (data.getCalls()[0].thread, audio.getId());
    EXPECT_EQ (waits, (std::vector { ScriptedDataInterface::AnswerEvent::started, ScriptedDataInterface::AnswerEvent::done }))
        << "the editor waits for the claimed answer to end";
    EXPECT_TRUE (data.isReady (DataId::spectrum));
}

TEST_F (DataInterfaceTest, AnEarlierTimeOutCannotEndTheNextWaitEarly)
{
    FakeAudioThread audio (callbackLock);
    data.answers[DataId::spectrum] = makeArray ({ 1.0 });
    data.requestData (DataId::spectrum);

    // Round 1: the audio thread answers, but the end is seen too late (a
    // time-out), which leaves the end signalled.
    data.waiter = [&] (auto event, int) {
        if (event == ScriptedDataInterface::AnswerEvent::started)
        {
            audio.runAndWait ([&] { data.answerWaitingEditor(); });
            return data.realWait (event, 0);
        }

        audio.endCallback();
        return false;
    };
    EXPECT_TRUE (data.pollReplies());
    // Restores the held callback lock before round 2.
    audio.beginCallback();
    audio.waitUntilIdle();

    // Round 2: the audio thread claims the job and is still writing its answer
    // when the editor looks for the end.
    data.sendPendingRequests();
    data.answers[DataId::spectrum] = makeArray ({ 2.0 });
    data.requestData (DataId::spectrum);

    std::promise<void> letAudioFinish;
    auto audioMayFinish = letAudioFinish.get_future().share();
    std::atomic<bool> audioFinished { false };
    // Holds the audio thread inside getData until the editor has checked for the end; a
    // shared_future lets it wait there.
    data.insideGetData = [&] (int) { audioMayFinish.wait(); };

    bool endSeenWhileWriting = false;
    data.waiter = [&] (auto event, int) {
        if (event == ScriptedDataInterface::AnswerEvent::started)
        {
            // endCallback is queued behind the answer, so the callback lock stays held until the
            // answer is written. A correct editor cannot return before audioFinished is set.
            audio.post ([&] {
                data.answerWaitingEditor();
                audioFinished = true;
            });
            audio.endCallback();
            return data.realWait (event, 60000);
        }

        // A time-out of 0 sees only an end already signalled, so true here would mean the round-1
        // end leaked into round 2.
        endSeenWhileWriting = data.realWait (event, 0);
        letAudioFinish.set_value();
        return endSeenWhileWriting;
    };

    EXPECT_TRUE (data.pollReplies());
    EXPECT_FALSE (endSeenWhileWriting) << "a stale end event from round 1 was taken for this round's";
    EXPECT_TRUE (audioFinished) << "pollReplies returned while the answer was being written";
    EXPECT_EQ (data.getSlot (DataId::spectrum), makeArray ({ 2.0 }));
    EXPECT_EQ (data.getCalls().size(), 2u);
}

TEST_F (DataInterfaceTest, ConcurrentRoundsAnswerEveryRequestExactlyOnce)
{
    // A real audio thread processing blocks of chunks, and the editor polling
    // with the real time-outs: whoever answers, each request is answered once
    // and every poll comes back with its answers in place.
    std::atomic<bool> stop { false };
    std::atomic<int> blocks { 0 };
    // The lock is taken per block of 16 busy chunks of about 20 µs each and released briefly
    // between blocks. Either side may therefore answer in any round.
    std::thread audio ([&] {
        while (! stop)
        {
            const juce::ScopedLock processing (callbackLock);
            ++blocks;
            for (int chunk = 0; chunk < 16; ++chunk)
            {
                const auto chunkEnd = std::chrono::steady_clock::now() + std::chrono::microseconds (20);
                while (std::chrono::steady_clock::now() < chunkEnd) {} // the chunk's work
                data.answerWaitingEditor();
            }
        }
    });

    // The first round starts only once a callback is running.
    while (blocks == 0)
        std::this_thread::yield();

    constexpr int rounds = 100;
    for (int round = 0; round < rounds; ++round)
    {
        data.sendPendingRequests();
        // Values change every round, so a stale or repeated answer shows up as a mismatch.
        data.answers[DataId::dynamicGain] = (double) round;
        data.answers[DataId::correlation] = makeArray ({ round, -round });
        data.requestData (DataId::dynamicGain);
        data.requestData (DataId::correlation);

        ASSERT_TRUE (data.pollReplies());
        ASSERT_FALSE (data.hasPendingRequests()) << "round " << round;
        ASSERT_TRUE (data.isReady (DataId::dynamicGain)) << "round " << round;
        ASSERT_EQ ((double) data.getSlot (DataId::dynamicGain), (double) round);
        ASSERT_EQ (data.getSlot (DataId::correlation), makeArray ({ round, -round }));
    }

    stop = true;
    audio.join();
    // Two ids over 100 rounds give 200 calls: no request is answered twice.
    EXPECT_EQ (data.getCalls().size(), 2u * rounds);
}

TEST_F (DataInterfaceTest, ControlMessageReachesTheProductUnderTheCallbackLock)
{
    bool lockHeld = false;
    // The check runs from another thread, because the callback lock is re-entrant.
    data.insideSetData = [&] { lockHeld = isHeldByAnotherThread (callbackLock); };

    // Without a link, the control message goes to setData with id 0.
    data.sendControlMessage (juce::var());

    ASSERT_EQ (data.setDataCalls.size(), 1u);
    EXPECT_EQ (data.setDataCalls[0].first, 0);
    EXPECT_TRUE (data.setDataCalls[0].second.isVoid());
    EXPECT_TRUE (lockHeld);
}

//==============================================================================
// Over a link.

TEST_F (DataInterfaceTest, LinkCarriesTheRaisedRequestsInAscendingOrder)
{
    FakeLink link;
    data.setLink (&link);

    EXPECT_TRUE (data.sendPendingRequests());
    EXPECT_TRUE (link.sent.empty()) << "nothing is sent without requests";

    // Raised out of order on purpose: the message lists the ids sorted, 1, 4, 6, in one send.
    data.requestData (6);
    data.requestData (1);
    data.requestData (4);
    EXPECT_TRUE (data.sendPendingRequests());
    ASSERT_EQ (link.sent.size(), 1u);
    EXPECT_EQ (link.sent[0].first, RemoteDspLink::requestMessage);
    EXPECT_EQ (link.sent[0].second, makeArray ({ 1, 4, 6 }));

    link.refusals = 1;
    // Nothing is sent here, yet a refusal is reported, so sendPendingRequests does send when the
    // ids raised above are still pending.
    EXPECT_FALSE (data.sendPendingRequests()) << "the link's refusal is reported";
}

TEST_F (DataInterfaceTest, LinkRepliesFillOnlyRequestedKnownIds)
{
    FakeLink link;
    data.setLink (&link);
    // With a link, an empty queue makes pollReplies return false.
    EXPECT_FALSE (data.pollReplies()) << "no message waiting";

    data.requestData (DataId::spectrum);
    data.requestData (DataId::dynamicGain);
    data.requestData (DataId::correlation);

    // Ids from outside: out of range, negative, not an int, not requested,
    // a void answer, and an odd trailing element.
    link.incoming.push_back ({ RemoteDspLink::replyMessage,
                               makeArray ({ 3, makeArray ({ 1.0 }), 9, "x", -1, "y", 2147483647, "z", "5", 0.7, 1, true,
                                            6, juce::var(), 5, 0.25, 4 }) });
    EXPECT_TRUE (data.pollReplies());

    EXPECT_TRUE (data.isReady (DataId::spectrum));
    EXPECT_EQ (data.getSlot (DataId::spectrum), makeArray ({ 1.0 }));
    EXPECT_TRUE (data.isReady (DataId::dynamicGain));
    EXPECT_EQ ((double) data.getSlot (DataId::dynamicGain), 0.25);
    EXPECT_FALSE (data.isReady (DataId::bypassed)) << "id 1 was not requested";
    EXPECT_FALSE (data.isReady (DataId::correlation)) << "void answer";
    // Even the void answer for correlation clears its request.
    EXPECT_FALSE (data.hasPendingRequests());
    EXPECT_TRUE (data.getCalls().empty()) << "replies never ask the local product";

    // A message of another type is taken and changes nothing.
    data.requestData (DataId::spectrum);
    // The message is consumed, so pollReplies returns true, but the spectrum request stays
    // pending.
    link.incoming.push_back ({ RemoteDspLink::controlMessage, makeArray ({ 3, 1.0 }) });
    EXPECT_TRUE (data.pollReplies());
    EXPECT_TRUE (data.hasPendingRequests());
}

TEST_F (DataInterfaceTest, LinkControlMessageRetriesThenDrops)
{
    FakeLink link;
    data.setLink (&link);

    // Two refusals give three attempts, with a receive between each pair. The payload sent is id 0
    // followed by the value.
    link.refusals = 2;
    data.sendControlMessage ("open");
    EXPECT_EQ (link.sendAttempts, 3);
    EXPECT_EQ (link.receiveCalls, 2) << "replies are polled between attempts";
    ASSERT_EQ (link.sent.size(), 1u);
    EXPECT_EQ (link.sent[0].first, RemoteDspLink::controlMessage);
    EXPECT_EQ (link.sent[0].second, makeArray ({ 0, "open" }));
    EXPECT_TRUE (data.setDataCalls.empty()) << "with a link the control message goes out, not to the local product";

    // Assigning a fresh object resets the counts; data still points at the same link.
    link = FakeLink();
    link.refusals = -1;
    // Refusing every send makes it give up after 100 attempts, with nothing sent.
    data.sendControlMessage (1);
    EXPECT_EQ (link.sendAttempts, 100);
    EXPECT_TRUE (link.sent.empty());
}

TEST_F (DataInterfaceTest, HandlesLinkMessagesAsTheProcessorSide)
{
    // Id 3 has an array answer; id 4 answers void.
    data.answers[3] = makeArray ({ 0.1 });
    data.answers[4] = juce::var();

    struct Case
    {
        const char* what;
        int type;
        juce::var payload;
        bool handled;
        int replyType;
        juce::var reply;
    };

    // handleMessage rewrites type and payload in place. A request becomes a reply of id, value
    // pairs, skipping non-integer ids. Unknown ids get void values without asking the product. A
    // two-element control with an integer id goes to setData and leaves type 0 with a void
    // payload. Anything it rejects comes back unchanged, with false.
    const Case cases[] = {
        { "request with a text among the ids", RemoteDspLink::requestMessage, makeArray ({ 3, "text", 4 }), true,
          RemoteDspLink::replyMessage, makeArray ({ 3, makeArray ({ 0.1 }), 4, juce::var() }) },
        { "request for an unknown id", RemoteDspLink::requestMessage, makeArray ({ 9, -2 }), true, RemoteDspLink::replyMessage,
          makeArray ({ 9, juce::var(), -2, juce::var() }) },
        { "request without an array", RemoteDspLink::requestMessage, 3, false, RemoteDspLink::requestMessage, 3 },
        { "control of two", RemoteDspLink::controlMessage, makeArray ({ 2, "v" }), true, 0, juce::var() },
        { "control of three", RemoteDspLink::controlMessage, makeArray ({ 2, "v", 1 }), false, RemoteDspLink::controlMessage,
          makeArray ({ 2, "v", 1 }) },
        { "control with a text id", RemoteDspLink::controlMessage, makeArray ({ "2", "v" }), false, RemoteDspLink::controlMessage,
          makeArray ({ "2", "v" }) },
        { "reply", RemoteDspLink::replyMessage, makeArray ({ 3, 1 }), false, RemoteDspLink::replyMessage, makeArray ({ 3, 1 }) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        int type = c.type;
        juce::var payload = c.payload;
        EXPECT_EQ (data.handleMessage (type, payload), c.handled);
        EXPECT_EQ (type, c.replyType);
        EXPECT_EQ (payload, c.reply);
    }

    // Only ids of the exchange reach the product; the control went through once.
    for (const auto& call : data.getCalls())
        EXPECT_TRUE (DataId::isValid (call.id)) << call.id;
    // Only ids 3 and 4, from the first case, reached getData.
    EXPECT_EQ (data.getCalls().size(), 2u);
    ASSERT_EQ (data.setDataCalls.size(), 1u);
    EXPECT_EQ (data.setDataCalls[0].first, 2);
    EXPECT_EQ (data.setDataCalls[0].second, juce::var ("v"));
}
