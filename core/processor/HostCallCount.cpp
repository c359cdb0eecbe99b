/*
 * Scopes count the host's calls under way and run the stored callback when the count falls to
 * zero.
 */
#include "core/processor/HostCallCount.h"

HostCallCount::HostCallCount (std::function<void()> whenLastEnds) : lastEnded (std::move (whenLastEnds))
{
}

HostCallCount::Scope::Scope (HostCallCount& owner) : count (owner)
{
    ++count.calls;
}

HostCallCount::Scope::~Scope()
{
    // Only the scope that ends the last call runs the callback, and only when one was given.
    if (--count.calls == 0 && count.lastEnded)
        count.lastEnded();
}
