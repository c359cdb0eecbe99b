#pragma once

#include <juce_events/juce_events.h>

#include <vector>

/**
    Reaps the child processes the plug-in starts once they end, whether the
    plug-in ended them or they end by themselves (the desktop's opener, and
    the browser it may become), so that none stays a zombie of the host
    until the host exits.

    A child is known by a pid file descriptor (pidfd_open), and only that
    child is ever waited for: the host's process is ours, and so are its own
    children, which a wait for any child (or for a process id the kernel may
    have handed on meanwhile) could take from it. Nothing blocks: a child not
    ended yet is looked at again on the message thread until it has (a
    killed child ends within moments), and one that a host's own handler
    reaped first is done with too. A child that runs on is looked at less
    often the longer it runs (at most a second apart), so a browser open for
    hours costs the host's message thread next to nothing.

    Message thread only.
*/
class ChildReaper final : private juce::Timer,
                          private juce::DeletedAtShutdown
{
public:
    ~ChildReaper() override;

    // Takes the pid file descriptor of a child of ours, ended or left to end
    // by itself, and closes it once the child is reaped.
    static void reapWhenEnded (int pidFd);

    // Reaps the child if it has ended: true then, or when it is no child to
    // wait for any more (reaped elsewhere). Never waits.
    [[nodiscard]] static bool reapIfEnded (int pidFd);

    // The children still waited for, for tests.
    [[nodiscard]] static int waitingCount();

private:
    ChildReaper() = default;
    void timerCallback() override;

    std::vector<int> waiting;
    static ChildReaper* instance;

    JUCE_DECLARE_NON_COPYABLE (ChildReaper)
};
