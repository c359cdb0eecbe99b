/*
 * Keeps a process-wide list of release function pointers behind a std::mutex. add appends each
 * distinct pointer once. releaseAll copies the list under the mutex, then calls the copy from
 * newest to oldest.
 */
#include "core/processor/LastInstanceRelease.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace LastInstanceRelease
{
namespace
{
struct Registry
{
    std::mutex lock;
    std::vector<Release> releases;
};

Registry& registry()
{
    static Registry instance;
    return instance;
}
} // namespace

void add (Release release)
{
    // Null pointers are dropped here, so releaseAll never calls through one.
    if (release == nullptr)
        return;

    auto& r = registry();
    const std::scoped_lock hold (r.lock);

    if (std::find (r.releases.begin(), r.releases.end(), release) == r.releases.end())
        r.releases.push_back (release);
}

void releaseAll()
{
    std::vector<Release> releases;
    {
        auto& r = registry();
        const std::scoped_lock hold (r.lock);
        releases = r.releases;
    }

    // Called outside the registry's own lock, so a release may register again.
    std::for_each (releases.rbegin(), releases.rend(), [] (Release release) { release(); });
}
} // namespace LastInstanceRelease
