#pragma once

#include <juce_events/juce_events.h>

#include <functional>
#include <memory>

/**
    The processor's way onto the plug-in's message thread for the steps that
    talk to the host.

    Hosts call a plug-in on threads of their own. JUCE's plug-in wrappers keep
    a message thread of their own as well, which is the host's UI thread only
    while the host drives the plug-in's event loop (on Linux: while a view of
    the plug-in is attached to the host's run loop). JUCE's VST3 wrapper hands a value the processor announces to the
    host at once only on that message thread; from any other thread the value
    waits in the wrapper for the next audio block, and by then the host may
    have set another. So a host-facing step runs on the message thread, and
    either the caller waits for it or it is one that may come late.

    - requestDeferred: from any thread, the audio thread included: it only
      raises a flag (no lock, allocation or system call). A watch thread of
      this object looks at the flag every watchIntervalMs and posts the step
      to the message thread, where it runs; requests made before it runs
      coalesce into one run.
    - postDeferred: the same step posted at once, from any thread but the
      audio thread (posting takes the message queue's lock and may
      allocate); it coalesces with the requests above.
    - runNow: the given step has run on the message thread when this returns
      true: directly when the caller is that thread, otherwise handed over
      while the caller waits up to a bound. A step that has not started within
      the bound is withdrawn and never runs, so nothing arrives late.

    Steps run under one lock that detach() takes as well: once detach() has
    returned, no step is running and none will run, and the watch thread has
    stopped. The owner calls it before
    anything the steps use is destroyed. Messages still queued then hold only
    this object's shared part.

    Threads: requestDeferred on any thread; postDeferred, runNow and
    withNoStepRunning on any thread but the audio thread (runNow and
    withNoStepRunning may wait); detach and the destructor on the owner's
    thread.
*/
class MessageThreadSteps
{
public:
    explicit MessageThreadSteps (std::function<void()> deferredStep);
    ~MessageThreadSteps();

    static constexpr int watchIntervalMs = 50;

    void requestDeferred() noexcept;
    void postDeferred();

    // True when the step ran; false when it was withdrawn after timeoutMs,
    // when no message loop can run it, or after detach().
    [[nodiscard]] bool runNow (const std::function<void()>& step, int timeoutMs);

    // Calls `change` once a step running on another thread has ended, with
    // no step running until it returns (on the thread running a step, at
    // once); steps go on running afterwards and find what it changed.
    void withNoStepRunning (const std::function<void()>& change);

    // Stops the watch thread and waits for a running step; afterwards no
    // step runs. Idempotent.
    void detach();

private:
    struct Shared;
    class DeferredMessage;
    class HandedOverStep;
    class RequestWatch;

    juce::ReferenceCountedObjectPtr<Shared> shared;
    juce::ReferenceCountedObjectPtr<DeferredMessage> deferredMessage;
    std::unique_ptr<RequestWatch> watch;

    JUCE_DECLARE_NON_COPYABLE (MessageThreadSteps)
};
