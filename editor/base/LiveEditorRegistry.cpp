/*
 * Keeps the process-wide list of live frame clients as serial and pointer pairs, guarded by one
 * critical section. A frame message carries only a serial: enterFrame resolves it under the lock
 * and counts a frame in delivery. leaveFrame looks the client up again, so a client removed during
 * its own frame is not touched.
 */
#include "editor/base/LiveEditorRegistry.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <utility>

namespace
{
// Serials start at 1 and only grow, so within a run a serial is never reused for a new client.
std::atomic<uint64_t> nextSerial { 1 };

struct Registry
{
    juce::CriticalSection lock;
    std::vector<std::pair<uint64_t, FrameClient*>> clients;

    FrameClient* find (uint64_t serial) const
    {
        for (const auto& [s, client] : clients)
            if (s == serial)
                return client;

        return nullptr;
    }
};

Registry& registry()
{
    // This is a function-local static, built on first use from any thread.
    static Registry instance;
    return instance;
}
} // namespace

FrameClient::FrameClient() noexcept : serial (nextSerial.fetch_add (1)) {}

void LiveEditorRegistry::add (FrameClient& client)
{
    auto& r = registry();
    const juce::ScopedLock sl (r.lock);

    // Adding a client that is already present does nothing.
    if (r.find (client.getFrameSerial()) == nullptr)
        r.clients.emplace_back (client.getFrameSerial(), &client);
}

void LiveEditorRegistry::remove (FrameClient& client)
{
    auto& r = registry();
    const juce::ScopedLock sl (r.lock);
    // Removal matches by pointer, not by serial.
    std::erase_if (r.clients, [&client] (const auto& entry) { return entry.second == &client; });
}

bool LiveEditorRegistry::contains (uint64_t serial)
{
    auto& r = registry();
    const juce::ScopedLock sl (r.lock);
    return r.find (serial) != nullptr;
}

int LiveEditorRegistry::size()
{
    auto& r = registry();
    const juce::ScopedLock sl (r.lock);
    return (int) r.clients.size();
}

// The list is copied under the lock, but a client may leave the registry once the lock is
// released.
std::vector<FrameClient*> LiveEditorRegistry::liveClients()
{
    auto& r = registry();
    const juce::ScopedLock sl (r.lock);

    std::vector<FrameClient*> result;
    result.reserve (r.clients.size());

    for (const auto& entry : r.clients)
        result.push_back (entry.second);

    return result;
}

FrameClient* LiveEditorRegistry::enterFrame (uint64_t serial)
{
    auto& r = registry();
    const juce::ScopedLock sl (r.lock);

    auto* client = r.find (serial);

    if (client != nullptr)
        ++client->framesInDelivery;

    return client;
}

void LiveEditorRegistry::leaveFrame (uint64_t serial)
{
    auto& r = registry();
    const juce::ScopedLock sl (r.lock);

    // The client is found again rather than kept from enterFrame, because it may have been removed
    // in between.
    if (auto* client = r.find (serial))
        --client->framesInDelivery;
}
