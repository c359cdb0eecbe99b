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
    is no edit: nothing is recorded and nothing comes back later.

    JUCE's wrapper gives the processor the host's component handler through
    VST3ClientExtensions::setIComponentHandler and registers its edit
    controller as a listener of the processor; the processor passes both on
    here. Without either (another format, or a host that gives no handler)
    reload() does nothing and says so.

    Threads: the host's thread that calls the edit controller (VST3's UI
    thread), never the audio thread. The calls may come on different threads
    of the host; the handles are guarded.
*/
class Vst3HostView
{
public:
    Vst3HostView() = default;
    ~Vst3HostView();

    // The host's component handler (null when the host withdraws it).
    void setComponentHandler (Steinberg::FUnknown* handler);

    // A listener the processor gained or lost: the wrapper's edit controller
    // is recognised among them.
    void listenerAdded (juce::AudioProcessorListener* listener);
    void listenerRemoved (juce::AudioProcessorListener* listener);

    // Whether reload() can reach the host.
    [[nodiscard]] bool canReload() const;

    // Sets the edit controller's copies to these values (the processor's host
    // parameters in JUCE's order, as their getValue gives them) and its
    // program parameter to `program`, then asks the host to read every value
    // back. False, with nothing done, when there is no controller or handler,
    // or the controller lists fewer parameters than values.
    [[nodiscard]] bool reload (const std::vector<float>& values, int program);

private:
    mutable std::recursive_mutex lock; // the host may call back while told
    Steinberg::Vst::IEditController* editController = nullptr; // the wrapper's, not counted: it outlives its listener entry
    Steinberg::Vst::IComponentHandler* componentHandler = nullptr; // counted

    JUCE_DECLARE_NON_COPYABLE (Vst3HostView)
};
