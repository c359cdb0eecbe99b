#include "core/processor/HostNotices.h"

#include "core/controller/ParamController.h"
#include "core/params/Parameter.h"

HostNotices::HostNotices (ParamController& paramController, Host& target, juce::AudioProcessor::WrapperType wrapperType)
    : controller (paramController),
      host (target),
      isVst3 (wrapperType == juce::AudioProcessor::wrapperType_VST3),
      isVst2 (wrapperType == juce::AudioProcessor::wrapperType_VST),
      programPickGuard (paramController.getParameters().size())
{
}

HostNotices::~HostNotices()
{
    detach();
}

void HostNotices::detach()
{
    messageThreadSteps.detach();
}

//==============================================================================
bool HostNotices::valuesWaitForStateRead() const
{
    return isVst3 && ! juce::MessageManager::existsAndIsCurrentThread();
}

bool HostNotices::anyPending() const
{
    auto& parameters = controller.getParameters();

    for (int i = 0; i < parameters.size(); ++i)
        if (parameters[i].hasChangeFlags (ParameterChangeBits::host))
            return true;

    return false;
}

void HostNotices::sendPending()
{
    auto& parameters = controller.getParameters();

    for (int i = 0; i < parameters.size(); ++i)
    {
        auto& parameter = parameters[i];

        if (parameter.testAndClearChangeFlags (ParameterChangeBits::host))
            host.tellValue (i, controller.getHostOrder().toHostValue (i, parameter.getValueNormalised()));
    }
}

void HostNotices::tellChangedValues()
{
    if (! valuesWaitForStateRead())
        sendPending();
}

HostNotices::HandOver HostNotices::handOverToVst3HostView()
{
    if (! vst3HostView.canReload())
        return HandOver::none;

    // No edit: the host only reads back what the processor holds, so a host
    // writing automation records nothing and nothing comes back later.
    // Cleared first, so that a change made meanwhile keeps its bit.
    auto& parameters = controller.getParameters();
    std::vector<int> cleared;

    for (int i = 0; i < parameters.size(); ++i)
        if (parameters[i].testAndClearChangeFlags (ParameterChangeBits::host))
            cleared.push_back (i);

    if (! vst3HostView.handOver (host.getHostValues(), host.getCurrentProgram()))
    {
        // The controller cannot take them: they are told the usual way.
        for (int index : cleared)
            parameters[index].addChangeFlags (ParameterChangeBits::host);

        return HandOver::none;
    }

    {
        const std::lock_guard held (handedOverLock);
        handedOver.insert (handedOver.end(), cleared.begin(), cleared.end());
    }

    // After the host's call where a step of the message thread runs on its
    // UI thread: this thread, while an editor is attached to the host's
    // loop. Otherwise the message thread is a thread of the plug-in's own.
    // A host that answers at once while its call is under way (JUCE's
    // hosting does) is asked inside the call then, on its thread: off it,
    // JUCE's hosting takes a request up later and may have ended the
    // instance by then. A host whose calls hold its requests back (Ardour)
    // is asked after the call from the message thread, and takes the
    // request up there itself.
    if (! juce::MessageManager::existsAndIsCurrentThread() && vst3HostView.answersDuringItsCalls())
    {
        readBackNow (Vst3HostView::Asked::insideTheHostsCall);
        return HandOver::readBack;
    }

    readBackDue = true;
    messageThreadSteps.postDeferred();
    return HandOver::readBackDue;
}

void HostNotices::tellProgramValues (const std::vector<float>& valuesBeforePick)
{
    if (! anyPending())
        return;

    switch (handOverToVst3HostView())
    {
        case HandOver::readBackDue:
            // Until the host has read the program back, its old copies stay out.
            programPickGuard.arm (valuesBeforePick);
            return;

        case HandOver::readBack:
            return;

        case HandOver::none:
            break;
    }

    if (isVst2)
    {
        // The host that asked for the program reads its values itself. Told
        // as edits they would reach it after its program, as the user's, and
        // asked to refresh its display it takes the plug-in's state for
        // changed: Ardour marks its preset modified on either.
        clearPending();
        return;
    }

    tellChangedValues();
}

