#include "core/settings/UserNotices.h"

#include "core/settings/LockFolder.h"

#include <algorithm>
#include <mutex>
#include <set>

namespace
{
struct NoticeState
{
    std::mutex lock;
    std::vector<UserNotices::Notice> waiting;
    std::set<juce::String> told;
};

NoticeState& noticeState()
{
    static NoticeState s;
    return s;
}

bool isWaiting (const NoticeState& s, const juce::String& key)
{
    return std::any_of (s.waiting.begin(), s.waiting.end(), [&key] (const auto& n) { return n.key == key; });
}
} // namespace

void UserNotices::post (const Notice& notice)
{
    auto& s = noticeState();
    const std::scoped_lock hold (s.lock);

    if (isWaiting (s, notice.key) || s.told.count (notice.key) > 0)
        return;

    s.waiting.push_back (notice);
}

void UserNotices::clear (const juce::String& key)
{
    auto& s = noticeState();
    const std::scoped_lock hold (s.lock);
    s.told.erase (key);
    std::erase_if (s.waiting, [&key] (const auto& n) { return n.key == key; });
}

std::vector<UserNotices::Notice> UserNotices::takeAll()
{
    auto& s = noticeState();
    std::vector<Notice> taken;

    {
        const std::scoped_lock hold (s.lock);

        for (const auto& n : s.waiting)
            s.told.insert (n.key);

        taken = std::exchange (s.waiting, {});
    }

    // Outside the lock: the files are the disk's.
    std::erase_if (taken, [] (const auto& n) { return ! n.recordedIn.empty() && ! LockFolder::takeFile (n.recordedIn); });
    return taken;
}

bool UserNotices::anyWaiting()
{
    auto& s = noticeState();
    const std::scoped_lock hold (s.lock);
    return ! s.waiting.empty();
}

void UserNotices::discardAll()
{
    auto& s = noticeState();
    const std::scoped_lock hold (s.lock);
    s.waiting.clear();
    s.told.clear();
}
