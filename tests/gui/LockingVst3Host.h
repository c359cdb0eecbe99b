#pragma once

#include <juce_core/juce_core.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// A VST3 host of the tests' own, written on the SDK's interface headers that
// JUCE carries, that locks as Ardour 7 does: one lock of the host's guards
// every call it makes into the plug-in (a program, a state, a parameter) and
// every process() call (taken there by try-lock, a block skipped when it is
// held), and its restartComponent takes the same lock again unless it is
// called from inside process(). A plug-in that asks the host to restart
// inside one of the host's calls would wait for the host for good: this host
// records such a request instead of waiting (restartsInsideHostCalls) and
// answers it with nothing done. Two kinds of lock (setLockKind): taken by
// every request, or only by a request with flags (a request without any
// returns at once); and the next calls may be made without the lock
// (makeCallsWithoutLock: a preset browser, a session load) before the later
// ones take it again.
//
// Its "UI thread" makes every call into the plug-in, runs queued actions and,
// while a plug-in view is attached, the run loop (Linux::IRunLoop) it hands
// the view's frame: the plug-in's file descriptors and timers. JUCE's wrapper
// then makes this thread its message thread, as it makes a host's UI thread.
// An "audio thread" processes silent stereo blocks all the while.
//
// Every callback of the plug-in's (the component handler's and the unit
// handler's) is recorded with its thread: the host's UI thread, the plug-in's
// own JUCE message thread (started by the UI thread), or another; whether
// a view was attached then, whether the UI thread was inside one of its calls
// into the plug-in, and whether the controller's terminate() had returned
// when the callback returned. The host may be slow to read back (its
// restartComponent takes a while, under its lock), and may hand a callback
// made on another thread to its UI thread and wait for it there.
//
// Like Ardour it keeps its own copy of each value (its view): a value it sets
// the way its generic controls do (setParameterAsGenericControls) goes to the
// processor through process() and to its copy, marked to be handed to the edit
// controller the next time the host reads the value (readControls, which
// Ardour's generic controls do whenever they refresh, right after a program
// too). A read-back (restartComponent with kParamValuesChanged) refreshes its
// copy from the controller; a latency change (kLatencyChanged) makes it read
// the processor's latency again; and after a state load it reads every value
// back itself, as Ardour's load_state does.
//
// Every action waits for the UI thread within the suite's hang bound and says
// whether it returned: a host frozen inside the plug-in does not return.
//
// Use from one thread (the test's); the UI and audio threads are this
// object's own.
class LockingVst3Host
{
public:
    // Loads the VST3 binary and creates, connects, activates and starts one
    // instance of its audio effect under this host name. Nothing and the
    // reason in error when a step fails.
    static std::unique_ptr<LockingVst3Host> load (const std::string& binaryPath, const juce::String& hostName,
                                                  double sampleRate, int blockSize, std::string& error);
    ~LockingVst3Host();

    LockingVst3Host (const LockingVst3Host&) = delete;
    LockingVst3Host& operator= (const LockingVst3Host&) = delete;

    // False when the host's UI thread did not come back within the hang bound.
    [[nodiscard]] bool isResponsive() const noexcept { return responsive; }

    //==============================================================================
    // The editor: created and attached into a window of the host on the X
    // server (DISPLAY); hidden as Ardour hides it when the user closes it
    // (its window unmapped, the view left attached); removed from the host's
    // window and kept (IPlugView::removed, the view object held), to be
    // attached again later; removed and released (the view object gone).
    [[nodiscard]] bool openEditor();
    [[nodiscard]] bool hideEditor();
    [[nodiscard]] bool removeEditor();
    [[nodiscard]] bool attachEditorAgain();
    [[nodiscard]] bool releaseEditor();

    enum class LockKind
    {
        everyRequest,   // restartComponent takes the lock whatever it is asked
        flaggedRequests, // a request without flags returns at once, without the lock
    };

    void setLockKind (LockKind kind);
    // The next `count` calls into the plug-in are made without the host's
    // lock; the ones after take it again.
    void makeCallsWithoutLock (int count);

