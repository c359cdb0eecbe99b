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

std::variant<std::unique_ptr<DataFolderClaim>, juce::String>
    DataFolderClaim::take (const std::string& folder, const juce::String& whatIsUnderWay)
{
    auto& all = claimed();
    const std::scoped_lock hold (all.lock);

    if (const auto found = all.folders.find (folder); found != all.folders.end())
        return found->second;

    // Every process sees it (this one's other operations too).
    auto taken = FolderClaimFile::take (folder, FolderClaimFile::Operation::import);

    // Without a claim that every process sees there is no import: none could
    // be kept from another, nor be set right after a cut.
    if (auto* refusal = std::get_if<FolderClaimFile::Refusal> (&taken))
        return refusal->reason;

    all.folders.emplace (folder, whatIsUnderWay);
    return std::unique_ptr<DataFolderClaim> (
        new DataFolderClaim (folder, std::move (std::get<std::unique_ptr<FolderClaimFile::Held>> (taken))));
}

DataFolderClaim::DataFolderClaim (std::string folderBytes, std::unique_ptr<FolderClaimFile::Held> held)
    : folder (std::move (folderBytes)), acrossProcesses (std::move (held))
{
}

DataFolderClaim::~DataFolderClaim()
{
    // Other processes may write again before this process does: the files are
    // whole by now either way.
    locks.clear();
    acrossProcesses.reset();

    auto& all = claimed();
    const std::scoped_lock hold (all.lock);
    all.folders.erase (folder);
}

std::optional<juce::String> DataFolderClaim::closeWrites()
{
    // Each write holds the process lock from before it looks at its file
    // until it has written it, and every write that starts from now on is
    // refused: once the lock has been free for a moment, none is under way.
    {
        const juce::ScopedLock writesUnderWay (SharedFileLock::getProcessLock());
    }

    // Every process's writers (theirs look at the claim as they start, and
    // hold the folder's writes while they write).
    return acrossProcesses->closeWrites();
}

std::optional<juce::String> DataFolderClaim::holdLocks (const juce::StringArray& fileNames)
{
    if (auto why = closeWrites())
        return why;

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
    {
        auto& all = claimed();
        const std::scoped_lock hold (all.lock);

        if (const auto found = all.folders.find (folder); found != all.folders.end())
            return found->second;
    }

    if (FolderClaimFile::isImportUnderWay (folder))
        return juce::String (FolderClaimFile::importUnderWay);

    return std::nullopt;
}

bool DataFolderClaim::isClaimedHere (const std::string& folder)
{
    auto& all = claimed();
    const std::scoped_lock hold (all.lock);
    return all.folders.count (folder) > 0;
}
