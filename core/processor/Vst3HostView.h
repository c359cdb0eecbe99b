#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <mutex>
#include <optional>
#include <vector>

namespace Steinberg
{
class FUnknown;

namespace Vst
{
class IComponentHandler;
class IEditController;
class IUnitHandler;
} // namespace Vst
} // namespace Steinberg

/**
    What a VST3 host shows of the plug-in's values, and the way to bring it in
    line with the processor after a program the host picked or a state it
    loaded.

    A VST3 host reads values from the plug-in's edit controller. JUCE's wrapper
    keeps a copy of each value there, which it updates only on the plug-in's
    message thread, and then with an edit (performEdit) that the host takes as
    the user's: a host writing automation records it, and JUCE's own hosting
    hands it back to the plug-in later, after whatever the host did next. On
    Linux that message thread is a thread of the wrapper's own while no editor
    is attached to the host's loop, so a program the host picks would reach
    its view late or never.

    VST3's way to announce such a change is restartComponent with
    kParamValuesChanged: the host then reads every value back from the edit
    controller. It is no edit: nothing is recorded, and the request carries no
    values, so one that comes late can only make the host read what the
    controller holds then. A host may hold a lock of its own around its call
    that its restartComponent takes too (Ardour does), and any host may,
    whatever it calls itself: asked inside that call, it would wait for good.
    So nothing here is asked inside the host's call; HostNotices says on
    which thread it is asked after it.

    - handOver (inside the host's call) gives the controller the processor's
      values through its own setParamNormalized, which tells the processor
      nothing new since the values are its own, and calls nothing of the
      host's: a host that reads the controller right after its call finds
      the program there.
    - prepareReadBack (outside the host's calls) hands the values over again,
      since the host may have set its older copies meanwhile
      (ProgramPickGuard keeps the processor from taking them), and makes the
      request: it has the host read every value back and, on the host's UI
      thread, then tells its unit handler that the program list's current
      program is the one the controller shows (notifyProgramListChange),
      after showProgram has put the program's own position back into the
      controller (JUCE's wrapper stores the host's position after the
      processor's call, and Ardour 7 cuts off its single-precision product
      with the steps, which may name the program below). Ardour 7 takes each
      value a read-back changes for an edit of the user's and marks its
      preset modified; on that notice it takes the program shown as its
      loaded preset again, unmodified. The notice goes to no host off its UI
      thread, whatever it calls itself: Ardour hands it on to every plug-in
      object of its process, one of which its UI thread may be making, and
      JUCE's hosting rebuilds its program names in it while its own UI
      thread may be reading them. A read-back asked on JUCE's own message
      thread is the read-back alone.

    JUCE's wrapper gives the processor the host's component handler through
    VST3ClientExtensions and registers its edit controller as a listener of
    the processor; the processor passes them on here. Without a controller or
    a handler (another format, or a host that gives no handler) nothing can
    be read back. Controller and handler go when the controller leaves (the
    host ending the instance, its terminate()): HostNotices waits for a
    request under way first, so none reaches the host afterwards.

    Threads: handOver, setComponentHandler and the listener calls on the
    host's threads; prepareReadBack, showProgram and a request's parts on the
    plug-in's message thread, outside the host's calls; never the audio
    thread. The handles are guarded, and nothing holds the guard while the
    host is called.
*/
class Vst3HostView
{
public:
    Vst3HostView() = default;
    ~Vst3HostView();

    // The host's component handler (null when the host withdraws it).
    void setComponentHandler (Steinberg::FUnknown* handler);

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

    // The thread a read-back is asked on, the plug-in's message thread either way.
    enum class AskedOn
    {
        hostsUiThread,     // the host's UI thread, driving the message thread through a view attached to its run loop
        jucesMessageThread, // JUCE's own message thread: no view attached
    };

    // A read-back made ready: it holds its own references to the host's
    // handlers and nothing of the view's. Each part calls the host: never
    // under a lock of the plug-in's.
    class Request
    {
    public:
        // Asks the host to read every value back (restartComponent with
        // kParamValuesChanged).
        [[nodiscard]] ReadBack readBack() const;

        // Whether the request tells the host's unit handler which program
        // of the list is loaded, and the telling.
        [[nodiscard]] bool tellsProgram() const noexcept { return unitHandler != nullptr; }
        void tellProgram() const;

        Request (Request&&) noexcept;
        Request& operator= (Request&&) = delete;
        Request (const Request&) = delete;
        Request& operator= (const Request&) = delete;
        ~Request();

    private:
        friend class Vst3HostView;
        Request() = default;

        Steinberg::Vst::IComponentHandler* handler = nullptr; // counted
        Steinberg::Vst::IUnitHandler* unitHandler = nullptr;  // counted; null: no notice
        int programList = 0;
        int program = -1;
    };

    // Hands the values and the program over again and makes the request for
    // asking on that thread: the program list's notice is part of it on the
    // host's UI thread only. Nothing without a controller or a handler, or
    // when the controller cannot take the values.
    [[nodiscard]] std::optional<Request> prepareReadBack (const std::vector<float>& values, int program, AskedOn thread);

    // Sets the edit controller's program parameter to the position of
    // `program` (programPosition) where it holds another, and tells the host
    // nothing: JUCE's wrapper stores the position the host asked for once
    // the processor's call has returned, which a host that reads it in
    // single precision may take for the program below it. True when it was
    // put back.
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

    mutable std::recursive_mutex lock; // the wrapper may call back into the processor while the controller takes values
    Steinberg::Vst::IEditController* editController = nullptr; // the wrapper's: not counted, it leaves the listeners first
    Steinberg::Vst::IComponentHandler* componentHandler = nullptr; // counted, until the controller leaves

    JUCE_DECLARE_NON_COPYABLE (Vst3HostView)
};
