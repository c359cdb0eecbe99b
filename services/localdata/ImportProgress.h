#pragma once

#include <atomic>

// How far a local data import has come, for the settings page to show while
// the import runs on a thread of its own: the step it is at and, where the
// step knows how many files it writes (the package's entries unpacked, the
// data's files copied for a backup), how many of them are written.
//
// The import's thread writes it; any thread reads it. The figures are for
// showing only: a look may find a step's count from a moment before.
class ImportProgress
{
public:
    enum class Step
    {
        starting,  // waiting for writes under way, taking the settings locks
        unpacking, // the package into a work folder, each entry checked
        backingUp, // the current data into the backup folder
        replacing, // the new data in place of the old
        ended
    };

    // The import's thread: a step begins; filesExpected is 0 when it writes
    // no files one by one (renames).
    void begin (Step next, int filesExpected = 0) noexcept
    {
        done.store (0, std::memory_order_relaxed);
        expected.store (filesExpected, std::memory_order_relaxed);
        step.store (next, std::memory_order_release);
    }

    // The import's thread: one more file of the step written.
    void fileWritten() noexcept { done.fetch_add (1, std::memory_order_relaxed); }

    struct Seen
    {
        Step step;
        int filesWritten;
        int filesExpected; // 0: not counted
    };

    // Any thread.
    [[nodiscard]] Seen look() const noexcept
    {
        return { step.load (std::memory_order_acquire), done.load (std::memory_order_relaxed),
                 expected.load (std::memory_order_relaxed) };
    }

private:
    std::atomic<Step> step { Step::starting };
    std::atomic<int> done { 0 }, expected { 0 };
};
