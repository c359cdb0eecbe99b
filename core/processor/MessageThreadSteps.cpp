#include "core/processor/MessageThreadSteps.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

// What queued messages share with the owner: the run lock and whether the
// owner is still there. Recursive, because a step that calls the host may be
// called back on the same thread and run a step of its own.
struct MessageThreadSteps::Shared : juce::ReferenceCountedObject
{
    explicit Shared (std::function<void()> step) : deferredStep (std::move (step)) {}

    std::recursive_mutex runLock;
    bool attached = true; // guarded by runLock
    const std::function<void()> deferredStep;
    std::atomic<bool> deferredRequested { false };
    std::atomic<bool> deferredPosted { false };
};

// Made once and posted again for every request, as JUCE's AsyncUpdater does.
class MessageThreadSteps::DeferredMessage : public juce::CallbackMessage
{
public:
    explicit DeferredMessage (juce::ReferenceCountedObjectPtr<Shared> s) : shared (std::move (s)) {}

    void messageCallback() override
    {
        // Cleared first: a request made while the step runs posts again.
        shared->deferredPosted = false;

        const std::lock_guard running (shared->runLock);

        if (shared->attached)
            shared->deferredStep();
    }

private:
    const juce::ReferenceCountedObjectPtr<Shared> shared;
};

// One runNow call handed to the message thread; the caller waits for it.
class MessageThreadSteps::HandedOverStep : public juce::CallbackMessage
{
public:
    HandedOverStep (juce::ReferenceCountedObjectPtr<Shared> s, const std::function<void()>& f)
        : shared (std::move (s)), step (f)
    {
    }

    void messageCallback() override
    {
        const std::lock_guard running (shared->runLock);

        if (! claim())
            return;

        const bool ran = shared->attached;

        if (ran)
            step();

        const std::lock_guard lock (stateLock);
        state = ran ? State::finished : State::withdrawn;
        stateChanged.notify_all();
    }

    // Waits for the step; true when it ran. A step still waiting for the
    // message thread after timeoutMs is withdrawn.
    bool waitForStep (int timeoutMs)
    {
        std::unique_lock lock (stateLock);
        stateChanged.wait_for (lock, std::chrono::milliseconds (timeoutMs),
                               [this] { return state == State::finished || state == State::withdrawn; });

        if (state == State::waiting)
            state = State::withdrawn;

        // A step that started has to finish on its own; it is not waited for.
        return state == State::finished;
    }

private:
    enum class State
    {
        waiting,
        started,
        finished,
        withdrawn
    };

    bool claim()
    {
        const std::lock_guard lock (stateLock);

        if (state != State::waiting)
            return false;

        state = State::started;
        return true;
    }

    const juce::ReferenceCountedObjectPtr<Shared> shared;
    const std::function<void()> step;
    std::mutex stateLock;
    std::condition_variable stateChanged;
    State state = State::waiting;
};

// Posting a message takes the message queue's lock and may allocate, which
// the audio thread must not do: this thread posts for it.
class MessageThreadSteps::RequestWatch : public juce::Thread
{
public:
    RequestWatch (juce::ReferenceCountedObjectPtr<Shared> s, juce::ReferenceCountedObjectPtr<DeferredMessage> m)
        : juce::Thread ("Host notice watch"), shared (std::move (s)), message (std::move (m))
    {
    }

    // Never killed (a killed thread leaves a half-posted message and the queue's
    // lock behind): it looks for the exit request every watch interval.
    ~RequestWatch() override { stopThread (-1); }

    void run() override
    {
        while (! threadShouldExit())
        {
            if (shared->deferredRequested.exchange (false) && ! shared->deferredPosted.exchange (true))
            {
                // No message loop (being shut down): the request is dropped.
                if (! message->post())
                    shared->deferredPosted = false;
            }

            wait (watchIntervalMs);
        }
    }

private:
    const juce::ReferenceCountedObjectPtr<Shared> shared;
    const juce::ReferenceCountedObjectPtr<DeferredMessage> message;
};

//==============================================================================
MessageThreadSteps::MessageThreadSteps (std::function<void()> deferredStep)
    : shared (new Shared (std::move (deferredStep))),
      deferredMessage (new DeferredMessage (shared)),
      watch (std::make_unique<RequestWatch> (shared, deferredMessage))
{
    watch->startThread (juce::Thread::Priority::low);
}

MessageThreadSteps::~MessageThreadSteps()
{
    detach();
}

void MessageThreadSteps::requestDeferred() noexcept
{
    shared->deferredRequested = true;
}

void MessageThreadSteps::postDeferred()
{
    // One message in the queue at a time: a step already posted and not yet
    // run takes this request along.
    if (! shared->deferredPosted.exchange (true) && ! deferredMessage->post())
        shared->deferredPosted = false; // no message loop (being shut down): dropped
}

bool MessageThreadSteps::runNow (const std::function<void()>& step, int timeoutMs)
{
    auto* messageManager = juce::MessageManager::getInstanceWithoutCreating();

    if (messageManager == nullptr || messageManager->isThisTheMessageThread())
    {
        const std::lock_guard running (shared->runLock);

        if (! shared->attached)
            return false;

        step();
        return true;
    }

    const juce::ReferenceCountedObjectPtr<HandedOverStep> handedOver (new HandedOverStep (shared, step));

    if (! handedOver->post())
        return false;

    return handedOver->waitForStep (timeoutMs);
}

void MessageThreadSteps::withNoStepRunning (const std::function<void()>& change)
{
    // The run lock is recursive: on the thread that runs a step this waits
    // for nothing.
    const std::lock_guard running (shared->runLock);
    change();
}

void MessageThreadSteps::detach()
{
    watch.reset();

    const std::lock_guard running (shared->runLock);
    shared->attached = false;
}
