#pragma once

#include "core/processor/HostCallCount.h"
#include "core/processor/MessageThreadSteps.h"
#include "core/processor/ProgramPickGuard.h"
#include "core/processor/Vst3HostView.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <optional>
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
    list), and any host may, whatever it calls itself. No thread of the
    plug-in's own calls the host either: VST3 wants every call of the
    component handler on the host's UI thread. What the host has to learn
    from such a call (its values and program read back, the latency) is a
    step of the plug-in's message thread (MessageThreadSteps), posted inside
    the call from whatever thread it comes on, and run after it:
    - on the host's UI thread where that thread drives the plug-in's message
      thread (a view attached to the host's run loop): the read-back, the
      program list's notice and the latency;
    - on JUCE's own message thread where no view is attached (never opened,
      removed and kept, released): the read-back and the latency alone,
      JUCE's path for every JUCE plug-in, which the host's end of the
      instance waits for anyway (JUCE's disconnect, and the patched
      wrapper's terminate, wait for that thread); the program list's notice
      goes to no host from there (Ardour hands it on to every plug-in object
      of its process, one of which its UI thread may be making).
    A step that finds a counted host call under way (hostCall()) leaves its
    work to the end of the last one (HostCallCount). A step posted while a
    view was attached and not run before the view went runs on JUCE's own
    thread. When the edit controller leaves (the host's terminate), a step
    running is waited for and the view lets go of controller and handler:
    nothing of the plug-in's reaches the host afterwards. The table in the
    README's "Telling the host" says who is asked what, when and on which
    thread.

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
      the values go into the controller inside the call and the host is
      asked nothing: a host reads every value back itself after it loads a
      state (JUCE's hosting; Ardour once the controller says it took the
      state, which the patched wrapper's setComponentState does), and the
      patched wrapper no longer asks inside the controller's
      setComponentState. A program's read-back still due goes with it
      (forgetProgramPick, which every state load calls).

    The read-back after a program runs on the message thread while the host
    may go on with its next calls on its own thread: Ardour loads a session's
    plug-in by picking the saved program through the controller, setting its
    own copies of the saved values and then loading the saved state, and the
    read-back can come at any point of that. It never hands the controller
    values a host call is replacing: a call that changes the values holds
    valuesChange() while it does, and the read-back takes its copy of the
    values and hands them over under the same lock, once no counted call is
    under way (else the end of the last call posts it again), and only while
    it is still due (a state load forgets it).

    Latency. setLatency hands the latency to JUCE's wrapper (setLatencySamples)
    at once off the plug-in's message thread, the host's threads inside their
    calls included: JUCE's VST3 wrapper then posts its request of the host to
    its message thread, which runs it after the call on the host's UI thread
    (a view attached) or on JUCE's own thread, and JUCE's VST2 wrapper always
    posts. On the message thread, where JUCE's VST3 wrapper would call the
    host at once, it never tells: its caller holds the callback lock, which a
    host that holds its own lock through process() waits for. It leaves a
    step there: posted at once on the message thread (an edit in the editor
    too), and from the audio thread a flag that a watch thread hands on
    within about 50 ms; the step tells it. One thread tells at a time;
    another that finds it telling leaves the newest latency to it. A latency
    changed by a user's edit raises the editor's notice (getLatencyChanged).

    Threads: tellEditorValue, the gestures and getLatencyChanged on the
    message thread; setLatency and getLatencySamples on any thread;
    refusesHostsOldValue on any thread (lock-free); everything else on the
    thread of the host call or editor action that causes it, never the audio
    thread. detach() on the owner's thread: a step running on the message
    thread is waited for, and queued ones never run.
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

    // Inside a host call that changes the processor's values (a program, a
    // state load), taken after hostCall() and held while the values change
    // and go into the edit controller: the read-back takes its copy of the
    // values and hands them over either wholly before or wholly after. On
    // the thread of the call, never the audio thread; nothing of the host's
    // is called while it is held.
    [[nodiscard]] std::unique_lock<std::recursive_mutex> valuesChange() { return std::unique_lock (valuesLock); }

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
    // controller (its terminate(): the host is ending the instance), a step
    // running on the message thread ends first, and no step calls the host
    // afterwards. The host's thread.
    void listenerLeaves (juce::AudioProcessorListener* listener);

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
    // call, and its read-back asked for in a step after the call. False
    // when the controller cannot take them (the pending values then stay
    // pending). guardValues: a program's values before the pick, whose old
    // copies are refused until the read-back.
    bool handOverToVst3HostView (const std::vector<float>* guardValues);
    void sendPending();
    bool latencyUntold() const noexcept { return latencySamples.load() != latencyToldToHost.load(); }
    void tellLatency();
    // The read-back, on the message thread this is.
    void readBack (Vst3HostView::AskedOn thread);
    // Puts the program's own position back into the controller (see
    // Vst3HostView::showProgram) while the processor is still on it; false
    // when a program picked since has replaced it.
    bool showProgram (int program);
    void runDeferredSteps();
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
    // Held while a host call changes the values and while the read-back
    // takes and hands over its copy (see valuesChange); recursive, since the
    // edit controller may pick a program inside a hand-over.
    std::recursive_mutex valuesLock;
    // The parameters whose values the controller took for the host to read
    // back: told the usual way should the host refuse the read-back.
    std::mutex handedOverLock;
    std::vector<int> handedOver;
    // Set by a step that found a host call under way: the end of the last
    // call posts the step again.
    std::atomic<bool> stepsHeldBack { false };
    // Last but one: its end posts a step.
    HostCallCount hostCalls { [this] { lastHostCallEnded(); } };
    // Last: its steps use everything above, and it stops them first.
    MessageThreadSteps messageThreadSteps { [this] { runDeferredSteps(); } };

    JUCE_DECLARE_NON_COPYABLE (HostNotices)
};
