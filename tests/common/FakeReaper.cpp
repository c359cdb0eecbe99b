/*
 * Implements the fake REAPER API as free functions over the shared World. lookup maps each known
 * API name to a local function unless the test listed it as missing, and every lookup and name
 * read is counted. The addresses of two file-local ints serve as the track and take handles:
 * parent returns them and the name getters check them, so only handles from this fake are
 * recognised. HostContext hands out its Reaper object when asked for IReaperHostApplication, and
 * makeHostCallback serves the VST2 route through the same lookup and parent.
 */
#include "tests/common/FakeReaper.h"

#include "core/reaper/ReaperFunctionTable.h"
#include "core/reaper/ReaperHostApplication.h"

#include <cstring>

namespace FakeReaper
{
namespace
{
// Only the addresses of these ints matter, because they are the handles parent gives out.
int trackToken = 0;
int takeToken = 0;

double getCursorPosition() { return 0.0; }
int audioIsRunning() { return world().audioRunning; }

const char* getTakeName (MediaItem_Take* take)
{
    ++world().nameQueries;
    // The read is counted before the checks, so failed reads show in nameQueries too. The result
    // is nullptr when the world has no take or the handle is not this fake's take.
    if (! world().hasTake || take != reinterpret_cast<MediaItem_Take*> (&takeToken))
        return nullptr;
    return world().takeName.c_str();
}

bool getSetMediaTrackInfoString (MediaTrack* track, const char* key, char* buffer, bool set)
{
    ++world().nameQueries;
    // Only reading P_NAME on the fake track succeeds, and writes fail. No buffer size is passed,
    // so the caller's buffer must hold trackName and its terminator.
    if (track != reinterpret_cast<MediaTrack*> (&trackToken) || set || std::strcmp (key, "P_NAME") != 0)
        return false;
    std::strcpy (buffer, world().trackName.c_str());
    return true;
}

void onPlay() { world().calls.push_back ("OnPlayButton"); }
void onStop() { world().calls.push_back ("OnStopButton"); }
void onRecord() { world().calls.push_back ("CSurf_OnRecord"); }
void surfStop() { world().calls.push_back ("CSurf_OnStop"); }
void goStart() { world().calls.push_back ("CSurf_GoStart"); }

void setEditCurPos (double time, bool moveView, bool seekPlay)
{
    world().calls.push_back ("SetEditCurPos");
    world().editCursor = time;
    world().editCursorMoveView = moveView;
    world().editCursorSeekPlay = seekPlay;
}

void* lookup (const char* name)
{
    ++world().lookups;
    const std::string n (name);

    // A name listed as missing returns nullptr even when the fake implements it, and the lookup is
    // still counted.
    if (world().missingFunctions.count (n) > 0)
        return nullptr;

    if (n == "GetCursorPosition") return reinterpret_cast<void*> (&getCursorPosition);
    if (n == "Audio_IsRunning") return reinterpret_cast<void*> (&audioIsRunning);
    if (n == "GetTakeName") return reinterpret_cast<void*> (&getTakeName);
    if (n == "GetSetMediaTrackInfo_String") return reinterpret_cast<void*> (&getSetMediaTrackInfoString);
    if (n == "OnPlayButton") return reinterpret_cast<void*> (&onPlay);
    if (n == "OnStopButton") return reinterpret_cast<void*> (&onStop);
    if (n == "CSurf_OnRecord") return reinterpret_cast<void*> (&onRecord);
    if (n == "CSurf_OnStop") return reinterpret_cast<void*> (&surfStop);
    if (n == "CSurf_GoStart") return reinterpret_cast<void*> (&goStart);
    if (n == "SetEditCurPos") return reinterpret_cast<void*> (&setEditCurPos);
    return nullptr;
}

void* parent (int kind)
{
    // Kind 1 always gives the track; kind 2 gives the take only while hasTake is set; any other
    // kind gives nullptr.
    if (kind == 1)
        return &trackToken;
    if (kind == 2 && world().hasTake)
        return &takeToken;
    return nullptr;
}
}

World& world()
{
    // The function-local static is built on first use and shared by every fake in the process.
    static World state;
    return state;
}

void reset()
{
    // Assigning a fresh World resets every field, counter and call list at once.
    world() = World();
    ReaperFunctionTable::shared().clear();
}

struct HostContext::Reaper : public IReaperHostApplication
{
    std::atomic<int> references { 0 };

    Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID, void** obj) override
    {
        *obj = nullptr;
        // The Reaper object answers no interface queries; it is reached only through HostContext.
        return Steinberg::kNoInterface;
    }

    // These only count references. The object lives exactly as long as the HostContext that owns
    // it, whatever the count.
    Steinberg::uint32 PLUGIN_API addRef() override { return (Steinberg::uint32) ++references; }
    Steinberg::uint32 PLUGIN_API release() override { return (Steinberg::uint32) --references; }

    void* PLUGIN_API getReaperApi (const char* name) override { return lookup (name); }
    void* PLUGIN_API getReaperParent (Steinberg::uint32 kind) override { return parent ((int) kind); }
    void* PLUGIN_API reaperExtended (Steinberg::uint32, void*, void*, void*) override { return nullptr; }
};

HostContext::HostContext (bool offerReaper)
    : offersReaper (offerReaper), reaper (std::make_unique<Reaper>())
{
}

HostContext::~HostContext() = default;

Steinberg::tresult PLUGIN_API HostContext::queryInterface (const Steinberg::TUID queriedIid, void** obj)
{
    // The interface is handed out only when offered and when the iid matches byte for byte. It is
    // addRef'd on the way out, and reaperReferences shows that count.
    if (offersReaper && std::memcmp (queriedIid, IReaperHostApplication_iid, sizeof (Steinberg::TUID)) == 0)
    {
        reaper->addRef();
        *obj = static_cast<IReaperHostApplication*> (reaper.get());
        return Steinberg::kResultOk;
    }

    *obj = nullptr;
    return Steinberg::kNoInterface;
}

// The count starts at 1 and is never acted on; the test owns the context's lifetime.
Steinberg::uint32 PLUGIN_API HostContext::addRef() { return (Steinberg::uint32) ++references; }
Steinberg::uint32 PLUGIN_API HostContext::release() { return (Steinberg::uint32) --references; }

int HostContext::reaperReferences() const { return reaper->references.load(); }

std::function<juce::VSTCallbackHandler::VstHostCallbackType> makeHostCallback()
{
    return [] (juce::int32 opcode, juce::int32 index, juce::pointer_sized_int value, void* ptr, float) -> juce::pointer_sized_int
    {
        // Any other opcode returns 0. With the expected opcode, one index looks up the name passed
        // in ptr, another returns parent for the kind passed in value, and any other index returns
        // 0.
        if ((juce::uint32) opcode != 0xdeadbeefu)
            return 0;

        if ((juce::uint32) index == 0xdeadf00du && ptr != nullptr)
            return reinterpret_cast<juce::pointer_sized_int> (lookup (static_cast<const char*> (ptr)));

        if ((juce::uint32) index == 0xdeadf00eu)
            return reinterpret_cast<juce::pointer_sized_int> (parent ((int) value));

        return 0;
    };
}
}
