#pragma once

#include "core/processor/HostCallCount.h"
#include "core/processor/HostRequestThread.h"
#include "core/processor/MessageThreadSteps.h"
#include "core/processor/ProgramPickGuard.h"
#include "core/processor/Vst3HostView.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <vector>

class ParamController;

/**
    Everything the processor tells the host: the values it changed itself,
    the user's edits in the editor with their gestures, and the latency.

    Nothing here calls the host, or waits for anything that may wait for the
    host, while the host is inside one of its calls to the plug-in (a
    program, a state load or read, a parameter it sets, its view's calls): a
    host may hold a lock of its own around such a call that its callbacks
    take as well (Ardour holds one around the program calls of its preset
    list), and any host may, whatever it calls itself. What the host has to
    learn from such a call (its values and program read back, the latency)
    is asked after the call:
    - on the host's UI thread, where that thread drives the plug-in's message
      thread (a view attached to the host's run loop): a step of the message
      thread (MessageThreadSteps) posted inside the call runs after it;
    - otherwise by the plug-in's request thread (HostRequestThread), whose
      request the host's call waits for only until the thread has begun it;
      a host that locks lets it through after its call, one that does not
      has it begun (though not always answered) before its call returns;
    - the latency inside a call off the message thread goes to JUCE's wrapper
      at once, which asks the host from its message thread after the call
      (see Latency).
    A step that finds a counted host call under way on another thread
    (hostCall()) leaves its work to the end of the last one (HostCallCount).
    A step that runs on a thread of JUCE's own (no view attached to the
    host's loop any more) calls nothing of the host's: it hands what is due
    to the request thread. So does the editor's leaving on the host's UI
    thread (editorLeaves, inside the host's call that removes its view), so
    that nothing posted while the view was attached waits for a thread that
    no longer serves it. The table in the README's "Telling the host" says
    who is asked what, when and on which thread.

    Values. A parameter whose host change bit is set has a value the host has
    not been told; telling it clears the bit, and a value the host set itself
    never has the bit (it is never told back).
    - tellChangedValues (preset, A/B or undo in the editor; a state loaded
      outside a VST3): told at once on the calling thread, except in a VST3
      off the plug-in's message thread. JUCE's VST3 wrapper hands a value to
      the host at once only on that thread, which without an attached view is
      a thread of its own, and JUCE's own hosting passes what it was told
      from there back to the plug-in later, after whatever the host did next;
      told during a host call that goes on to load a state, the values would
      come back over the loaded ones. There the values wait for the host's
      next state read, when tellPendingValuesBeforeStateRead tells them on
      the message thread while the host waits (withdrawn after
      stateReadTimeoutMs: a message thread held up inside the host for that
      long is stuck, and a late notice would carry values the host may have
      replaced meanwhile).
    - tellProgramValues (a program the host picked, inside its call): a VST3
      host with a component handler finds the values in the edit controller
      when its call returns (Vst3HostView::handOver) and is asked to read
      them back after its call as above, with no edit and no value that
      could come back later. Until it has read them back, the host's older
      copies of the values are refused (refusesHostsOldValue,
      ProgramPickGuard); a refused copy has gone into the edit controller's
      own copy of the value on its way, so the host is asked to read back
      once more (its read-back may have come just before the copy, on
      another thread, and have left its view on the old value). A VST2 host,
      which asked for the program, reads its values itself: nothing is told,
      neither as edits (audioMasterAutomate), which Ardour takes for the
      user's after the program (it sends the program later, from a thread of
      its own), nor as a display refresh (audioMasterUpdateDisplay), which
      Ardour takes for a change of the plug-in's state: on either it marks
      its preset modified. Elsewhere as tellChangedValues.
    - tellProgramRefused (a program the host asked for and the plug-in did
      not take, an empty user slot): a VST3 host has made the slot its own
      current program already, so it reads everything back as above, the
      program the plug-in is on included (the patched wrapper keeps its
      program parameter there). VST2 hosts ask the plug-in for the current
      program: nothing to tell.
    - tellStateValues (a VST3 state load, inside the component's setState):
      as a program, without the guard: the values go into the controller
      inside the call and the host reads them back after it (the patched
      wrapper no longer asks inside the controller's setComponentState).
      A program's read-back still due goes with it (forgetProgramPick, which
      every state load calls).

    Latency. setLatency hands the latency to JUCE's wrapper (setLatencySamples)
    at once off the plug-in's message thread, the host's threads inside their
    calls included: JUCE's VST3 wrapper then asks the host from its message
    thread, after the call on the host's UI thread or held by a host that
    locks until its call returns, and JUCE's VST2 wrapper always posts. On
    the message thread, where JUCE's VST3 wrapper would call the host at
    once, it never tells: its caller holds the callback lock, which a host
    that holds its own lock through process() waits for. It leaves a step
    there: posted at once on the message thread (an edit in the editor too),
    and from the audio thread a flag that a watch thread hands on
    within about 50 ms. A step on the host's UI thread tells it; one on
    JUCE's own thread hands it to the request thread. One thread tells at a
    time; another that finds it telling leaves the newest latency to it. A
    latency changed by a user's edit raises the editor's notice
    (getLatencyChanged).

    Threads: tellEditorValue, the gestures and getLatencyChanged on the
    message thread; setLatency and getLatencySamples on any thread;
    refusesHostsOldValue on any thread (lock-free); editorLeaves on the
    message thread; everything else on the thread of the host call or editor
    action that causes it, never the audio thread. detach() on the owner's
    thread: a step running on the message thread is waited for, queued ones
    never run, and the request thread's round never runs again.
*/
class HostNotices
{
public:
    // Where notices leave: the processor's side of JUCE's wrappers.
    struct Host
    {
        virtual ~Host() = default;
        // JUCE's setValueNotifyingHost on the host adapter of the parameter
        // at this internal index.
        virtual void tellValue (int internalIndex, float hostValue) = 0;
        virtual void tellGesture (int internalIndex, bool starting) = 0;
        // What the host parameters read now, in JUCE's order, and the
        // current program: for a VST3 host to read back.
        virtual std::vector<float> getHostValues() const = 0;
        virtual int getCurrentProgram() const = 0;
        // JUCE's setLatencySamples.
        virtual void tellLatency (int samples) = 0;
    };

