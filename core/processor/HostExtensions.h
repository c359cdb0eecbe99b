#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>
#include <optional>

namespace Steinberg
{
class FUnknown;
}

class ParamController;
class ReaperApi;

/**
    What the processor does only in particular hosts: REAPER's extension API
    (naming the instance after its take or track, whether audio runs,
    transport through the play head) and REAPER's vendor-specific VST2
    requests about parameters.

    REAPER's API arrives once per instance, through the VST3 host context or,
    in REAPER only, the VST2 host callback; the first handle that leads to a
    usable REAPER stays for the instance's life. In any other host nothing
    here is active.

    Threads: the hooks and the name on the host's message thread; the vendor
    requests on the thread the host sends them on; isAudioRunning on the
    message thread (it bounds a flush).
*/
class HostExtensions
{
public:
    using HostCallback = std::function<juce::VSTCallbackHandler::VstHostCallbackType>;

    explicit HostExtensions (ParamController& controller);
    ~HostExtensions();

    // The VST3 host context; REAPER offers its API through it.
    void setHostContext (Steinberg::FUnknown* context);
    // The VST2 host callback, used only when the host program is REAPER.
    void hostCallbackAvailable (HostCallback callback);
    // The VST2 route without the host check.
    void attachThroughHostCallback (HostCallback callback);

    ReaperApi* getReaperApi() const noexcept { return reaper.get(); }

    // The name of REAPER's take the plug-in sits on, else of its track;
    // empty outside REAPER or when neither has a name.
    [[nodiscard]] juce::String getTakeOrTrackName() const;

    // Whether audio runs, where the host can tell (REAPER with Audio_IsRunning).
    [[nodiscard]] std::optional<bool> isAudioRunning() const;

    // REAPER's vendor-specific VST2 requests, for the parameter at host
    // position `value` (a bad position reaches the placeholder parameter):
    // 8, whether it is stepped (0xBEEF or 0); 27, the text at `ptr` read as
    // that parameter's display text and written back as its normalised value
    // ("%f" in the C locale, at most 256 bytes; empty when it does not parse;
    // 0xBEEF). Anything else: 0.
    juce::pointer_sized_int handleVendorSpecific (juce::int32 index, juce::pointer_sized_int value, void* ptr);

    static constexpr juce::int32 isParameterStepped = 8;
    static constexpr juce::int32 parseParameterText = 27;
    static constexpr juce::pointer_sized_int handled = 0xBEEF;
    static constexpr size_t textLimit = 256; // bytes, terminating zero included

private:
    void attach (std::unique_ptr<ReaperApi> api);

    ParamController& controller;
    std::unique_ptr<ReaperApi> reaper;

    JUCE_DECLARE_NON_COPYABLE (HostExtensions)
};
