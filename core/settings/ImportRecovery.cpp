#include "core/settings/ImportRecovery.h"

#include "core/settings/DataFolderSwap.h"
#include "core/settings/FolderClaimFile.h"
#include "core/settings/FolderMoves.h"
#include "core/settings/ImportJournal.h"
#include "core/settings/ImportNotices.h"
#include "core/settings/PathBytes.h"
#include "core/settings/TemporaryNames.h"
#include "core/settings/UserNotices.h"

#include <mutex>
#include <variant>
#include <vector>

namespace
{
// One recovery at a time in the process: a second thread that finds a record
// waits for the first, and then finds none.
std::mutex& recoveryLock()
{
    static std::mutex lock;
    return lock;
}

juce::File fileOfBytes (const std::string& path)
{
    return PathBytes::toFileOrNowhere (path);
}

juce::String quotedPlace (const std::string& path)
{
    return "\"" + PathBytes::readable (path) + "\"";
}

// Where the user's files may be while the swap is not set right.
juce::StringArray placesOf (const ImportJournal& journal)
{
    juce::StringArray places { quotedPlace (journal.content), quotedPlace (journal.backupFolder) };

    if (journal.aside != journal.backupFolder)
        places.add (quotedPlace (journal.aside));

    if (! journal.replacedBackup.empty())
        places.add (quotedPlace (journal.replacedBackup));

    places.add (quotedPlace (journal.incoming));
    return places;
}

// What the swap no longer needs, removed; a replaced backup that holds what
// nothing else holds is kept and told.
void clearAway (const DataFolderSwap& swap)
{
    const auto left = swap.leftovers();

    for (const auto& folder : left.toRemove)
        if (const auto removed = FolderMoves::removeTree (folder); ! removed)
            juce::Logger::writeToLog ("What an import left could not be removed whole: " + removed.getProblem());

    if (left.keptBackup.has_value())
        ImportNotices::backupKept (swap.getPlan().dataFolder, PathBytes::of (*left.keptBackup));
}

// The swap the record names finished or undone; the caller holds the claim
// with the writes closed.
std::optional<juce::String> setRight (const std::string& dataFolder)
{
    const auto content = ImportRecovery::contentOf (dataFolder);

    if (! content.has_value())
        return "the local data folder " + quotedPlace (dataFolder) + " is a link that leads round in a circle";

    auto found = ImportJournal::read (dataFolder, *content);

    if (std::holds_alternative<ImportJournal::None> (found))
        return std::nullopt;

    if (const auto* why = std::get_if<juce::String> (&found))
    {
        // Never followed: kept for whoever looks into it, and told.
        const auto aside = ImportJournal::setAside (dataFolder);
        ImportNotices::recordSetAside (dataFolder, *why,
                                       std::holds_alternative<std::string> (aside) ? std::get<std::string> (aside)
                                                                                   : ImportJournal::pathFor (dataFolder));
        return std::nullopt;
    }

    DataFolderSwap swap (std::get<ImportJournal> (std::move (found)));
    bool finished = swap.getPlan().phase == ImportJournal::Phase::swapping;
    auto result = WriteResult::written();

    if (finished)
    {
        result = swap.makeBackupFolder();

        if (result)
            result = swap.moveOldOut().result;

        if (result)
            result = swap.moveNewIn();

        // What cannot be finished is undone, the change of way recorded first.
        if (! result)
        {
            auto undone = swap.changeTo (ImportJournal::Phase::undoing);

            if (undone)
                undone = swap.moveBack();

            if (! undone)
                result = WriteResult::failed (result.getProblem() + "; " + undone.getProblem());
            else
                result = WriteResult::written(), finished = false;
        }
    }
    else
    {
        result = swap.moveBack();
    }

    if (! result)
    {
        ImportNotices::notSetRight (dataFolder, result.getProblem(), placesOf (swap.getPlan()));
        return "an interrupted local data import could not be set right (" + result.getProblem() + ")";
    }

    // What was done is kept on file before the record goes: a process that
    // ends now (a host's scanner, a host closed before any editor opened,
    // a kill) leaves it for the next editor of any process. A disk with no
    // room for the notice keeps the record in its stead, under the notice's
    // name: it tells the same, and is no longer a swap to set right.
    const auto recovered = finished ? ImportNotices::finished (dataFolder, swap.getPlan().backupFolder)
                                    : ImportNotices::undone (dataFolder);
    const auto settled = recovered.keepRecordAt.has_value() ? swap.settleInto (*recovered.keepRecordAt) : swap.settle();

    if (! settled)
    {
        // Found again at the next look, and set right (and told) then.
        ImportNotices::withdraw (recovered);
        ImportNotices::notSetRight (dataFolder, settled.getProblem(), placesOf (swap.getPlan()));
        return "an interrupted local data import could not be set right (" + settled.getProblem() + ")";
    }

    ImportNotices::setRight (dataFolder);
    UserNotices::post (recovered.notice);

    if (finished)
        clearAway (swap);

    return std::nullopt;
}

// The leftovers of finished imports: folders of an import's own inside the
// data's folder, replaced backups beside the backup folder.
struct Leftovers
{
    std::vector<juce::File> ownFolders, replacedBackups;

