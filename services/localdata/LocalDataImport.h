#pragma once

#include "core/settings/UserNotices.h"
#include "services/localdata/ImportProgress.h"
#include "services/localdata/LocalDataManager.h"

#include <memory>
#include <mutex>
#include <optional>
#include <variant>

/**
    One local data import as the settings page starts it: run on a thread of
    its own ("Local data import"), so that the host's message thread never
    waits for the unpacking, the backup or the swap, however many files they
    take. The data folder is claimed (LocalDataManager::claimForImport) from
    the moment the import starts until it has ended, so nothing else of the
    process touches the folder meanwhile.

    The import belongs to the process, not to the page that started it: the
    page watches it (progress, then the outcome) and may close at any time.
    An outcome the page did not take (it closed first) is told the user as a
    notice (UserNotices), which the next editor shows. The last processor of
    the process waits for every import still running (LastInstanceRelease),
    so none runs while the plug-in's code is unloaded.
*/
class LocalDataImport
{
public:
    // Composes the notice that tells an outcome the page could not show
    // (none: such an outcome is not told). A plain function: it may be
    // called on the import's thread after the page is gone.
    using NoticeFor = UserNotices::Notice (*) (const LocalDataManager::ImportOutcome&, const juce::File& backupFolder);

    // Message thread. Claims the manager's data folder and starts importing
    // package; or, when the folder cannot be claimed (another import is
    // under way, the path cannot be used), why not, in words for the user.
    // Waits for nothing.
    [[nodiscard]] static std::variant<std::shared_ptr<LocalDataImport>, juce::String>
        start (const LocalDataManager& manager, const juce::File& package, NoticeFor noticeFor);

    // Any thread. How far it has come.
    [[nodiscard]] ImportProgress::Seen look() const noexcept { return progress.look(); }

    // Message thread: the outcome once the import has ended, handed out
    // once; nothing while it runs.
    [[nodiscard]] std::optional<LocalDataManager::ImportOutcome> takeOutcome();

    // Message thread: nobody will take the outcome (the page is closing). It
    // is posted as a notice, now or when the import ends.
    void abandon();

    // Any thread but the audio thread and an import's: waits until every
    // import started so far has ended, and the removals they handed over.
    static void finish();

    ~LocalDataImport();

private:
    LocalDataImport (const LocalDataManager& manager, std::unique_ptr<DataFolderClaim> claim, NoticeFor noticeFor);

    // The import's thread.
    void run (const juce::File& package);
    // The outcome posted as a notice for the next editor (lock held).
    void tellLater();

    const LocalDataManager manager;
    std::unique_ptr<DataFolderClaim> claim; // released by the import's thread when it ends
    const NoticeFor noticeFor;
    ImportProgress progress;

    std::mutex lock; // guards what follows
    std::optional<LocalDataManager::ImportOutcome> outcome;
    bool taken = false, abandoned = false;

    JUCE_DECLARE_NON_COPYABLE (LocalDataImport)
};
