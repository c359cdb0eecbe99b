#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <pluginterfaces/base/funknown.h>

#include <atomic>
#include <set>
#include <string>
#include <vector>

// A stand-in for REAPER's extension API, reachable the two ways REAPER offers
// it: a VST3 host context that answers IReaperHostApplication, and a VST2 host
// callback. All fakes share one world whose state the tests set and inspect.
namespace FakeReaper
{
struct World
{
    std::set<std::string> missingFunctions; // names REAPER does not offer
    bool hasTake = false;
    std::string takeName;
    std::string trackName;
    int audioRunning = 0;
    std::vector<std::string> calls;      // transport calls in order
    double editCursor = -1.0;
    bool editCursorMoveView = false;
    bool editCursorSeekPlay = false;
    int lookups = 0;                     // function-name lookups made
    int nameQueries = 0;                 // take and track name reads
};

World& world();

// Clears the world and the process-wide function table.
void reset();

// A VST3 host context. With offerReaper false it answers only FUnknown.
class HostContext : public Steinberg::FUnknown
{
public:
    explicit HostContext (bool offerReaper);
    ~HostContext();

    Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID queriedIid, void** obj) override;
    Steinberg::uint32 PLUGIN_API addRef() override;
    Steinberg::uint32 PLUGIN_API release() override;

    // References held on the REAPER interface by others.
    int reaperReferences() const;

private:
    struct Reaper;
    std::atomic<int> references { 1 };
    bool offersReaper;
    std::unique_ptr<Reaper> reaper;
};

// The VST2 host callback REAPER passes (the plug-in record already bound).
std::function<juce::VSTCallbackHandler::VstHostCallbackType> makeHostCallback();
}
