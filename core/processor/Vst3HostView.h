#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <mutex>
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
    line with the processor on the host's own thread.

    A VST3 host reads values from the plug-in's edit controller. JUCE's wrapper
    keeps a copy of each value there, which it updates only on the plug-in's
    message thread, and then with an edit (performEdit) that the host takes as
    the user's: a host writing automation records it, and JUCE's own hosting
    hands it back to the plug-in later, after whatever the host did next. On
    Linux that message thread is a thread of the wrapper's own while no editor
    is open, so a program the host picks would reach its view late or never.

    VST3's way to announce a program change is restartComponent with
    kParamValuesChanged: the host then reads every value back from the edit
    controller. reload() first hands the controller the processor's values
    through its own setParamNormalized (which tells the processor nothing new,
    since the values are its own), then tells the host's component handler. It
    is no edit: nothing is recorded, and the request carries no values, so one
    that comes late can only make the host read what the controller holds then.

    Ardour (and Mixbus, built on it) holds a lock of its own while it hands a
    program from its preset list to the controller, and its restartComponent
    takes the same lock: told inside that call, the host would wait for itself.
    There the values are handed over at once and the request waits for
    readBack(), which the owner calls from another thread once the host's call
    may have returned.

    JUCE's wrapper gives the processor the host's component handler and host
    context through VST3ClientExtensions and registers its edit controller as
    a listener of the processor; the processor passes them on here. Without a
    controller or a handler (another format, or a host that gives no handler)
    nothing can be reloaded.

    Threads: the host's thread that calls the edit controller (VST3's UI
    thread) for everything but readBack() and showProgram(), which run on the
    plug-in's message thread; never the audio thread. The handles are guarded.
*/
class Vst3HostView
{
public:
    Vst3HostView() = default;
    ~Vst3HostView();

    // The host's component handler (null when the host withdraws it).
    void setComponentHandler (Steinberg::FUnknown* handler);

    // The host context: which host this is.
    void setHostApplication (Steinberg::FUnknown* context);

    // A listener the processor gained or lost: the wrapper's edit controller
    // is recognised among them. When it leaves (its terminate()) the host's
    // handler is given back with it.
    void listenerAdded (juce::AudioProcessorListener* listener);
    void listenerRemoved (juce::AudioProcessorListener* listener);

    // Whether reload() can reach the host.
    [[nodiscard]] bool canReload() const;

    enum class Reload
    {
        unavailable, // no controller or handler, or the host refused to read back: nothing reached the host
        readBack,    // the host has read every value back
        readBackDue, // the controller holds the values; readBack() is due
    };

    // Sets the edit controller's copies to these values (the processor's host
    // parameters in JUCE's order, as their getValue gives them) and its
    // program parameter to `program`, then asks the host to read every value
    // back, or leaves that to readBack() where the host cannot take it inside
    // its own call. Nothing is done when the controller lists fewer
    // parameters than values.
    [[nodiscard]] Reload reload (const std::vector<float>& values, int program);

    // Asks the host to read every value back (restartComponent with
    // kParamValuesChanged); nothing without a handler.
    void readBack();

    // Sets the edit controller's program parameter to `program` where it
    // holds another, and tells the host nothing: JUCE's wrapper stores the
    // program a host asks for in its controller after the processor's
    // setCurrentProgram has returned, a program the processor refused too,
    // and a host reads it from there whenever it reads the values back.
    // True when it was put back. On the plug-in's message thread after the
    // host's call, as the wrapper's own updates of its controller are.
    bool showProgram (int program);

private:
    mutable std::recursive_mutex lock; // the host may call back while it is told
    Steinberg::Vst::IEditController* editController = nullptr; // the wrapper's: not counted, it leaves the listeners first
    Steinberg::Vst::IComponentHandler* componentHandler = nullptr; // counted, until the controller leaves
    bool readBackWaitsForHostCall = false;

    JUCE_DECLARE_NON_COPYABLE (Vst3HostView)
};
