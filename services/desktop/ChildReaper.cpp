#include "services/desktop/ChildReaper.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

ChildReaper* ChildReaper::instance = nullptr;

namespace
{
// A killed child ends within moments; one that runs on (a browser) is
// looked at half as often at each look that finds it running, down to once
// a second.
constexpr int firstLookMs = 10;
constexpr int slowestLookMs = 1000;
} // namespace

ChildReaper::~ChildReaper()
{
    stopTimer();

    // The last instance of the plug-in is going: one more look, then the
    // descriptors go (a child that outlives them is the host's to reap).
    for (const int pidFd : waiting)
    {
        (void) reapIfEnded (pidFd);
        ::close (pidFd);
    }

    if (instance == this)
        instance = nullptr;
}

bool ChildReaper::reapIfEnded (int pidFd)
{
    siginfo_t info {};

    for (;;)
    {
        // Exactly that child, and only once it has ended.
        if (::waitid (P_PIDFD, (id_t) pidFd, &info, WEXITED | WNOHANG) == 0)
            return info.si_pid != 0;

        if (errno != EINTR)
            // ECHILD: reaped already (a host's handler for SIGCHLD, or
            // SIGCHLD ignored, which reaps every child at its end).
            return true;
    }
}

void ChildReaper::reapWhenEnded (int pidFd)
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (pidFd < 0)
        return;

    if (reapIfEnded (pidFd))
    {
        ::close (pidFd);
        return;
    }

    if (instance == nullptr)
        instance = new ChildReaper();

    instance->waiting.push_back (pidFd);
    instance->startTimer (firstLookMs);
}

int ChildReaper::waitingCount()
{
    return instance != nullptr ? (int) instance->waiting.size() : 0;
}

void ChildReaper::timerCallback()
{
    const auto before = waiting.size();

    waiting.erase (std::remove_if (waiting.begin(), waiting.end(),
                                   [] (int pidFd)
                                   {
                                       if (! reapIfEnded (pidFd))
                                           return false;

                                       ::close (pidFd);
                                       return true;
                                   }),
                   waiting.end());

    if (waiting.empty())
        stopTimer();
    else if (waiting.size() == before)
        startTimer (std::min (getTimerInterval() * 2, slowestLookMs));
}
