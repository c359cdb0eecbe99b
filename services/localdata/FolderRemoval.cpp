#include "services/localdata/FolderRemoval.h"

#include "core/processor/LastInstanceRelease.h"
#include "core/settings/FolderMoves.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>


namespace
{
// One removal thread for the process, started when a folder is handed over
// and ended once none is left; finish() joins it.
class RemovalQueue
{
public:
    ~RemovalQueue() { finish(); }

    void add (const juce::File& folder)
    {
        const std::lock_guard<std::mutex> guard (lock);

        // Handed over again (a left one the next import finds) while it goes.
        if (folder == current || std::find (waiting.begin(), waiting.end(), folder) != waiting.end())
            return;

        waiting.push_back (folder);

        if (! running)
        {
            // A thread that ended on its own is joined before the next starts.
            if (worker.joinable())
                worker.join();

            running = true;
            worker = std::thread ([this] { run(); });
        }
    }

    void finish()
    {
        std::thread ending;

        {
            std::unique_lock<std::mutex> guard (lock);
            done.wait (guard, [this] { return ! running; });
            ending = std::move (worker);
        }

        if (ending.joinable())
            ending.join();
    }

private:
    void run()
    {
        juce::Thread::setCurrentThreadName ("Folder removal");

        for (;;)
        {
            juce::File next;

            {
                const std::lock_guard<std::mutex> guard (lock);

                current = juce::File();

                if (waiting.empty())
                {
                    running = false;
                    done.notify_all();
                    return;
                }

                next = current = waiting.front();
                waiting.pop_front();
            }

            if (const auto removed = FolderMoves::removeTree (next); ! removed)
                juce::Logger::writeToLog ("A replaced backup could not be removed whole: " + removed.getProblem());
        }
    }

    std::mutex lock;
    std::condition_variable done;
    std::deque<juce::File> waiting;
    juce::File current; // being removed
    std::thread worker;
    bool running = false;
};

RemovalQueue& queue()
{
    static RemovalQueue instance;
    return instance;
}
} // namespace

namespace FolderRemoval
{
void removeLater (const juce::File& folder)
{
    LastInstanceRelease::add (&finish);
    queue().add (folder);
}

void finish()
{
    queue().finish();
}
} // namespace FolderRemoval
