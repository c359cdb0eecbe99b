#include "tests/common/LockHoldingInstance.h"

#include "core/settings/SharedFileLock.h"

#include <chrono>
#include <memory>

#include <sys/wait.h>
#include <unistd.h>

LockHoldingInstance::LockHoldingInstance (const std::vector<juce::File>& files, Then then, int workMs)
{
    int ready[2], letGo[2];

    if (::pipe (ready) != 0)
        return;

    if (::pipe (letGo) != 0)
    {
        ::close (ready[0]);
        ::close (ready[1]);
        return;
    }

    child = ::fork();

    if (child == 0)
    {
        ::close (ready[0]);
        ::close (letGo[1]);
        std::vector<std::unique_ptr<SharedFileLock>> locks;
        bool all = true;

        for (const auto& file : files)
        {
            locks.push_back (std::make_unique<SharedFileLock> (file));
            all = all && locks.back()->isLocked();
        }

        (void) ::write (ready[1], all ? "y" : "n", 1);

        if (then == Then::worksOn)
        {
            // Busy, as a write is: running all the time it holds them.
            const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds (workMs);
            volatile unsigned spin = 0;

            while (std::chrono::steady_clock::now() < until)
                spin = spin + 1;

            // Let go in the order they were taken: the last first.
            while (! locks.empty())
                locks.pop_back();
        }

        char ignored = 0;
        (void) ::read (letGo[0], &ignored, 1); // asleep until the test ends
        _exit (0);
    }

    ::close (ready[1]);
    ::close (letGo[0]);
    release = letGo[1];

    char answer = 0;
    holding = child > 0 && ::read (ready[0], &answer, 1) == 1 && answer == 'y';
    ::close (ready[0]);
}

bool LockHoldingInstance::waitForEnd()
{
    if (child <= 0)
        return false;

    if (release >= 0)
    {
        ::close (release);
        release = -1;
    }

    int status = 0;
    const bool ended = ::waitpid (child, &status, 0) == child;
    child = -1;
    return ended && WIFEXITED (status) && WEXITSTATUS (status) == 0;
}

LockHoldingInstance::~LockHoldingInstance()
{
    (void) waitForEnd();
}
