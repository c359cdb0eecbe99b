#pragma once

#include <atomic>
#include <functional>

/**
    How many of the host's calls into the plug-in are under way (a program,
    a state load or read), so that a step that calls the host back waits
    until the host's call has returned.

    A host may hold a lock of its own around its call that its callbacks take
    as well: Ardour holds one around the program calls of its preset list
    and takes it again in restartComponent. A callback made inside such a
    call waits for the host, which waits for the plug-in, for good. What the
    plug-in tells the host on the host's UI thread is a step of the message
    thread (HostNotices); where the host drives that thread (a view attached
    to the host's run loop) a step posted inside the call runs after it
    anyway. A host's call on another thread may be under way while the step
    runs, though: there the step looks at this count and, while a call is
    under way, leaves its work to the end of the last one (whenLastEnds).

    The count ends with the processor's part of the call: the wrapper's own
    steps after it still run under the host's lock. A step that reaches the
    host just then waits for that lock until the host's call returns; none of
    those wrapper steps waits for the plug-in's message thread, so nothing
    waits in a circle.

    Threads: a Scope on the thread of the host's call, never the audio thread
    (its end may post a message); anyInProgress on any thread.
*/
class HostCallCount
{
public:
    // Called on the thread of the host's call when the last call under way
    // ends.
    explicit HostCallCount (std::function<void()> whenLastEnds);

    // One host call under way, from construction to destruction.
    class [[nodiscard]] Scope
    {
    public:
        explicit Scope (HostCallCount& owner);
        ~Scope();

        Scope (const Scope&) = delete;
        Scope& operator= (const Scope&) = delete;

    private:
        HostCallCount& count;
    };

    [[nodiscard]] Scope enter() { return Scope (*this); }
    [[nodiscard]] bool anyInProgress() const noexcept { return calls.load() > 0; }

private:
    std::atomic<int> calls { 0 };
    const std::function<void()> lastEnded;
};
