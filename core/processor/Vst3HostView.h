#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace Steinberg
{
class FUnknown;

namespace Vst
{
class IComponentHandler;
class IEditController;
} // namespace Vst
} // namespace Steinberg

/**
    What a VST3 host shows of the plug-in's values, and the way to bring it in
    line with the processor after a program the host picked.

    A VST3 host reads values from the plug-in's edit controller. JUCE's wrapper
    keeps a copy of each value there, which it updates only on the plug-in's
    message thread, and then with an edit (performEdit) that the host takes as
    the user's: a host writing automation records it, and JUCE's own hosting
    hands it back to the plug-in later, after whatever the host did next. On
    Linux that message thread is a thread of the wrapper's own while no editor
    is open, so a program the host picks would reach its view late or never.

    VST3's way to announce a program change is restartComponent with
    kParamValuesChanged: the host then reads every value back from the edit
    controller. It is no edit: nothing is recorded, and the request carries no
    values, so one that comes late can only make the host read what the
    controller holds then. A host may hold a lock of its own around its
    program call that its restartComponent takes too (Ardour does), and any
    host may, whatever it calls itself: asked inside that call, it would wait
    for good. So the read-back is asked after the host's call on its UI
    thread where the plug-in's message thread is that thread (HostNotices).
    Where it is not (Linux with no editor attached to the host's loop), a
    host that answers a request from another thread at once while its call
    is under way holds no such lock, and is asked inside its call, on its
    own thread (answersDuringItsCalls): JUCE's hosting is one, and fails on
    a request from another thread (see readBack). A host that holds the
    request back until its call returns is asked after the call from the
    plug-in's own thread: it takes the request up itself, whatever the thread.

    - handOver (inside the host's call) gives the controller the processor's
      values through its own setParamNormalized, which tells the processor
      nothing new since the values are its own, and calls nothing of the
      host's: a host that reads the controller right after its call finds
      the program there.
    - readBack (on the message thread after the host's call, or inside it
      for a host that answers there) hands the values
      over again, since the host may have set its older copies meanwhile
      (ProgramPickGuard keeps the processor from taking them), asks the host
      to read every value back, then tells its unit handler that the program
      list's current program is the one the controller shows
      (notifyProgramListChange). Ardour 7 takes each value a read-back
      changes for an edit of the user's and marks its preset modified; on
      that notice it takes the program shown as its loaded preset again,
      unmodified. Both go to the host on its UI thread: VST3 asks for that,
      and JUCE's hosting, for one, fails off it. It rebuilds its program
      names in the notice while its own UI thread may be reading them, and
      it takes the request up later on its UI thread, where it reads the
      controller even after it has ended the instance on another thread
      meanwhile. On Linux the plug-in's message thread is the host's UI
      thread only while an editor is attached to the host's loop. Off it the
      request goes only to a host whose calls hold requests back (Ardour,
      Mixbus, or one answersDuringItsCalls found), which takes it up itself;
      the notice only to Ardour and Mixbus, which hand it to their UI thread
      themselves. Any other host is refused there, and the caller tells it
      the values the usual way.
    - showProgram puts the controller's program parameter back to the program
      the plug-in is on, telling the host nothing: JUCE's wrapper stores a
      program the processor refused there after the processor's call.

    JUCE's wrapper gives the processor the host's component handler through
    VST3ClientExtensions and registers its edit controller as a listener of
    the processor; the processor passes them on here. Without a controller or
    a handler (another format, or a host that gives no handler) nothing can
    be read back. The controller's leaving (the host ending the instance)
    waits for a read-back that is calling the host on another thread: the
    host may free what the read-back still calls into, or find a request of
    it for an instance that has gone.

    Threads: handOver, setComponentHandler and the listener calls on the
    host's thread that calls the edit controller (VST3's UI thread); readBack
    and showProgram on the plug-in's message thread, outside any call of the
    host's; never the audio thread. The handles are guarded.
*/
class Vst3HostView
{
public:
    Vst3HostView() = default;
    ~Vst3HostView();

    // The host's component handler (null when the host withdraws it).
    void setComponentHandler (Steinberg::FUnknown* handler);

    // The host's application interface, for its name.
    void setHostApplication (Steinberg::FUnknown* context);

    // A listener the processor gained or lost: the wrapper's edit controller
    // is recognised among them. When it leaves (its terminate()) the host's
    // handler is given back with it.
    void listenerAdded (juce::AudioProcessorListener* listener);
    void listenerRemoved (juce::AudioProcessorListener* listener);

    // Whether this listener is the edit controller this view holds.
    [[nodiscard]] bool isEditController (juce::AudioProcessorListener* listener) const;