    //==============================================================================
    // Programs, as a host picks them inside its lock: through the program
    // parameter (its value handed to the processor in process() and to the
    // edit controller), or by name from the program list the edit controller
    // offers (IUnitInfo), through that list's program parameter. The
    // position is the program over the steps in single precision, as Ardour
    // computes it. The host's generic controls read every value after the
    // pick when told to.
    [[nodiscard]] bool pickProgramByParameter (int program, bool controlsReadAfterwards);
    [[nodiscard]] bool pickProgramFromList (const juce::String& name, bool controlsReadAfterwards);

    // A value set as the host's generic controls set it: to the processor in
    // the next process() call and to the host's copy, to be handed to the
    // controller when the host next reads it. Plain values of the controller
    // (normalised positions).
    [[nodiscard]] bool setParameterAsGenericControls (const juce::String& parameterName, double normalised);

    // The generic controls refresh: each value the host set itself since the
    // controller last had it goes to the controller (Ardour's get_parameter).
    [[nodiscard]] bool readControls();

    // A program picked as above and, in the same turn of the host's UI
    // thread (before its loop runs again), the editor's view removed: kept,
    // or released too.
    [[nodiscard]] bool pickProgramThenRemoveEditor (int program, bool release);

    // A value the host sets under its lock, as automation or a host's own
    // control does: to the edit controller, to the processor in the next
    // process() call, and to the host's copy.
    [[nodiscard]] bool setParameter (const juce::String& parameterName, double normalised);

    // The processor's state as the host saves it (the component's getState),
    // and a load of such a state as Ardour 7.3's load_state makes it (the
    // component's setState, then the controller's setComponentState; every
    // value read back only when the controller says it took the state, else
    // after the component's state handed to the controller once more, when
    // that is taken), each under the host's lock.
    [[nodiscard]] std::optional<std::vector<char>> saveState();
    [[nodiscard]] bool loadState (const std::vector<char>& state);

    // A saved session's plug-in loaded as Ardour 7.3's VST3Plugin::set_state
    // loads it, without the host's lock: the saved program (by its name in
    // the program list) handed to the edit controller's program parameter
    // alone, then each saved value (by parameter name) into the host's copy,
    // to the processor in the next process() call and to the controller when
    // the host next reads it, then the state loaded as loadState does.
    // readBackBetween: the plug-in's read-back of the program, which comes
    // on the plug-in's own message thread while no view is attached, reads
    // the controller once the host's copies are set, and the UI thread waits
    // for it (within the hang bound) before it loads the state: the order
    // Ardour's main thread meets when that thread reads back just after it
    // has set its copies. False when the program is not listed, a
    // value is not known, the component refused the state or the read-back
    // did not come.
    [[nodiscard]] bool loadSessionState (const juce::String& programName,
                                         const std::vector<std::pair<juce::String, double>>& savedValues,
                                         const std::vector<char>& state, bool readBackBetween);

    // Waits until every value the host queued for the processor so far has
    // gone to it in a process() call that has returned. False at the hang
    // bound.
    [[nodiscard]] bool processedEverythingQueued();

    // Ends the instance on the UI thread: its view, processing, handler,
    // connection, the controller's and the component's terminate, their
    // release and the module's exit; the library stays loaded. The host is
    // of no further use afterwards but for its records. False when the
    // teardown did not return.
    [[nodiscard]] bool endInstance();

    // `call` (one of this host's actions) and the end of the instance in the
    // same turn of the UI thread, with no gap; holdingLock: the host takes
    // its lock before the call and holds it through the teardown. False when
    // either did not return.
    [[nodiscard]] bool endInstanceRightAfter (const std::function<bool (LockingVst3Host&)>& call, bool holdingLock);

    // Waits until no callback of the plug-in's is under way (within the hang
    // bound): what the records say of one that was is then complete. False
    // when one was still under way at the bound.
    [[nodiscard]] bool noCallbackUnderWay();

    // A slow host: each read-back (restartComponent with kParamValuesChanged)
    // takes this long, under the host's lock.
    void setReadBackTime (std::chrono::milliseconds time);