bool HostNotices::refusesHostsOldValue (int hostPosition, float hostValue) noexcept
{
    if (! programPickGuard.refuses (hostPosition, hostValue))
        return false;

    // Only a flag: this may be the audio thread (the host's value in process()).
    readBackDue = true;
    messageThreadSteps.requestDeferred();
    return true;
}

void HostNotices::tellProgramRefused()
{
    // Only a VST3 host keeps a program of its own, in the wrapper's controller.
    if (! vst3HostView.canReload())
        return;

    const auto handOver = handOverToVst3HostView();

    if (handOver == HandOver::none)
        tellChangedValues();

    // JUCE's wrapper stores the slot the host asked for in its controller
    // after this call has returned, over the program handed over above. A
    // host that read back inside its call has its view already; any other
    // reads the program put back after the call.
    nextProgramLook = 0;
    programLooksLeft = 2;

    if (handOver != HandOver::readBack)
        readBackDue = true;

    messageThreadSteps.postDeferred();
}

void HostNotices::tellPendingValuesBeforeStateRead()
{
    if (! valuesWaitForStateRead() || ! anyPending())
        return;

    // On the wrapper's message thread, while the host waits; a notice that
    // thread cannot take up in time is withdrawn and its bits stay set.
    [[maybe_unused]] const bool told = messageThreadSteps.runNow ([this] { sendPending(); }, stateReadTimeoutMs);
}

void HostNotices::clearPending()
{
    auto& parameters = controller.getParameters();

    for (int i = 0; i < parameters.size(); ++i)
        parameters[i].testAndClearChangeFlags (ParameterChangeBits::host);
}

void HostNotices::listenerLeaves (juce::AudioProcessorListener* listener)
{
    if (vst3HostView.isEditController (listener))
        messageThreadSteps.waitForRunningStep();

    vst3HostView.listenerRemoved (listener);
}

void HostNotices::discardPending()
{
    clearPending();
    forgetProgramPick();
}

void HostNotices::forgetProgramPick()
{
    // What the host reads after a state load is the loaded state, and the
    // program it picked before is no longer what the processor runs.
    readBackDue = false;
    programPickGuard.disarm();

    const std::lock_guard held (handedOverLock);
    handedOver.clear();
}

//==============================================================================
bool HostNotices::hostHearsOf (int internalIndex) const
{
    // A parameter the host may not automate (the analyser's switches) is
    // none of its business: told, a host would take each click for an edit
    // of its session (its undo, the automation it writes).
    return ! controller.getParameters()[internalIndex].hasFlag (ParameterFlags::notAutomatable);
}

void HostNotices::tellEditorValue (int internalIndex, float value)
{
    if (hostHearsOf (internalIndex))
        host.tellValue (internalIndex, controller.getHostOrder().toHostValue (internalIndex, value));

    controller.getParameters()[internalIndex].testAndClearChangeFlags (ParameterChangeBits::host);
}

void HostNotices::beginGesture (int internalIndex)
{
    if (hostHearsOf (internalIndex))
        host.tellGesture (internalIndex, true);
}

void HostNotices::endGesture (int internalIndex)
{
    if (hostHearsOf (internalIndex))
        host.tellGesture (internalIndex, false);
}

//==============================================================================
void HostNotices::tellLatencyNow()
{
    // The latency alone: a general display update would also make a VST3
    // host read back every value from the wrapper's controller, whose copies
    // may be older than what the host has set meanwhile.
    const int samples = latencySamples.load();
    latencyToldToHost = samples;
    host.tellLatency (samples);
}

