#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>

#include "core/reaper/ReaperFunctionTable.h"

namespace Steinberg { class FUnknown; }
class IReaperHostApplication;

// One instance's way into REAPER's extension API: either the VST3 host
// interface REAPER offers, or the VST2 host callback. Created only when the host
// is REAPER and offers the API (checked through GetCursorPosition); every call
// is skipped when REAPER lacks the function.
class ReaperApi
{
public:
    using HostCallback = std::function<juce::VSTCallbackHandler::VstHostCallbackType>;

    static constexpr int parentTrack = 1;
    static constexpr int parentTake = 2;

    // The VST3 route: asks the host context for REAPER's interface. Null when
    // the context is null, is not REAPER, or REAPER lacks GetCursorPosition.
    static std::unique_ptr<ReaperApi> fromHostContext (Steinberg::FUnknown* hostContext);

    // The VST2 route through the host callback (the caller has checked that the
    // host is REAPER). Null when REAPER lacks GetCursorPosition.
    static std::unique_ptr<ReaperApi> fromHostCallback (HostCallback hostCallback);

    ~ReaperApi();

    // One API function by name, straight from REAPER.
    void* getFunction (const char* name) const;

    // The track (parentTrack) or take (parentTake) the plug-in sits on.
    void* getParent (int kind) const;

    // The process-wide table of the functions we call.
    const ReaperFunctionTable& functions() const { return ReaperFunctionTable::shared(); }

    // The name of the take the plug-in sits on, else of its track; empty when
    // neither has a name or REAPER lacks the functions.
    juce::String getTakeOrTrackName() const;

    bool canTellAudioRunning() const;
    bool isAudioRunning() const;

    // Transport. Each does nothing when REAPER lacks the functions it needs.
    void play (bool shouldPlay) const;
    void record (bool shouldRecord) const;
    void goToStart() const;
    void setEditCursor (double seconds) const;

private:
    ReaperApi (HostCallback hostCallback, IReaperHostApplication* reaperHost);

    // Fills the shared table on first use, then keeps the handle only when
    // REAPER offers GetCursorPosition.
    static std::unique_ptr<ReaperApi> keepIfUsable (std::unique_ptr<ReaperApi> handle);

    HostCallback hostCallback;
    IReaperHostApplication* reaperHost = nullptr; // one reference held

    JUCE_DECLARE_NON_COPYABLE (ReaperApi)
};