    bool isEmpty() const noexcept { return ownFolders.empty() && replacedBackups.empty(); }
};

Leftovers findLeftovers (const std::string& dataFolder)
{
    Leftovers found;

    // Only the folders an import of this data folder makes, by the one rule
    // for the plug-in's own (TemporaryNames::ownEntry): an entry of the
    // user's may bear the marker on another name, or be no folder.
    const auto owner = PathBytes::nameOf (dataFolder);

    if (const auto content = ImportRecovery::contentOf (dataFolder))
        if (const auto listed = FolderMoves::namesIn (fileOfBytes (*content));
            std::holds_alternative<juce::StringArray> (listed))
            for (const auto& name : std::get<juce::StringArray> (listed))
            {
                const std::string bytes (name.toRawUTF8());
                const auto own = TemporaryNames::ownEntryIn (*content, bytes, owner);

                if (own == TemporaryNames::Kind::incoming || own == TemporaryNames::Kind::aside)
                    found.ownFolders.push_back (fileOfBytes (PathBytes::join (*content, bytes)));
            }

    const auto backup = ImportRecovery::backupFolderOf (dataFolder);
    const auto beside = PathBytes::folderOf (backup);

    if (const auto listed = FolderMoves::namesIn (fileOfBytes (beside)); std::holds_alternative<juce::StringArray> (listed))
        for (const auto& name : std::get<juce::StringArray> (listed))
            if (const std::string bytes (name.toRawUTF8());
                TemporaryNames::isReplacedBackup (bytes, PathBytes::nameOf (backup)))
                found.replacedBackups.push_back (fileOfBytes (PathBytes::join (beside, bytes)));

    return found;
}

void removeFound (const std::string& dataFolder, const Leftovers& found)
{
    for (const auto& folder : found.ownFolders)
        if (const auto removed = FolderMoves::removeTree (folder); ! removed)
            juce::Logger::writeToLog ("What an import left could not be removed whole: " + removed.getProblem());

    const auto backup = fileOfBytes (ImportRecovery::backupFolderOf (dataFolder));
    const auto content = fileOfBytes (ImportRecovery::contentOf (dataFolder).value_or (dataFolder));

    for (const auto& replaced : found.replacedBackups)
    {
        if (const auto kept = DataFolderSwap::keepIfNeeded (replaced, backup, content))
            ImportNotices::backupKept (dataFolder, PathBytes::of (*kept));
        else if (const auto removed = FolderMoves::removeTree (replaced); ! removed)
            juce::Logger::writeToLog ("A replaced backup could not be removed whole: " + removed.getProblem());
    }
}
} // namespace

namespace ImportRecovery
{
std::optional<juce::String> ifInterrupted (const std::string& dataFolder)
{
    if (! ImportJournal::exists (dataFolder))
        return std::nullopt;

    const std::scoped_lock one (recoveryLock());

    if (! ImportJournal::exists (dataFolder))
        return std::nullopt;

    auto taken = FolderClaimFile::take (dataFolder, FolderClaimFile::Operation::import);

    // A live import or another recovery: the folder is theirs until they end.
    if (auto* refusal = std::get_if<FolderClaimFile::Refusal> (&taken))
        return refusal->reason;

    auto& claim = *std::get<std::unique_ptr<FolderClaimFile::Held>> (taken);

    if (auto why = claim.closeWrites())
        return why;

    return setRight (dataFolder);
}

std::optional<juce::String> whileClaimed (const std::string& dataFolder)
{
    if (! ImportJournal::exists (dataFolder))
        return std::nullopt;

    const std::scoped_lock one (recoveryLock());
    return setRight (dataFolder);
}

void removeLeftovers (const std::string& dataFolder)
{
    if (findLeftovers (dataFolder).isEmpty() || ImportJournal::exists (dataFolder))
        return;

    const auto taken = FolderClaimFile::take (dataFolder, FolderClaimFile::Operation::import);

    // Another holder is at work on the folder: the next look removes them.
    if (std::holds_alternative<FolderClaimFile::Refusal> (taken))
        return;

    removeLeftoversWhileClaimed (dataFolder);
}

void removeLeftoversWhileClaimed (const std::string& dataFolder)
{
    // An interrupted import's folders are its recovery's to move.
    if (ImportJournal::exists (dataFolder))
        return;

    if (const auto found = findLeftovers (dataFolder); ! found.isEmpty())
        removeFound (dataFolder, found);
}

std::optional<std::string> contentOf (const std::string& dataFolder)
{
    auto folder = dataFolder;

    // As many hops as the system itself follows before it gives up.
    for (int hops = 0; hops < 40; ++hops)
    {
        const auto target = PathBytes::linkTarget (folder);

        if (! target.has_value())
            return folder;

        folder = *target;
    }

    return std::nullopt;
}

std::string workFolderOf (const std::string& dataFolder)
{
    return dataFolder + ".temp";
}

std::string backupFolderOf (const std::string& dataFolder)
{
    return dataFolder + ".old";
}
} // namespace ImportRecovery
