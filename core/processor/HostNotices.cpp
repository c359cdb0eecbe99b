#include "core/processor/HostNotices.h"

#include "core/controller/ParamController.h"
#include "core/params/Parameter.h"

HostNotices::HostNotices (ParamController& paramController, Host& target, juce::AudioProcessor::WrapperType wrapperType)
    : controller (paramController), host (target), isVst3 (wrapperType == juce::AudioProcessor::wrapperType_VST3)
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

bool HostNotices::reloadVst3HostView()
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

    switch (vst3HostView.reload (host.getHostValues(), host.getCurrentProgram()))
    {
        case Vst3HostView::Reload::readBack:
            return true;

        case Vst3HostView::Reload::readBackDue:
            // Asked for from the message thread once the host's call may have returned.
            readBackDue = true;
            messageThreadSteps.requestDeferred();
            return true;

        case Vst3HostView::Reload::unavailable:
            break;
    }

    // The controller cannot take them: they are told the usual way.
    for (int index : cleared)
        parameters[index].addChangeFlags (ParameterChangeBits::host);

    return false;
}

void HostNotices::tellProgramValues()
{
    if (! anyPending())
        return;

    if (! reloadVst3HostView())
        tellChangedValues();
}

void HostNotices::tellProgramRefused()
{
    // Only a VST3 host keeps a program of its own, in the wrapper's controller.
    if (! vst3HostView.canReload())
        return;

    if (! reloadVst3HostView())
        tellChangedValues();

    // JUCE's wrapper stores the slot the host asked for in its controller
    // after this call has returned, over the program handed over above.
    programLooksLeft = 2;
    messageThreadSteps.requestDeferred();
}

void HostNotices::tellPendingValuesBeforeStateRead()
{
    if (! valuesWaitForStateRead() || ! anyPending())
        return;

    // On the wrapper's message thread, while the host waits; a notice that
    // thread cannot take up in time is withdrawn and its bits stay set.
    [[maybe_unused]] const bool told = messageThreadSteps.runNow ([this] { sendPending(); }, stateReadTimeoutMs);
}

void HostNotices::discardPending()
{
    auto& parameters = controller.getParameters();

    for (int i = 0; i < parameters.size(); ++i)
        parameters[i].testAndClearChangeFlags (ParameterChangeBits::host);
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

void HostNotices::runDeferredSteps()
{
    tellLatencyNow();

    // The controller's program first: a host asked to read back reads it too.
    // A look that finds nothing to put back came before the wrapper stored
    // the refused slot (the host's thread held up just after the plug-in's
    // call): it looks once more later, and a read-back waits for that.
    if (const int looks = programLooksLeft.exchange (0); looks > 0)
    {
        if (! vst3HostView.showProgram (host.getCurrentProgram()) && looks > 1)
        {
            programLooksLeft = looks - 1;
            messageThreadSteps.requestDeferred();
            return;
        }
    }

    if (readBackDue.exchange (false))
        vst3HostView.readBack();
}

void HostNotices::setLatency (int samples, bool mayBeAudioThread)
{
    if (samples == latencyToldToHost.load() && samples == latencySamples.load())
        return;

    const int old = latencySamples.exchange (samples);

    // Telling the host from the audio thread could block or allocate, and
    // from a host thread could call the host back inside a flush.
    if (! mayBeAudioThread && juce::MessageManager::existsAndIsCurrentThread())
        tellLatencyNow();
    else
        messageThreadSteps.requestDeferred();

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
