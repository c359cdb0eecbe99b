/*
 * Paces frames for one editor. run alternates waitForFrameSlot and deliverOneFrame until asked to
 * exit, and each frame is a FrameMessage that the message thread resolves by serial through
 * LiveEditorRegistry. lastFrameTime is shared by every timer thread in the process.
 */
#include "editor/base/FrameTimerThread.h"

#include "editor/base/LiveEditorRegistry.h"
#include "editor/base/WaitingWindowEvents.h"

std::atomic<uint32_t> FrameTimerThread::lastFrameTime { 0 };

void FrameTimerThread::setClient (FrameClient* newClient, int newWaitMs) noexcept
{
    jassert (! isThreadRunning());
    client = newClient;
    waitMs = newWaitMs;
}

bool FrameTimerThread::waitForFrameSlot()
{
    wait (waitMs);

    if (threadShouldExit())
        return false;

    const auto now = juce::Time::getMillisecondCounter();
    const auto last = lastFrameTime.load();

    // For example, with last at 1000 and now at 1001, the thread waits 2 ms more.
    if (now == last || now == last + 1)
    {
        wait (spacingMs);

        if (threadShouldExit())
            return false;
    }

    return true;
}

void FrameTimerThread::deliverOneFrame()
{
    FrameMessage::Ptr message (new FrameMessage (client->getFrameSerial()));

    if (! message->post())
    {
        // No message loop any more: nothing can be delivered; keep pacing.
        return;
    }

    // A stalled message thread holds this thread for at most about 500 ms per frame.
    for (int step = 0; step < deliverySteps && ! threadShouldExit(); ++step)
        if (message->delivered.wait (deliveryStepMs))
            break;

    if (threadShouldExit())
        return;

    // The time is stamped even when delivery was given up, so spacing still applies.
    lastFrameTime.exchange (juce::Time::getMillisecondCounter());
}

void FrameTimerThread::run()
{
    if (client == nullptr)
        return;

    while (! threadShouldExit())
    {
        if (! waitForFrameSlot())
            return;

        deliverOneFrame();
    }
}

void FrameMessage::messageCallback()
{
    // enterFrame and leaveFrame bracket the frame, so framesInDelivery counts it while it runs.
    if (auto* client = LiveEditorRegistry::enterFrame (serial))
    {
        client->deliverFrame();
        LiveEditorRegistry::leaveFrame (serial);

        // Outside the editor's frame, which may go away with what they bring.
        WaitingWindowEvents::deliver();
    }

    // The event is signalled even when the client has gone, so the timer thread stops waiting at
    // once.
    delivered.signal();
}