void HostNotices::readBackNow (Vst3HostView::Asked where)
{
    std::vector<int> told;

    {
        const std::lock_guard held (handedOverLock);
        told.swap (handedOver);
    }

    const auto result = vst3HostView.readBack (host.getHostValues(), host.getCurrentProgram(), where);

    // The host's view now holds the program's values: what it sets from
    // here on is its user's, unless an old copy of its came in meanwhile,
    // which asks for this read-back again and keeps the guard.
    if (! readBackDue.load())
        programPickGuard.disarm();

    if (result == Vst3HostView::ReadBack::done)
        return;

    // A host that refused to read back (or whose controller went) has not
    // seen the values: it is told them the usual way, here on the message
    // thread outside its calls.
    auto& parameters = controller.getParameters();

    for (int index : told)
        parameters[index].addChangeFlags (ParameterChangeBits::host);

    tellChangedValues();
}

void HostNotices::runDeferredSteps()
{
    // Nothing that reaches the host while one of its calls is under way on
    // another thread: the end of the last call posts this step again.
    stepsHeldBack = true;

    if (hostCalls.anyInProgress())
        return;

    stepsHeldBack = false;

    if (latencySamples.load() != latencyToldToHost.load())
        tellLatencyNow();

    // The controller's program first: a host asked to read back reads it too.
    // A look that finds nothing to put back came before the wrapper stored
    // the refused slot (the host's thread held up just after the plug-in's
    // call): it looks once more, a watch interval later, and the read-back
    // waits for that.
    if (programLooksLeft.load() > 0)
    {
        const auto now = juce::Time::getMillisecondCounter();

        if (const auto after = nextProgramLook.load(); after != 0 && (int) (now - after) < 0)
        {
            messageThreadSteps.requestDeferred();
            return;
        }

        const int looks = programLooksLeft.exchange (0);

        if (! vst3HostView.showProgram (host.getCurrentProgram()) && looks > 1)
        {
            programLooksLeft = looks - 1;
            nextProgramLook = juce::jmax (1u, now + (juce::uint32) MessageThreadSteps::watchIntervalMs);
            messageThreadSteps.requestDeferred();
            return;
        }

        nextProgramLook = 0;
    }

    // The host's UI thread is the thread of its calls, and runs this step
    // while the host drives the message thread. A thread of the plug-in's
    // own never is: on Linux JUCE's wrapper runs the message thread itself
    // while no editor is attached to the host's loop (Vst3HostView says
    // which hosts are asked there all the same).
    if (readBackDue.exchange (false))
        readBackNow (hostCalls.isThreadOfTheHostsCalls() && juce::Thread::getCurrentThread() == nullptr
                         ? Vst3HostView::Asked::afterTheHostsCall
                         : Vst3HostView::Asked::offTheHostsUiThread);
}

void HostNotices::lastHostCallEnded()
{
    if (stepsHeldBack.exchange (false))
        messageThreadSteps.postDeferred();
}

void HostNotices::setLatency (int samples, bool mayBeAudioThread)
{
    if (samples == latencyToldToHost.load() && samples == latencySamples.load())
        return;

    const int old = latencySamples.exchange (samples);

    // Telling the host from the audio thread could block or allocate, and
    // inside a host's call (a program, a state, whose flush pushes the phase
    // switch) it could wait for a lock the host holds around that call.
    if (mayBeAudioThread)
        messageThreadSteps.requestDeferred();
    else if (juce::MessageManager::existsAndIsCurrentThread() && ! hostCalls.anyInProgress())
        tellLatencyNow();
    else
        messageThreadSteps.postDeferred();

    if ((controller.getChangeBits() & ControllerChangeBits::parameterEdit) != 0 && samples != old)
        latencyChanged = true;
}

void HostNotices::setLatencyWithoutNotice (int samples)
{
    // A deferred latency step still queued finds nothing left to do.
    latencySamples = samples;
    latencyToldToHost = samples;
    host.tellLatency (samples);
}

bool HostNotices::getLatencyChanged (bool clear)
{
    return clear ? latencyChanged.exchange (false) : latencyChanged.load();
}
