#include "core/processor/HostRequestThread.h"
#include "tests/common/WaitLimits.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// The plug-in's request thread against a host whose calls into the plug-in
// may hold a lock that its callbacks take too (as Ardour's do): a request
// from inside such a call returns without waiting for the host, the host
// takes it up after its call, and the instance's end waits for the host in
// no case.

namespace
{
// Waits for a condition within the suite's hang bound.
bool waitFor (const std::function<bool()>& condition)
{
    const auto deadline = std::chrono::steady_clock::now() + WaitLimits::hang();

    while (! condition())
    {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;

        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }

    return true;
}

// A host with a lock of its own around its calls into the plug-in, which it
// may take in its callbacks too. One of its calls runs on a thread of its
// own and holds the lock until the test lets it return.
class LockingHost
{
public:
    explicit LockingHost (bool locksInCallbacks) : locks (locksInCallbacks) {}

    ~LockingHost()
    {
        letCallsReturn();

        for (auto& call : calls)
            call.join();
    }

    // The host's callback, on the plug-in's thread.
    void callback()
    {
        if (locks)
            const std::lock_guard waitsForTheCall (hostLock);

        ++callbacks;
    }

    // A call into the plug-in under the host's lock: `inside` runs within it,
    // and the call ends once the test lets calls return.
    void callUnderLock (std::function<void()> inside)
    {
        calls.emplace_back ([this, inside = std::move (inside)]
                            {
                                const std::lock_guard held (hostLock);
                                inside();
                                std::unique_lock waiting (returnLock);
                                mayReturn.wait (waiting, [this] { return callsMayReturn; });
                            });
    }

    void letCallsReturn()
    {
        {
            const std::lock_guard held (returnLock);
            callsMayReturn = true;
        }

        mayReturn.notify_all();
    }

    std::atomic<int> callbacks { 0 };

private:
    const bool locks;
    std::mutex hostLock;
    std::mutex returnLock;
    std::condition_variable mayReturn;
    bool callsMayReturn = false;
    std::vector<std::thread> calls;
};

// The owner's side: what its rounds touch of it, and where they stand.
struct Owner
{
    std::atomic<int> rounds { 0 };        // owner parts begun
    std::atomic<int> roundsEnded { 0 };   // owner parts after the host's call
    std::atomic<bool> inHost { false };
};

HostRequestThread::Round roundFor (Owner& owner, LockingHost& host)
{
    return [&owner, &host] (HostRequestThread::Crossing& crossing)
    {
        ++owner.rounds;

        if (! crossing.toHost ([&owner, &host] {
                owner.inHost = true;
                host.callback();
                owner.inHost = false;
            }))
            return;

        ++owner.roundsEnded;
    };
}
} // namespace

// A request made inside a host's call comes back without the host's answer,
// whether the host takes its lock in the callback or not; the host is asked
// once all the same, after its call when it locks.
TEST (HostRequestThread, ARequestInsideAHostsCallReturnsWithoutWaitingForTheHost)
{
    for (const bool locks : { true, false })
    {
        SCOPED_TRACE (locks ? "a host that locks in its callbacks" : "a host that answers at once");
        Owner owner;
        LockingHost host (locks);
        HostRequestThread requests (roundFor (owner, host));
        std::atomic<bool> returned { false };

        host.callUnderLock ([&] {
            requests.request (HostRequestThread::Wait::untilBegun);
            returned = true;
        });

        ASSERT_TRUE (waitFor ([&] { return returned.load(); })) << "the host's call waits for the host";

        if (locks)
        {
            EXPECT_EQ (host.callbacks.load(), 0) << "a locking host answered inside its own call";
        }

        host.letCallsReturn();
        EXPECT_TRUE (waitFor ([&] { return owner.roundsEnded.load() == 1; }));
        EXPECT_EQ (host.callbacks.load(), 1);
        EXPECT_EQ (owner.rounds.load(), 1);
    }
}

