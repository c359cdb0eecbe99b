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

bool HostNotices::isTheHostsUiThread()
{
    // The wrapper's message thread is a juce::Thread; a host's thread never is
    // one of this plug-in's JUCE.
    return juce::MessageManager::existsAndIsCurrentThread() && juce::Thread::getCurrentThread() == nullptr;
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

bool HostNotices::handOverToVst3HostView (const std::vector<float>* guardValues)
{
    if (! vst3HostView.canReload())
        return false;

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

        return false;
    }

    {
        const std::lock_guard held (handedOverLock);
        handedOver.insert (handedOver.end(), cleared.begin(), cleared.end());
    }

    // Until the host has read the program back, its old copies stay out:
    // armed before the read-back is asked, which disarms it.
    if (guardValues != nullptr)
        programPickGuard.arm (*guardValues);

    // A step after the call asks the host to read back, on whatever thread
    // serves the plug-in's messages then (see the class notes); a counted
    // call under way holds it back until the call's end.
    readBackDue = true;
    messageThreadSteps.postDeferred();
    return true;
}

void HostNotices::tellProgramValues (const std::vector<float>& valuesBeforePick)
{
    if (! anyPending())
        return;

    if (handOverToVst3HostView (&valuesBeforePick))
        return;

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
    // Only a VST3 host keeps a program of its own, in the wrapper's
    // controller: the patched wrapper leaves its program parameter on the
    // program the plug-in is on, and the host reads it back.
    if (vst3HostView.canReload() && ! handOverToVst3HostView (nullptr))
        tellChangedValues();
}

void HostNotices::tellStateValues()
{
    // The host reads every value back itself after its load: it is asked
    // nothing. A host without a handler, or whose controller cannot take the
    // values here, has them from JUCE's setComponentState, which it calls
    // next.
    clearPending();
    [[maybe_unused]] const bool inTheController = vst3HostView.handOver (host.getHostValues(), host.getCurrentProgram());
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
    // The edit controller leaves in the host's terminate(): a step asking
    // the host now is waited for (the host's end of the instance waits for
    // JUCE's message thread anyway), and the view lets go of controller and
    // handler before the next one, which then finds nothing to ask.
    if (vst3HostView.isEditController (listener))
        messageThreadSteps.withNoStepRunning ([this, listener] { vst3HostView.listenerRemoved (listener); });
    else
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
void HostNotices::tellLatency()
{
    // The latency alone: a general display update would also make a VST3
    // host read back every value from the wrapper's controller, whose copies
    // may be older than what the host has set meanwhile. One thread at a
    // time; one that finds another telling leaves it the newest latency,
    // which that one tells before it lets go (a teller on the host's UI
    // thread may be held inside the host until the host's call returns).
    while (latencyUntold() && ! latencyTeller.exchange (true))
    {
        // A prepare tells its latency at once on the host's thread, past the
        // teller (setLatencyWithoutNotice): when it comes while this one is
        // telling an older latency, the older one may land last. So this
        // one tells again until what it told last is still the newest.
        for (auto samples = latencySamples.load();; samples = latencySamples.load())
        {
            latencyToldToHost = samples;
            host.tellLatency (samples);

            if (latencySamples.load() == samples)
                break;
        }

        latencyTeller = false;
    }
}

void HostNotices::readBack (Vst3HostView::AskedOn thread)
{
    std::vector<int> told;
    int program = -1;
    bool due = false;

    // The values the host reads back are the processor's as no call of the
    // host's is changing them: a call that began meanwhile (it counts itself
    // before it takes the lock) holds the read-back back to its end, which
    // posts it again; a state load forgets it.
    const auto request = [&]() -> std::optional<Vst3HostView::Request> {
        const std::lock_guard values (valuesLock);
        stepsHeldBack = true;

        if (hostCalls.anyInProgress())
            return std::nullopt;

        stepsHeldBack = false;
        due = readBackDue.exchange (false);

        if (! due)
            return std::nullopt;

        {
            const std::lock_guard held (handedOverLock);
            told.swap (handedOver);
        }

        program = host.getCurrentProgram();
        return vst3HostView.prepareReadBack (host.getHostValues(), program, thread);
    }();

    if (! due)
        return;

    auto result = Vst3HostView::ReadBack::unavailable;

    if (request.has_value())
    {
        result = request->readBack();

        // A host that holds the read-back until its call returns answers
        // once JUCE's wrapper has stored the program position the host asked
        // for; the program's own position goes back before the host hears
        // which program is loaded (see Vst3HostView::showProgram). A program
        // picked meanwhile is not named: its own read-back names it.
        if (result == Vst3HostView::ReadBack::done && request->tellsProgram() && showProgram (program))
            request->tellProgram();
    }

    // The host's view now holds the program's values: what it sets from
    // here on is its user's, unless an old copy of its came in meanwhile,
    // which asks for this read-back again and keeps the guard.
    if (! readBackDue.load())
        programPickGuard.disarm();

    if (result == Vst3HostView::ReadBack::done)
        return;

    // A host that refused to read back (or whose controller went) has not
    // seen the values: it is told them the usual way, outside its calls.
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

    // The host's UI thread (a view attached to its run loop) hears
    // everything; JUCE's own thread, which serves the messages otherwise,
    // asks for the read-back and tells the latency, as JUCE's wrapper asks
    // from there, and names no program (see the class notes).
    const auto thread = isTheHostsUiThread() ? Vst3HostView::AskedOn::hostsUiThread : Vst3HostView::AskedOn::jucesMessageThread;

    if (latencyUntold())
        tellLatency();

    if (readBackDue.load())
        readBack (thread);
}

bool HostNotices::showProgram (int program)
{
    const std::lock_guard values (valuesLock);

    if (host.getCurrentProgram() != program)
        return false;

    vst3HostView.showProgram (program);
    return true;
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

    // From the audio thread telling the host could block or allocate. On the
    // message thread JUCE's VST3 wrapper calls the host at once, and the
    // caller holds the processor's callback lock (every push into the signal
    // path does): a host that holds its own lock through process(), which
    // then waits for the callback lock, would wait for this thread while this
    // thread waits for it. So there the step after the lock tells it. Off the
    // message thread JUCE's wrappers post what they ask of the host to their
    // message thread.
    if (mayBeAudioThread)
        messageThreadSteps.requestDeferred();
    else if (! juce::MessageManager::existsAndIsCurrentThread())
        tellLatency();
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
