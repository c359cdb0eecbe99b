#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <thread>

/**
    A thread of the plug-in's own, one per instance, that asks the host what
    the plug-in may neither ask inside one of the host's calls nor ask on the
    host's UI thread after it (HostNotices says when that is). It may wait
    inside the host for as long as the host likes: a host that holds a lock
    around its call which its callbacks take too lets the request through
    once its call has returned. Nothing of the plug-in waits for it there.

    - request (Wait::untilBegun), from inside one of the host's calls: the
      thread makes a round of requests, and the caller waits only until the
      thread has begun that round, or finds it in a round already (it then
      makes one more round when that one ends, which takes this request
      along). The thread begins a round before it takes any lock or calls
      anything, so the caller waits for the plug-in's own idle thread to wake
      and never for the host: a host that answers requests at once has this
      one begun, though not always answered, before its call returns; one
      that locks lets it through after.
    - request (Wait::no): the same without waiting (a step of the message
      thread that must not call the host itself).

    The round, given at construction, runs on the thread with the owner's
    guard held: it may use the owner's parts, and where it calls the host it
    crosses over (Crossing::toHost), which gives the guard up for the call.
    What the round does under the guard calls nothing of the host's and waits
    for nothing that may wait for the host.

    end() (the instance ends: the host's terminate, or the owner's
    destruction) waits for a round's part under the guard, never for a call
    into the host; afterwards the round never runs on and the thread never
    calls the host again. A thread that is inside the host at that moment is
    left to come back on its own (its round holds its own references to what
    it calls): it is joined once it has ended, when another request thread of
    the process starts or ends, and at the latest in the plug-in library's
    static destruction, which runs in the host's dlclose before the
    library's code is unmapped. So no thread of the plug-in outlives the
    library, and the host's unload waits only for the host's own answer to
    that call. A request after end() starts a new thread (a controller
    connected again).

    Threads: request and end on any thread but the audio thread (end not
    from the round); the round on this object's thread.
*/
class HostRequestThread
{
public:
    class Crossing;
    using Round = std::function<void (Crossing&)>;

    explicit HostRequestThread (Round round);
    ~HostRequestThread();

    enum class Wait
    {
        untilBegun,
        no,
    };

    void request (Wait wait);
    void end();

    // Threads of the plug-in's request threads whose instance has ended but
    // that have not come back from the host yet (for tests).
    [[nodiscard]] static int threadsLeftInHosts();

    struct Shared;

    // A round's way into the host.
    class Crossing
    {
    public:
        // Calls `call` without the owner's guard; the call asks the host and
        // touches nothing of the owner's. False when the instance ended
        // before or during the call: the round then returns at once and
        // touches nothing of the owner's any more.
        [[nodiscard]] bool toHost (const std::function<void()>& call);

        Crossing (Shared& shared, std::unique_lock<std::mutex>& ownerGuard) : state (shared), guard (ownerGuard) {}

    private:
        Shared& state;
        std::unique_lock<std::mutex>& guard;
    };

private:
    const Round round;
    std::mutex threadLock; // the thread and its state below
    std::shared_ptr<Shared> shared;
    std::thread thread;

    HostRequestThread (const HostRequestThread&) = delete;
    HostRequestThread& operator= (const HostRequestThread&) = delete;
};
