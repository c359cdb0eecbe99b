#pragma once

#include <atomic>
#include <functional>
#include <thread>

/**
    How many of the host's calls into the plug-in are under way (a program,
    a state load or read), so that a step that calls the host back waits
    until the host's call has returned.

    A host may hold a lock of its own around its call that its callbacks take
    as well: Ardour holds one around the program calls of its preset list
    and takes it again in restartComponent. A callback made inside such a
    call waits for the host, which waits for the plug-in, for good. So what
    the plug-in tells the host on its own (a read-back, a latency, a refused
    program) goes to the plug-in's message thread as a step, for every host
    that may hold such a lock (a read-back of a host shown to hold none is
    asked inside its call: see Vst3HostView).
    Where the host drives that thread (an editor attached to the host's run
    loop, which makes the host's UI thread the message thread) a step posted
    inside the call runs after it anyway. Without an editor the message
    thread is a thread of JUCE's own, which may take the step up while the
    host's call is still under way: there the step looks at this count and,
    while a call is under way, leaves its work to the end of the last one
    (whenLastEnds).

    The count ends with the processor's part of the call: the wrapper's own
    steps after it (JUCE's VST3 wrapper stores the program asked for) still
    run under the host's lock. A step that reaches the host just then waits
    for that lock until the host's call returns; none of those wrapper steps
    waits for the plug-in's message thread, so nothing waits in a circle.

    It also keeps the thread of the host's last call (its UI thread, where
    VST3 hosts call the edit controller): a few of the host's interfaces are
    safe on that thread only, and the message thread is that thread only
    while the host drives it.

    Threads: a Scope on the thread of the host's call, never the audio thread
    (its end may post a message); anyInProgress and isThreadOfTheHostsCalls on
    any thread.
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

    // True on the thread the host's last call came on.
    [[nodiscard]] bool isThreadOfTheHostsCalls() const noexcept { return callingThread.load() == std::this_thread::get_id(); }

private:
    std::atomic<int> calls { 0 };
    std::atomic<std::thread::id> callingThread {};
    const std::function<void()> lastEnded;
};