    // Whether the host can be asked to read back.
    [[nodiscard]] bool canReload() const;

    // Sets the edit controller's copies to these values (the processor's host
    // parameters in JUCE's order, as their getValue gives them) and its
    // program parameter to `program`. False when nothing was handed over: no
    // controller or handler, or a controller that lists fewer parameters than
    // values (or lists the program parameter among them).
    [[nodiscard]] bool handOver (const std::vector<float>& values, int program);

    enum class ReadBack
    {
        unavailable, // no controller or handler, off the host's UI thread, or the host refused: it read nothing back
        done,        // the host has read every value back
    };

    // Where a read-back is asked.
    enum class Asked
    {
        afterTheHostsCall,   // on the host's UI thread, once its call has returned
        insideTheHostsCall,  // on the host's thread, inside its call (see answersDuringItsCalls)
        offTheHostsUiThread, // on a thread of the plug-in's own
    };

    // Hands the values and the program over again, asks the host to read
    // every value back (restartComponent with kParamValuesChanged) and, after
    // the host's call, tells its unit handler, when it has one, that the
    // program list's current program is `program`. Off the host's UI thread
    // only a host known to take requests there is asked: Ardour and Mixbus,
    // or a host whose calls hold its requests back (answersDuringItsCalls),
    // which takes each up itself whatever the thread.
    [[nodiscard]] ReadBack readBack (const std::vector<float>& values, int program, Asked where);

    // Whether the host answers a request made on another thread at once
    // while one of its calls is under way, which a host that holds a lock
    // of its own around its calls and takes it in its requests (Ardour does)
    // does not. Such a host would wait for good for a read-back asked inside
    // its call; any other host can be asked there. Found once, inside the
    // host's call on its thread, by a request without flags (nothing to do
    // for any host) from a thread of the view's own, waited for up to
    // answerWaitMs; false for Ardour and Mixbus, which are known to hold
    // such a lock (setHostApplication), and without a handler.
    [[nodiscard]] bool answersDuringItsCalls();
    static constexpr int answerWaitMs = 50;

    // Sets the edit controller's program parameter to `program` where it
    // holds another, and tells the host nothing: JUCE's wrapper stores the
    // program a host asks for in its controller after the processor's
    // setCurrentProgram has returned, a program the processor refused too,
    // and a host reads it from there whenever it reads the values back.
    // True when it was put back.
    bool showProgram (int program);

    // The normalised position of a program on a program parameter of this
    // many steps: program / steps, or the next value up that a host reading
    // it in single precision and cutting off its product with the steps
    // still takes for the program.
    [[nodiscard]] static double programPosition (int program, int stepCount);

private:
    // The controller's parameter ids in JUCE's order for this many values,
    // and its program parameter; nothing when it lists fewer (the lock held).
    struct ControllerLayout
    {
        std::vector<unsigned int> ids;
        std::optional<unsigned int> programId;
        int programSteps = 0;
    };
    [[nodiscard]] std::optional<ControllerLayout> layoutFor (size_t numValues) const;
    void handOverLocked (const ControllerLayout& layout, const std::vector<float>& values, int program);

    // Waits (lock held) until no read-back calls the host from another thread.
    void waitForCallsToHost (std::unique_lock<std::recursive_mutex>& held);
    // Waits for the request of answersDuringItsCalls to come back: a host
    // takes it up once its call has returned. Bounded: a host that never
    // lets it through leaves the thread to end on its own.
    void endAnswerQuestion();

    // The request of answersDuringItsCalls, on its thread: shared with it,
    // since that thread may outlive a view whose host never answers.
    struct AnswerQuestion
    {
        std::mutex lock;
        std::condition_variable answered;
        bool done = false;
    };
    std::mutex answerLock; // one question at a time
    std::shared_ptr<AnswerQuestion> answerQuestion;
    std::thread answerThread;
    enum class Answers
    {
        unknown,
        atOnce,
        afterItsCall,
    };
    std::atomic<Answers> answers { Answers::unknown };

    mutable std::recursive_mutex lock; // the host may call back while it is told
    std::condition_variable_any callsToHostEnded;
    int callsToHost = 0; // read-backs calling the host outside the lock
    bool hostTakesRequestsOffUiThread = false;
    std::thread::id callsToHostThread;
    Steinberg::Vst::IEditController* editController = nullptr; // the wrapper's: not counted, it leaves the listeners first
    Steinberg::Vst::IComponentHandler* componentHandler = nullptr; // counted, until the controller leaves

    JUCE_DECLARE_NON_COPYABLE (Vst3HostView)
};
