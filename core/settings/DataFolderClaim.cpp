#include "core/settings/DataFolderClaim.h"

#include "core/settings/PathBytes.h"

#include <map>
#include <mutex>

namespace
{
// The folders claimed in this process, with the words of what claims each.
// Held only for a look or a change of the map, never while work runs.
struct Claimed
{
    std::mutex lock;
    std::map<std::string, juce::String> folders;
};

Claimed& claimed()
{
    static Claimed folders;
    return folders;
}
} // namespace

std::unique_ptr<DataFolderClaim> DataFolderClaim::take (const std::string& folder, const juce::String& whatIsUnderWay)
{
    auto& all = claimed();
    const std::scoped_lock hold (all.lock);

    if (! all.folders.emplace (folder, whatIsUnderWay).second)
        return nullptr;

    return std::unique_ptr<DataFolderClaim> (new DataFolderClaim (folder));
}

DataFolderClaim::DataFolderClaim (std::string folderBytes) : folder (std::move (folderBytes)) {}

DataFolderClaim::~DataFolderClaim()
{
    // Other processes may write again before this process does: the files are
    // whole by now either way.
    locks.clear();

    auto& all = claimed();
    const std::scoped_lock hold (all.lock);
    all.folders.erase (folder);
}

std::optional<juce::String> DataFolderClaim::holdLocks (const juce::StringArray& fileNames)
{
    // Each write holds the process lock from before it looks at its file
    // until it has written it, and every write that starts from now on is
    // refused: once the lock has been free for a moment, none is under way.
    {
        const juce::ScopedLock writesUnderWay (SharedFileLock::getProcessLock());
    }

    const auto folderFile = PathBytes::toFileOrNowhere (folder);

    for (const auto& name : fileNames)
    {
        auto lock = std::make_unique<SharedFileLock::HeldForClaim> (PathBytes::childOf (folderFile, name.toRawUTF8()));

        if (lock->isHeldElsewhere())
            return lock->getProblem();

        if (lock->isLocked())
            locks.push_back (std::move (lock));
    }

    return std::nullopt;
}

std::optional<juce::String> DataFolderClaim::whatClaims (const std::string& folder)
{
    auto& all = claimed();
    const std::scoped_lock hold (all.lock);
    const auto found = all.folders.find (folder);

    if (found == all.folders.end())
        return std::nullopt;

    return found->second;
}
