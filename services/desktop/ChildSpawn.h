#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

/**
    Starts a program of the user's desktop (the system's file dialog, the
    opener of pages and folders) as a child process of the plug-in, the one
    way the plug-in starts any.

    No shell sees the arguments: each reaches the program as it is. The
    program gets nothing of the host's but the host's environment (with the
    entries given put in place) and working folder: its input is empty, its
    output goes where the caller says or nowhere, its messages nowhere, no
    other descriptor of the host's is inherited, and its signals start
    unblocked and at their defaults (a host may block, ignore or handle
    some). The host's own working folder, environment and signal handlers
    stay as they were, and none of its handlers runs in the child.

    No process of ours is ever left a zombie of the host, whatever order the
    host ends things in, and no child of the host's own is ever waited for:
    a program that belongs to an instance (Child) is reaped by a thread that
    lives exactly as long as it does, through its pid descriptor, or by its
    id (which stays its own while it is unreaped) where the kernel or a
    sandbox refuses to wait on a pid descriptor; one that runs on by itself
    (startOnItsOwn) is no child of ours at all.

    Message thread only, but for what says otherwise (the environment is read
    as it is then).
*/
namespace ChildSpawn
{
// What a program is started with, made before the fork (ChildSpawn.cpp).
struct Prepared;

struct Command
{
    std::vector<std::string> arguments; // the program's path first
    std::vector<std::string> extraEnvironment; // "NAME=value"
};

// An executable file: a name found on the path as a shell finds it, or a
// path (a name with a '/') taken as it is.
[[nodiscard]] std::optional<juce::File> findProgram (const juce::String& nameOrPath);

// Starts a program that runs on by itself however long it likes, and past
// the plug-in (the desktop's opener, and the browser it may become), in a
// session of its own as JUCE starts one, so that the end of the terminal
// the host was started from takes no browser with it. It is started by a
// go-between child that ends at once and is reaped before this returns: the
// program is then the system's to reap (init's, or the host's own if the
// host made itself the reaper of its orphans), never a zombie of the host
// nobody waits for once the last instance has gone. False when it could
// not be started.
[[nodiscard]] bool startOnItsOwn (const Command& command);

/**
    A program that belongs to one part of an instance (the system's file
    dialog) and lives no longer than this object: deleting it ends the
    program (killed) and reaps it. The program is started and then waited
    for by a thread of this object's own, so that

    - it is reaped as soon as it ends, by itself or killed, without the
      message thread looking for it, and without a wait for any other child;
    - it ends with the host: the kernel kills it when that thread ends
      (PR_SET_PDEATHSIG fires at the end of the thread that forked, not of
      the process), and the thread waits for the program's end, so it ends
      first only when the host's process dies. The message thread could not
      do that job: JUCE's VST2 wrapper on Linux ends its own message thread
      at each host call into the editor and starts a new one after it.
*/
class Child
{
public:
    // Starts the command; its standard output goes to outputFd (left open
    // for the caller), or nowhere when that is -1. Null when it could not be
    // started, or could not be followed (a kernel without pid descriptors:
    // it is then ended and reaped at once, before it has done anything of
    // note).
    [[nodiscard]] static std::unique_ptr<Child> start (const Command& command, int outputFd);

    // Kills the program if it still runs (through its pid descriptor, or by
    // its id where a sandbox refuses that) and waits the moment the kernel
    // takes to end a killed process, for its thread to have reaped it.
    ~Child();

    [[nodiscard]] int getProcessId() const noexcept { return pid; }

    // It has ended and is reaped (by its thread, or first by a host's own
    // handler for SIGCHLD). Any thread.
    [[nodiscard]] bool hasEnded() const noexcept { return ended.load (std::memory_order_acquire); }

private:
    Child() = default;
    // On the watcher: starts the program, tells start() how that went, and
    // reaps the program once it ends.
    void watch (const Prepared& prepared);

    std::promise<bool> started;
    std::thread watcher;
    int pid = -1;
    // -1 when the program had ended and a host's own handler had reaped it
    // before it could be followed: it ran, and there is nothing to wait for.
    int pidFd = -1;
    std::atomic<bool> ended { false };

    JUCE_DECLARE_NON_COPYABLE (Child)
};
} // namespace ChildSpawn
