/*
 * Builds a handle on REAPER's extension API from either a VST3 host context or a VST2 host
 * callback, and sends name and parent lookups through whichever one it was given. Both factories
 * pass through keepIfUsable, which fills the shared function table once, through the first
 * handle's getFunction, and drops the handle when GetCursorPosition is missing. Every later call
 * reads that shared table and skips its action when an address it needs is null.
 */
#include "core/reaper/ReaperApi.h"

#include "core/reaper/ReaperHostApplication.h"

#include <vector>

namespace
{
// REAPER's VST2 host-callback conventions for its extension API.
constexpr juce::int32 reaperOpcode = (juce::int32) 0xdeadbeefu;
constexpr juce::int32 reaperGetFunction = (juce::int32) 0xdeadf00du;
constexpr juce::int32 reaperGetParent = (juce::int32) 0xdeadf00eu;

// Track names may be long; REAPER writes at most this many bytes.
constexpr size_t trackNameBufferSize = 4096;
}

ReaperApi::ReaperApi (HostCallback callback, IReaperHostApplication* host)
    : hostCallback (std::move (callback)), reaperHost (host)
{
}

ReaperApi::~ReaperApi()
{
    if (reaperHost != nullptr)
        reaperHost->release();
}

std::unique_ptr<ReaperApi> ReaperApi::fromHostContext (Steinberg::FUnknown* hostContext)
{
    if (hostContext == nullptr)
        return {};

    void* reaperInterface = nullptr;

    if (hostContext->queryInterface (IReaperHostApplication_iid, &reaperInterface) != Steinberg::kResultOk
        || reaperInterface == nullptr)
        return {};

    // The handle owns the reference that queryInterface added, and the destructor gives it back,
    // so each early return after this point still releases it.
    std::unique_ptr<ReaperApi> handle (new ReaperApi ({}, static_cast<IReaperHostApplication*> (reaperInterface)));
    return keepIfUsable (std::move (handle));
}

std::unique_ptr<ReaperApi> ReaperApi::fromHostCallback (HostCallback callback)
{
    if (! callback)
        return {};

    std::unique_ptr<ReaperApi> handle (new ReaperApi (std::move (callback), nullptr));
    return keepIfUsable (std::move (handle));
}

std::unique_ptr<ReaperApi> ReaperApi::keepIfUsable (std::unique_ptr<ReaperApi> handle)
{
    auto& table = ReaperFunctionTable::shared();

    if (! table.filled)
    {
        // A raw pointer is enough here because fillFrom only calls the lambda during this call,
        // while the handle is still alive.
        const ReaperApi* lookupHandle = handle.get();
        table.fillFrom ([lookupHandle] (const char* name) { return lookupHandle->getFunction (name); });
    }

    // This check also runs when an earlier instance filled the table. A table filled without
    // GetCursorPosition refuses every later handle until it is cleared.
    if (table.GetCursorPosition == nullptr)
        return {}; // releases the interface reference

    return handle;
}

void* ReaperApi::getFunction (const char* name) const
{
    // Each handle is built with only one route. The host interface is tried first, and the
    // callback is only used when no interface is held.
    if (reaperHost != nullptr)
        return reaperHost->getReaperApi (name);

    if (hostCallback)
        return reinterpret_cast<void*> (hostCallback (reaperOpcode, reaperGetFunction, 0, const_cast<char*> (name), 0.0f));

    return nullptr;
}

void* ReaperApi::getParent (int kind) const
{
    if (reaperHost != nullptr)
        return reaperHost->getReaperParent ((Steinberg::uint32) kind);

    if (hostCallback)
        return reinterpret_cast<void*> (hostCallback (reaperOpcode, reaperGetParent, kind, nullptr, 0.0f));

    return nullptr;
}

juce::String ReaperApi::getTakeOrTrackName() const
{
    const auto& api = functions();
    juce::String name;

    if (api.GetTakeName != nullptr)
    {
        auto* take = static_cast<MediaItem_Take*> (getParent (parentTake));

        if (auto* takeName = api.GetTakeName (take))
            name = juce::String::fromUTF8 (takeName);
    }

    // A take that has no name falls through to the track, just as a missing take function does.
    if (name.isEmpty() && api.GetSetMediaTrackInfo_String != nullptr)
    {
        auto* track = static_cast<MediaTrack*> (getParent (parentTrack));
        std::vector<char> buffer (trackNameBufferSize, 0);

        if (api.GetSetMediaTrackInfo_String (track, "P_NAME", buffer.data(), false))
        {
            // The buffer starts zero-filled. Forcing the last byte to zero keeps the string
            // terminated even if REAPER fills all 4096 bytes.
            buffer.back() = 0;
            name = juce::String::fromUTF8 (buffer.data());
        }
    }

    return name;
}

bool ReaperApi::canTellAudioRunning() const
{
    return functions().Audio_IsRunning != nullptr;
}

bool ReaperApi::isAudioRunning() const
{
    const auto& api = functions();
    return api.Audio_IsRunning != nullptr && api.Audio_IsRunning() != 0;
}

void ReaperApi::play (bool shouldPlay) const
{
    const auto& api = functions();

    // Both addresses must be present, so a table holding only one of them leaves the transport
    // alone in either direction.
    if (api.OnPlayButton == nullptr || api.OnStopButton == nullptr)
        return;

    if (shouldPlay)
        api.OnPlayButton();
    else
        api.OnStopButton();
}

void ReaperApi::record (bool shouldRecord) const
{
    const auto& api = functions();

    // Record has the same rule as play: without both functions it does nothing.
    if (api.CSurf_OnRecord == nullptr || api.CSurf_OnStop == nullptr)
        return;

    if (shouldRecord)
        api.CSurf_OnRecord();
    else
        api.CSurf_OnStop();
}

void ReaperApi::goToStart() const
{
    if (auto* goStart = functions().CSurf_GoStart)
        goStart();
}

void ReaperApi::setEditCursor (double seconds) const
{
    if (auto* setPosition = functions().SetEditCurPos)
        setPosition (seconds, true, true);
}