    HostNotices (ParamController& controller, Host& host, juce::AudioProcessor::WrapperType wrapperType);
    ~HostNotices();

    static constexpr int stateReadTimeoutMs = 1000;

    // One of the host's calls (a program, a state load or read) under way
    // while the scope lives: on the thread of the call, never the audio thread.
    [[nodiscard]] HostCallCount::Scope hostCall() { return hostCalls.enter(); }

    void tellChangedValues();
    // valuesBeforePick: what the host parameters reported before the program
    // was selected (getHostValues).
    void tellProgramValues (const std::vector<float>& valuesBeforePick);
    void tellProgramRefused();
    // A VST3 state loaded inside the host's call (the component's setState).
    void tellStateValues();
    void tellPendingValuesBeforeStateRead();
    void discardPending();
    // A state loaded over a program the host picked: its read-back and the
    // guard of its values go.
    void forgetProgramPick();

    // Whether a value the host hands the parameter at this host position is
    // its copy from before a program it picked and has not read back yet;
    // the host is then asked to read back again.
    [[nodiscard]] bool refusesHostsOldValue (int hostPosition, float hostValue) noexcept;

    // An edit from the editor: the host is told this value, and nothing of
    // the parameter stays pending. The host hears neither value nor gesture
    // of a parameter it may not automate.
    void tellEditorValue (int internalIndex, float value);
    void beginGesture (int internalIndex);
    void endGesture (int internalIndex);

