#pragma once

#include "core/processor/MessageThreadSteps.h"
#include "core/processor/Vst3HostView.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <vector>

class ParamController;

/**
    Everything the processor tells the host: the values it changed itself,
    the user's edits in the editor with their gestures, and the latency.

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
      host with a component handler reads every value back from the edit
      controller (Vst3HostView), with no edit and no value that could come
      back later; Ardour does so from the message thread just after its
      call. Elsewhere as tellChangedValues.
    - tellProgramRefused (a program the host asked for and the plug-in did
      not take, an empty user slot): a VST3 host has already made the slot
      its current program (its program parameter holds it), so it reads
      everything back as above, the program the plug-in is on included; and
      as JUCE's wrapper stores the slot asked for in its controller once the
      plug-in's call has returned, the controller's program is put back from
      the message thread after the call. VST2 hosts ask the plug-in for the
      current program: nothing to tell.
    - discardPending: a VST3 state load, whose values JUCE's wrapper hands
      the host itself.

    Latency. setLatency on the message thread tells the host at once;
    elsewhere (the audio thread included) it only raises a flag, which a
    watch thread hands to the message thread within about 50 ms. A latency
    changed by a user's edit raises the editor's notice (getLatencyChanged).

    Threads: tellEditorValue, the gestures and getLatencyChanged on the
    message thread; setLatency and getLatencySamples on any thread;
    everything else on the thread of the host call or editor action that
    causes it, never the audio thread. detach() on the owner's thread: a
    step running on the message thread is waited for, queued ones never run.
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

    void tellChangedValues();
    void tellProgramValues();
    void tellProgramRefused();
    void tellPendingValuesBeforeStateRead();
    void discardPending();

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

    void detach();

private:
    bool valuesWaitForStateRead() const;
    bool hostHearsOf (int internalIndex) const;
    bool anyPending() const;
    // Every value and the current program to a VST3 host that gave a
    // handler, as tellProgramValues describes; false when nothing reached it
    // (the pending values then stay pending).
    bool reloadVst3HostView();
    void sendPending();
    void tellLatencyNow();
    void runDeferredSteps();

    ParamController& controller;
    Host& host;
    const bool isVst3;
    std::atomic<int> latencySamples { 0 };
    // The latency last handed to the host: JUCE's own copy is a plain int
    // that the message thread writes, and setLatency reads this one on the
    // audio thread.
    std::atomic<int> latencyToldToHost { 0 };
    std::atomic<bool> latencyChanged { false };
    Vst3HostView vst3HostView;
    std::atomic<bool> readBackDue { false };
    // Looks the message thread still takes at the controller's program after
    // a refused program (see runDeferredSteps).
    std::atomic<int> programLooksLeft { 0 };
    // Last: its steps use everything above, and it stops them first.
    MessageThreadSteps messageThreadSteps { [this] { runDeferredSteps(); } };

    JUCE_DECLARE_NON_COPYABLE (HostNotices)
};