// A second request while the thread waits inside the host with the first
// does not wait either; the thread makes one more round after the first,
// which takes the second request along.
TEST (HostRequestThread, ARequestWhileTheThreadIsInsideTheHostMakesOneMoreRoundAfterIt)
{
    Owner owner;
    LockingHost host (true);
    HostRequestThread requests (roundFor (owner, host));
    std::atomic<int> returned { 0 };

    host.callUnderLock ([&] {
        requests.request (HostRequestThread::Wait::untilBegun);
        ASSERT_TRUE (waitFor ([&] { return owner.inHost.load(); }));

        requests.request (HostRequestThread::Wait::untilBegun);
        requests.request (HostRequestThread::Wait::no);
        returned = 2;
    });

    ASSERT_TRUE (waitFor ([&] { return returned.load() == 2; }));
    host.letCallsReturn();

    EXPECT_TRUE (waitFor ([&] { return owner.roundsEnded.load() == 2; }));
    EXPECT_EQ (host.callbacks.load(), 2);
    requests.end();
    EXPECT_EQ (owner.rounds.load(), 2) << "the requests made during the first round took more than one round";
}

// The host ends the instance inside a call that holds its lock while the
// thread waits inside the host: the end returns, the round touches nothing
// of the owner's once it comes back, and the thread, left to come back on
// its own, is joined once the host lets it through.
TEST (HostRequestThread, TheEndInsideALockingCallDoesNotWaitForTheThreadInsideTheHost)
{
    auto owner = std::make_unique<Owner>();
    auto& ownerState = *owner;
    LockingHost host (true);
    auto requests = std::make_unique<HostRequestThread> (roundFor (ownerState, host));
    std::atomic<bool> ended { false };

    host.callUnderLock ([&] {
        requests->request (HostRequestThread::Wait::untilBegun);
        ASSERT_TRUE (waitFor ([&] { return ownerState.inHost.load(); }));

        requests.reset(); // the instance ends: its request thread ends with it
        EXPECT_EQ (HostRequestThread::threadsLeftInHosts(), 1);
        ended = true;
    });

    ASSERT_TRUE (waitFor ([&] { return ended.load(); })) << "the end waited for the host";
    EXPECT_EQ (ownerState.roundsEnded.load(), 0);

    host.letCallsReturn();
    EXPECT_TRUE (waitFor ([] { return HostRequestThread::threadsLeftInHosts() == 0; }))
        << "the thread did not come back once the host let it through";
    EXPECT_EQ (host.callbacks.load(), 1);
    EXPECT_EQ (ownerState.roundsEnded.load(), 0) << "the round went on after the instance ended";
}

// The end waits for a round's part that uses the owner (which never waits
// for the host), so that nothing of the owner's is used after it; an idle
// thread is joined at once, and a later request starts a thread anew.
TEST (HostRequestThread, TheEndWaitsForTheOwnersPartOfARoundAndARequestAfterItStartsAnew)
{
    std::mutex logLock;
    std::vector<std::string> log;
    const auto record = [&] (std::string entry) {
        const std::lock_guard held (logLock);
        log.push_back (std::move (entry));
    };

    std::mutex latchLock;
    std::condition_variable latchOpened;
    bool latchOpen = false;
    std::atomic<bool> inOwnerPart { false };
    std::atomic<int> rounds { 0 };

    HostRequestThread requests ([&] (HostRequestThread::Crossing&) {
        if (++rounds > 1)
            return;

        inOwnerPart = true;
        std::unique_lock waiting (latchLock);
        latchOpened.wait (waiting, [&] { return latchOpen; });
        record ("owner part ended");
    });

    requests.request (HostRequestThread::Wait::no);
    ASSERT_TRUE (waitFor ([&] { return inOwnerPart.load(); }));

    std::thread ending ([&] {
        requests.end();
        record ("end returned");
    });

    {
        const std::lock_guard held (latchLock);
        latchOpen = true;
    }

    latchOpened.notify_all();
    ending.join();
    EXPECT_EQ (log, (std::vector<std::string> { "owner part ended", "end returned" }));

    requests.request (HostRequestThread::Wait::untilBegun);
    EXPECT_TRUE (waitFor ([&] { return rounds.load() == 2; })) << "no thread after the end";
    requests.end();
    EXPECT_EQ (HostRequestThread::threadsLeftInHosts(), 0);
}
