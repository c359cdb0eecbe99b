#pragma once

#include "core/processor/HostCallCount.h"
#include "core/processor/MessageThreadSteps.h"
#include "core/processor/ProgramPickGuard.h"
#include "core/processor/Vst3HostView.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <mutex>
#include <vector>

class ParamController;

/**
    Everything the processor tells the host: the values it changed itself,
    the user's edits in the editor with their gestures, and the latency.

    Nothing here calls the host while the host is inside one of its calls to
    the plug-in (a program, a state load or read: hostCall() counts them).
    A host may hold a lock of its own around such a call that the callback
    takes as well (Ardour does around the program calls of its preset list,
    whatever it calls itself in its forks and later releases): a callback
    inside the call would wait for the host for good. What would call the
    host there (a read-back, a latency, a refused program's correction)
    becomes a step on the plug-in's message thread that runs once no host
    call is under way (HostCallCount).

    Values. A parameter whose host change bit is set has a value the host has
    not been told; telling it clears the bit, and a value the host set itself
    never has the bit (it is never told back).
    - tellChangedValues (preset, A/B or undo in the editor; a state loaded
      outside a VST3): told at once on the calling thread, except in a VST3
      off the plug-in's message thread. JUCE's VST3 wrapper hands a value to
      the host at once only on that thread, which without an open editor is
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
      them back from the message thread after its call, with no edit and no
      value that could come back later. Until it has read them back, the
      host's older copies of the values are refused (refusesHostsOldValue,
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
      not take, an empty user slot): a VST3 host has already made the slot
      its current program (its program parameter holds it), so it reads
      everything back as above, the program the plug-in is on included; and
      as JUCE's wrapper stores the slot asked for in its controller once the
      plug-in's call has returned, the controller's program is put back from
      the message thread after the call, before the read-back. VST2 hosts ask
      the plug-in for the current program: nothing to tell.
    - discardPending: a VST3 state load, whose values JUCE's wrapper hands
      the host itself; a program's read-back still due goes with them
      (forgetProgramPick, which every state load calls).

    Latency. setLatency tells the host at once only on the message thread
    outside any host call; elsewhere it leaves a step for the message thread:
    posted at once from a host's thread, and from the audio thread a flag
    that a watch thread hands on within about 50 ms. A latency changed by a
    user's edit raises the editor's notice (getLatencyChanged).

    Threads: tellEditorValue, the gestures and getLatencyChanged on the
    message thread; setLatency and getLatencySamples on any thread;
    refusesHostsOldValue on any thread (lock-free); everything else on the thread
    of the host call or editor action that causes it, never the audio thread.
    detach() on the owner's thread: a step running on the message thread is
    waited for, queued ones never run.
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
    // that is telling the host something on the message thread (a read-back,
    // a latency through JUCE's wrapper) ends first: the host frees what such
    // a step calls into once the instance has gone, and a request of it that
    // reached the host's queue meanwhile would find an instance that has gone.
    // The host's thread.
    void listenerLeaves (juce::AudioProcessorListener* listener);

    void detach();

private:
    bool valuesWaitForStateRead() const;
    bool hostHearsOf (int internalIndex) const;
    bool anyPending() const;
    void clearPending();
    // The current values and program into a VST3 host's view, inside its
    // call, and its read-back: inside the call for a host that answers
    // there, else left to the message thread. None when the controller
    // cannot take them (the pending values then stay pending).
    enum class HandOver
    {
        none,
        readBack,    // read back inside the call
        readBackDue, // to be read back after it
    };
    HandOver handOverToVst3HostView();
    void sendPending();
    void tellLatencyNow();
    void readBackNow (Vst3HostView::Asked where);
    void runDeferredSteps();
    void lastHostCallEnded();

    ParamController& controller;
    Host& host;
    const bool isVst3, isVst2;
    std::atomic<int> latencySamples { 0 };
    // The latency last handed to the host: JUCE's own copy is a plain int
    // that the message thread writes, and setLatency reads this one on the
    // audio thread.
    std::atomic<int> latencyToldToHost { 0 };
    std::atomic<bool> latencyChanged { false };
    Vst3HostView vst3HostView;
    ProgramPickGuard programPickGuard;
    std::atomic<bool> readBackDue { false };
    // The parameters whose values the controller took for the host to read
    // back: told the usual way should the host refuse the read-back.
    std::mutex handedOverLock;
    std::vector<int> handedOver;
    // Looks the message thread still takes at the controller's program after
    // a refused program (see runDeferredSteps).
    std::atomic<int> programLooksLeft { 0 };
    // The millisecond counter before which the second look waits (0: none).
    std::atomic<juce::uint32> nextProgramLook { 0 };
    // Set by a step that found a host call under way: the end of the last
    // call posts the step again.
    std::atomic<bool> stepsHeldBack { false };
    // Last but one: its end posts a step.
    HostCallCount hostCalls { [this] { lastHostCallEnded(); } };
    // Last: its steps use everything above, and it stops them first.
    MessageThreadSteps messageThreadSteps { [this] { runDeferredSteps(); } };

    JUCE_DECLARE_NON_COPYABLE (HostNotices)
};
