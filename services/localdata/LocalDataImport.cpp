#include "services/localdata/LocalDataImport.h"

#include "core/processor/LastInstanceRelease.h"
#include "core/settings/DataFolderClaim.h"
#include "services/localdata/FolderRemoval.h"

#include <atomic>
#include <functional>
#include <thread>
#include <vector>

namespace
{
// The import threads of the process; each ends on its own, and is joined at
// the next start or by finish.
class ImportThreads
{
public:
    ~ImportThreads() { finish(); }

    void add (std::function<void()> work)
    {
        const std::lock_guard<std::mutex> guard (lock);

        for (auto it = workers.begin(); it != workers.end();)
        {
            if (it->over->load())
            {
                it->thread.join();
                it = workers.erase (it);
            }
            else
            {
                ++it;
            }
        }

        auto over = std::make_shared<std::atomic<bool>> (false);
        workers.push_back ({ std::thread ([work = std::move (work), over]
                                          {
                                              juce::Thread::setCurrentThreadName ("Local data import");
                                              work();
                                              over->store (true);
                                          }),
                             over });
    }

    void finish()
    {
        std::vector<Worker> ending;

        {
            const std::lock_guard<std::mutex> guard (lock);
            ending.swap (workers);
        }

        for (auto& worker : ending)
            worker.thread.join();
    }

private:
    struct Worker
    {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> over;
    };

    std::mutex lock;
    std::vector<Worker> workers;
};

ImportThreads& importThreads()
{
    static ImportThreads threads;
    return threads;
}

// Each told outcome a notice of its own: two imports are two things to tell.
juce::String nextNoticeKey()
{
    static std::atomic<int> count { 0 };
    return "import:" + juce::String (juce::Time::currentTimeMillis()) + ":" + juce::String (++count);
}
} // namespace

std::variant<std::shared_ptr<LocalDataImport>, juce::String>
    LocalDataImport::start (const LocalDataManager& manager, const juce::File& package, NoticeFor noticeFor)
{
    if (const auto why = manager.whyUnavailable())
        return *why;

    auto claim = manager.claimForImport();

    if (auto* why = std::get_if<juce::String> (&claim))
        return *why;

    std::shared_ptr<LocalDataImport> job (
        new LocalDataImport (manager, std::move (std::get<std::unique_ptr<DataFolderClaim>> (claim)), noticeFor));

    LastInstanceRelease::add (&finish);
    importThreads().add ([job, package] { job->run (package); });
    return job;
}

LocalDataImport::LocalDataImport (const LocalDataManager& m, std::unique_ptr<DataFolderClaim> c, NoticeFor n)
    : manager (m), claim (std::move (c)), noticeFor (n)
{
}

LocalDataImport::~LocalDataImport() = default;

void LocalDataImport::run (const juce::File& package)
{
    auto result = manager.importFrom (package, *claim, progress);

    // The folder is whole again before anyone hears of the outcome.
    claim.reset();
    progress.begin (ImportProgress::Step::ended);

    const std::lock_guard<std::mutex> guard (lock);
    outcome = std::move (result);

    if (abandoned && ! taken)
        tellLater();
}

void LocalDataImport::tellLater()
{
    taken = true;

    if (noticeFor == nullptr)
        return;

    auto notice = noticeFor (*outcome, manager.getBackupFolder());
    notice.key = nextNoticeKey();
    UserNotices::post (notice);
}

std::optional<LocalDataManager::ImportOutcome> LocalDataImport::takeOutcome()
{
    const std::lock_guard<std::mutex> guard (lock);

    if (! outcome.has_value() || taken)
        return std::nullopt;

    taken = true;
    return outcome;
}

void LocalDataImport::abandon()
{
    const std::lock_guard<std::mutex> guard (lock);
    abandoned = true;

    if (outcome.has_value() && ! taken)
        tellLater();
}

void LocalDataImport::finish()
{
    importThreads().finish();
    // The imports hand the folders they replaced over to the removal thread.
    FolderRemoval::finish();
}
