/*
 * Keeps a process-wide queue of notices for the user behind one mutex. post skips a key that is
 * already waiting, and a lasting problem that was already handed out, until clear forgets it.
 * takeAll empties the queue and removes each notice's record file outside the lock. It drops a
 * notice whose file another process removed first. When a file cannot be removed, the notice is
 * still shown, followed once per file by a notice saying it will come back.
 */
#include "core/settings/UserNotices.h"

#include "core/settings/LockFolder.h"
#include "core/settings/PathBytes.h"

#include <algorithm>
#include <mutex>
#include <set>
#include <variant>

namespace
{
struct NoticeState
{
    std::mutex lock;
    std::vector<UserNotices::Notice> waiting;
    // Keys of lasting problems already handed out by takeAll.
    std::set<juce::String> told;
    // Files of notices told here that could not be removed.
    std::set<std::string> keptFiles;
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

juce::String quotedNoticeFile (const std::string& path)
{
    return "\"" + PathBytes::readable (path) + "\"";
}

// The notice kept in file comes back at every start: where, why, and what
// the user can do about it.
UserNotices::Notice keptFileNotice (const std::string& file, const juce::String& why)
{
    return { "notice-file-kept:" + PathBytes::readable (file), "Notice will be shown again",
             "The plug-in keeps the notice above in the file " + quotedNoticeFile (file)
                 + " until it has been shown, but that file could not be removed (" + why
                 + "). So the notice will be shown again each time the plug-in starts. To stop that, make the folder "
                 + quotedNoticeFile (PathBytes::folderOf (file))
                 + " writable for yourself again (nobody else should write in it), or remove the file." };
}
} // namespace

void UserNotices::post (const Notice& notice)
{
    auto& s = noticeState();
    const std::scoped_lock hold (s.lock);

    // Duplicates are judged by key alone, whatever their kind or text.
    if (isWaiting (s, notice.key))
        return;

    if (notice.kind == Notice::Kind::lastingProblem && s.told.count (notice.key) > 0)
        return;

    s.waiting.push_back (notice);
}

void UserNotices::clear (const juce::String& key)
{
    auto& s = noticeState();
    const std::scoped_lock hold (s.lock);
    // Forgetting the key lets the next post of that lasting problem be shown again.
    s.told.erase (key);
    std::erase_if (s.waiting, [&key] (const auto& n) { return n.key == key; });
}

std::vector<UserNotices::Notice> UserNotices::takeAll()
{
    auto& s = noticeState();
    std::vector<Notice> waiting;

    {
        const std::scoped_lock hold (s.lock);

        // Keys are marked as told before the files are looked at, so a notice dropped below
        // because its file was already gone still counts as told.
        for (const auto& n : s.waiting)
            if (n.kind == Notice::Kind::lastingProblem)
                s.told.insert (n.key);

        // Emptying the queue in one step means notices posted during the file work wait for the
        // next takeAll.
        waiting = std::exchange (s.waiting, {});
    }

    // Outside the lock: the files are the disk's.
    std::vector<Notice> taken;

    for (auto& n : waiting)
    {
        if (n.recordedIn.empty())
        {
            taken.push_back (std::move (n));
            continue;
        }

        const auto file = n.recordedIn;
        const auto removed = LockFolder::takeFile (file);

        // Told by another process first.
        if (std::holds_alternative<LockFolder::Absent> (removed))
            continue;

        // The notice is shown whether its file was removed or not. The lock is taken again only
        // for keptFiles.
        taken.push_back (std::move (n));
        const std::scoped_lock hold (s.lock);

        if (std::holds_alternative<LockFolder::Taken> (removed))
        {
            // A removal that succeeds forgets the file, so a later failure on it brings the
            // explaining notice once more.
            s.keptFiles.erase (file);
            continue;
        }

        const auto& why = std::get<juce::String> (removed);
        juce::Logger::writeToLog (quotedNoticeFile (file) + " could not be removed (" + why + ")");

        // insert reports true only the first time for a file, so the explaining notice directly
        // follows its notice once, not at every takeAll.
        if (s.keptFiles.insert (file).second)
            taken.push_back (keptFileNotice (file, why));
    }

    return taken;
}

bool UserNotices::toldButKept (const std::string& path)
{
    auto& s = noticeState();
    const std::scoped_lock hold (s.lock);
    return s.keptFiles.count (path) > 0;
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
    s.keptFiles.clear();
}