    // A host that hands a callback made on another thread than its UI
    // thread to its UI thread and waits there until the UI thread has run it.
    void handCallbacksToUiThread (bool shouldHand);

    // `call` (one of this host's actions), after which the UI thread answers
    // nothing more, as in a host on its way out, in the same turn; once a
    // callback of the plug-in's made on another thread waits for the UI
    // thread, the process exits (std::exit (0)) with the instance alive.
    // Other exit statuses: the call failed, the UI thread or a callback did
    // not come within the hang bound. Does not return.
    static constexpr int exitStatusCallFailed = 3, exitStatusUnanswered = 4, exitStatusNoCallbackWaited = 5;
    [[noreturn]] void exitProcessRightAfter (const std::function<bool (LockingVst3Host&)>& call);

    // Whether a thread of this name runs in the process.
    [[nodiscard]] static bool threadRunning (const juce::String& name);

    // When set, the generic controls refresh also comes just before the host
    // reads the values back in restartComponent, as Ardour's GUI thread may
    // refresh while another thread asks it to read back: the worst order.
    void readControlsDuringReadBacks (bool shouldRead);

    //==============================================================================
    // What the host sees and what the plug-in runs.
    struct View
    {
        std::vector<double> values; // the host's copies, in the controller's order (program parameter left out)
        std::vector<juce::String> names;
        double program = -1.0;       // the host's copy of the program parameter, normalised
        int latency = -1;            // what the host last read
        std::vector<double> controllerValues; // what the controller holds, in the same order
        double controllerProgram = -1.0;      // the controller's program parameter
    };

    [[nodiscard]] std::optional<View> getView();
    // The host's copy of a value by the parameter's name; nothing for none.
    [[nodiscard]] std::optional<double> hostValue (const juce::String& parameterName);

    // The processor's own state chunk (the component state), parsed.
    [[nodiscard]] std::unique_ptr<juce::XmlElement> processorState();
    // What the processor reports as its latency (IAudioProcessor).
    [[nodiscard]] std::optional<int> processorLatency();
    // The delay of an impulse through the running processor, in samples;
    // nothing when it did not come out within `window` samples.
    [[nodiscard]] std::optional<int> measureDelay (int window);

    // Runs the host's UI thread (its queue and run loop) until the condition
    // holds, within the hang bound; the condition is looked at on that thread.
    [[nodiscard]] bool runUntil (const std::function<bool()>& condition);

    //==============================================================================
    // One callback of the plug-in's.
    struct Callback
    {
        enum class Thread
        {
            hostsUi,
            pluginsMessageThread, // JUCE's own message thread of the plug-in
            other,
        };

        std::string what;         // "restart <flags>", "programList <program>", "performEdit", "beginEdit", "endEdit"
        Thread thread = Thread::other;
        std::string threadName;
        bool viewAttached = false;   // a view of the plug-in was attached to the host's run loop
        bool insideHostCall = false; // on the UI thread while it was inside one of its calls into the plug-in
        bool afterTerminate = false; // returned after the controller's terminate() had returned
    };

    // What the plug-in asked of the host.
    struct Records
    {
        int restarts = 0;
        int restartsInsideHostCalls = 0;   // each would have frozen Ardour
        int readBacks = 0;                 // kParamValuesChanged taken
        int latencyReads = 0;              // kLatencyChanged taken
        int valuesChangedByReadBacks = 0;  // Ardour takes each for an edit of its user's
        int edits = 0;                     // performEdit
        std::vector<int> programListNotices; // notifyProgramListChange, the program named
        std::vector<int> programsTakenAsLoaded; // at each notice, the program the controller names, as Ardour takes it
        int programListNoticesOffUiThread = 0; // JUCE's hosting, for one, takes them on its UI thread only
        int lockWaitsPastBound = 0;
        std::vector<Callback> callbacks;   // every callback, in the order they began
    };

    [[nodiscard]] Records getRecords() const;
    void clearRecords();

    struct Parts;

private:
    LockingVst3Host();

    std::unique_ptr<Parts> parts;
    bool responsive = true;
};
