#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <condition_variable>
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
    controller holds then. It is asked for only after the host's call has
    returned (HostNotices): a host may hold a lock of its own around its
    program call that its restartComponent takes too (Ardour does), and any
    host may, whatever it calls itself.

    - handOver (inside the host's call) gives the controller the processor's
      values through its own setParamNormalized, which tells the processor
      nothing new since the values are its own, and calls nothing of the
      host's: a host that reads the controller right after its call finds
      the program there.
    - readBack (on the message thread after the host's call) hands the values
      over again, since the host may have set its older copies meanwhile
      (ProgramPickGuard keeps the processor from taking them), asks the host
      to read every value back, then, on the host's UI thread only, tells
      its unit handler that the program list's current program is the one
      the controller shows (notifyProgramListChange). Ardour 7 takes each
      value a read-back changes for an edit of the user's and marks its
      preset modified; on that notice it takes the program shown as its
      loaded preset again, unmodified. Off the host's UI thread the notice
      is left out: JUCE's hosting, for one, rebuilds its program names in it
      while its own UI thread may be reading them. Only a host known to take
      it on any thread (Ardour, and Mixbus built on it, which hand it to
      their UI thread themselves) is told there too; under another name a
      host misses a notice, never more.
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
        unavailable, // no controller or handler, or the host refused: it read nothing back
        done,        // the host has read every value back
    };

    // Hands the values and the program over again, asks the host to read
    // every value back (restartComponent with kParamValuesChanged) and tells
    // its unit handler, when it has one, that the program list's current
    // program is `program`.
    // onHostsUiThread: whether this is the host's UI thread, where any host's
    // unit handler may be told.
    [[nodiscard]] ReadBack readBack (const std::vector<float>& values, int program, bool onHostsUiThread);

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

    mutable std::recursive_mutex lock; // the host may call back while it is told
    std::condition_variable_any callsToHostEnded;
    int callsToHost = 0; // read-backs calling the host outside the lock
    bool hostTakesProgramListOffUiThread = false;
    std::thread::id callsToHostThread;
    Steinberg::Vst::IEditController* editController = nullptr; // the wrapper's: not counted, it leaves the listeners first
    Steinberg::Vst::IComponentHandler* componentHandler = nullptr; // counted, until the controller leaves

    JUCE_DECLARE_NON_COPYABLE (Vst3HostView)
};
