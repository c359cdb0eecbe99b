#include "core/processor/HostRequestThread.h"

#include <pthread.h>

#include <condition_variable>
#include <cstdint>
#include <vector>

// What the thread and its owner share; it outlives the owner while the
// thread is inside the host.
struct HostRequestThread::Shared
{
    explicit Shared (const Round& r) : round (r) {}

    const Round round;
    std::mutex ownerGuard; // a round's part that uses the owner; end() takes it
    std::mutex lock;       // everything below
    std::condition_variable changed;
    bool attached = true;   // false once the instance ended
    bool busy = false;      // in a round
    bool insideHost = false;
    bool exited = false;    // the thread function has returned
    std::uint64_t requested = 0, taken = 0;
};

namespace
{
// Request threads whose instance ended while they were inside the host.
class LeftThreads
{
public:
    static LeftThreads& get()
    {
        // Made with the first request thread, so destroyed after every
        // instance of the library: in the static destruction that dlclose
        // runs before it unmaps the library.
        static LeftThreads threads;
        return threads;
    }

    void adopt (std::thread thread, std::shared_ptr<HostRequestThread::Shared> shared)
    {
        const std::lock_guard held (lock);
        joinEnded();
        left.push_back ({ std::move (thread), std::move (shared) });
    }

    // Joins the threads that have come back from the host and ended.
    void reap()
    {
        const std::lock_guard held (lock);
        joinEnded();
    }

    int countStillInside()
    {
        const std::lock_guard held (lock);
        int count = 0;

        for (auto& entry : left)
        {
            const std::lock_guard state (entry.shared->lock);
            count += entry.shared->exited ? 0 : 1;
        }

        return count;
    }

    ~LeftThreads()
    {
        // The library goes: each thread is waited for until the host lets it
        // come back, rather than left to return into unmapped code.
        for (auto& entry : left)
            entry.thread.join();
    }

private:
    struct Entry
    {
        std::thread thread;
        std::shared_ptr<HostRequestThread::Shared> shared;
    };

    void joinEnded()
    {
        for (auto it = left.begin(); it != left.end();)
        {
            bool exited = false;

            {
                const std::lock_guard state (it->shared->lock);
                exited = it->shared->exited;
            }

            if (exited)
            {
                it->thread.join(); // its function has returned: at once
                it = left.erase (it);
            }
            else
            {
                ++it;
            }
        }
    }

    std::mutex lock;
    std::vector<Entry> left;
};

void runThread (const std::shared_ptr<HostRequestThread::Shared>& shared)
{
    auto& s = *shared;
    pthread_setname_np (pthread_self(), "Host requests");

    std::unique_lock held (s.lock);

    for (;;)
    {
        s.changed.wait (held, [&s] { return ! s.attached || s.requested != s.taken; });

        if (! s.attached)
            break;

        // Begun: the caller inside the host's call may return now.
        s.taken = s.requested;
        s.busy = true;
        s.changed.notify_all();
        held.unlock();

        {
            std::unique_lock guard (s.ownerGuard);
            bool attached = false;

            {
                const std::lock_guard state (s.lock);
                attached = s.attached;
            }

            if (attached)
            {
                HostRequestThread::Crossing crossing (s, guard);
                s.round (crossing);
            }
        }

        held.lock();
        s.busy = false;
        s.changed.notify_all();
    }

    s.exited = true;
}
} // namespace

//==============================================================================
bool HostRequestThread::Crossing::toHost (const std::function<void()>& call)
{
    if (! guard.owns_lock())
        return false;

    guard.unlock();

    {
        const std::lock_guard held (state.lock);

        if (! state.attached)
            return false;

        state.insideHost = true;
    }

    call();

    {
        const std::lock_guard held (state.lock);
        state.insideHost = false;
    }

    guard.lock();

    const std::lock_guard held (state.lock);

    if (state.attached)
        return true;

    guard.unlock();
    return false;
}

//==============================================================================
HostRequestThread::HostRequestThread (Round roundToRun) : round (std::move (roundToRun))
{
    LeftThreads::get(); // made before any thread of this object's is left to it
}

HostRequestThread::~HostRequestThread()
{
    end();
}

void HostRequestThread::request (Wait wait)
{
    std::shared_ptr<Shared> s;

    {
        const std::lock_guard held (threadLock);

        if (shared == nullptr)
        {
            LeftThreads::get().reap();
            shared = std::make_shared<Shared> (round);
            thread = std::thread ([s = shared] { runThread (s); });
        }

        s = shared;
    }

    std::unique_lock held (s->lock);
    const auto mine = ++s->requested;
    s->changed.notify_all();

    if (wait == Wait::untilBegun)
        s->changed.wait (held, [&s, mine] { return s->taken >= mine || s->busy || ! s->attached; });
}

void HostRequestThread::end()
{
    std::shared_ptr<Shared> s;
    std::thread t;

    {
        const std::lock_guard held (threadLock);
        s = std::move (shared);
        t = std::move (thread);
    }

    if (s == nullptr)
        return;

    bool inside = false;

    {
        // Waits for a round's part that uses the owner, which never waits
        // for the host; a round inside the host holds no guard.
        const std::lock_guard guard (s->ownerGuard);
        const std::lock_guard held (s->lock);
        s->attached = false;
        inside = s->insideHost;
        s->changed.notify_all();
    }

    if (inside)
        LeftThreads::get().adopt (std::move (t), std::move (s));
    else
        t.join(); // it takes no further step into the host, and ends at once

    LeftThreads::get().reap();
}

int HostRequestThread::threadsLeftInHosts()
{
    return LeftThreads::get().countStillInside();
}