    // A push into the signal path changed the latency; the caller holds the
    // processor's callback lock, so nothing here waits for the host.
    // mayBeAudioThread: the caller may run on the audio thread (a push from
    // the audio thread's tick), where even asking JUCE which thread this is
    // would take a lock.
    void setLatency (int samples, bool mayBeAudioThread);
    // The host sees this latency at once, whatever thread this is, without
    // the editor's notice (prepareToPlay, after which hosts read it at once).
    void setLatencyWithoutNotice (int samples);
    [[nodiscard]] int getLatencySamples() const noexcept { return latencySamples.load(); }
    // Whether a user's edit changed the latency since the notice was cleared.
    bool getLatencyChanged (bool clear);

    Vst3HostView& getVst3HostView() noexcept { return vst3HostView; }

    // A listener of the processor leaves. When it is the VST3 edit
    // controller (its terminate(): the host is ending the instance), the
    // request thread ends (never waited for inside the host) and a step
    // running on the message thread ends first. The host's thread.
    void listenerLeaves (juce::AudioProcessorListener* listener);

    // The plug-in's editor goes (on the message thread): what is due for
    // the host's UI thread goes to the request thread while the host's call
    // that removes the view is under way, since the message thread may be a
    // thread of JUCE's own once it has returned.
    void editorLeaves();

    void detach();

private:
    bool valuesWaitForStateRead() const;
    bool hostHearsOf (int internalIndex) const;
    bool anyPending() const;
    void clearPending();
    // Whether this is the host's UI thread driving the plug-in's message
    // thread (a view attached to the host's loop), where a step may call the
    // host once no call of the host's is under way; JUCE's own thread, which
    // serves the queue otherwise, is no such thread.
    static bool isTheHostsUiThread();
    // The current values and program into a VST3 host's view, inside its
    // call, and its read-back asked for after the call (askAfterTheCall).
    // False when the controller cannot take them (the pending values then
    // stay pending). guardValues: a program's values before the pick, whose
    // old copies are refused until the read-back.
    bool handOverToVst3HostView (const std::vector<float>* guardValues);
    // Inside a host call: the steps due go after it (see the class notes).
    void askAfterTheCall();
    void sendPending();
    bool latencyUntold() const noexcept { return latencySamples.load() != latencyToldToHost.load(); }
    void tellLatency();
    // The read-back on this thread; toHost makes the call into the host and
    // says whether the instance still exists afterwards.
    void readBack (Vst3HostView::AskedOn thread, const std::function<bool (const std::function<void()>&)>& toHost);
    void runDeferredSteps();
    void runRequests (HostRequestThread::Crossing& crossing);
    void lastHostCallEnded();

    ParamController& controller;
    Host& host;
    const bool isVst3, isVst2;
    std::atomic<int> latencySamples { 0 };
    // The latency last handed to the host: JUCE's own copy is a plain int
    // that the telling thread writes, and setLatency reads this one on the
    // audio thread.
    std::atomic<int> latencyToldToHost { 0 };
    std::atomic<bool> latencyTeller { false }; // a thread is telling the latency
    std::atomic<bool> latencyChanged { false };
    Vst3HostView vst3HostView;
    ProgramPickGuard programPickGuard;
    std::atomic<bool> readBackDue { false };
    // The parameters whose values the controller took for the host to read
    // back: told the usual way should the host refuse the read-back.
    std::mutex handedOverLock;
    std::vector<int> handedOver;
    // Set by a step that found a host call under way: the end of the last
    // call posts the step again.
    std::atomic<bool> stepsHeldBack { false };
    // Last but two: its end posts a step.
    HostCallCount hostCalls { [this] { lastHostCallEnded(); } };
    // Last but one: its rounds use everything above.
    HostRequestThread hostRequests { [this] (HostRequestThread::Crossing& crossing) { runRequests (crossing); } };
    // Last: its steps use everything above, and it stops them first.
    MessageThreadSteps messageThreadSteps { [this] { runDeferredSteps(); } };

    JUCE_DECLARE_NON_COPYABLE (HostNotices)
};
