#pragma once

#include "tests/host/Vst2MiniHost.h"

#include <mutex>
#include <utility>
#include <vector>

// Every call a VST2 plug-in made to its host (Vst2MiniHost), from whatever
// thread, with the latency the plug-in reported (AEffect::initialDelay) at
// each one.
class Vst2HostCallLog
{
public:
    struct Call
    {
        int opcode;
        int initialDelay;
    };

    // The handler to give Vst2MiniHost::load; it answers nothing itself.
    Vst2MiniHost::HostCallHandler handler()
    {
        return [this] (int opcode, int, VstIntPtr, void*, float) -> std::optional<VstIntPtr> {
            const std::lock_guard<std::mutex> guard (lock);
            calls.push_back ({ opcode, host != nullptr ? host->getInitialDelay() : -1 });
            return std::nullopt;
        };
    }

    void watch (Vst2MiniHost& loaded)
    {
        const std::lock_guard<std::mutex> guard (lock);
        host = &loaded;
    }

    // The calls logged since the last take.
    std::vector<Call> take()
    {
        const std::lock_guard<std::mutex> guard (lock);
        return std::exchange (calls, {});
    }

private:
    std::mutex lock;
    std::vector<Call> calls;
    Vst2MiniHost* host = nullptr;
};
