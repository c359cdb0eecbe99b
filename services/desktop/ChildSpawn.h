#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <string>
#include <vector>

/**
    Starts a program of the user's desktop (the system's file dialog, the
    opener of pages and folders) as a child process of the plug-in, the one
    way the plug-in starts any.

    No shell sees the arguments: each reaches the program as it is. The child
    gets nothing of the host's but the host's environment (with the entries
    given put in place) and working folder: its input is empty, its output
    goes where the caller says or nowhere, its messages nowhere, no other
    descriptor of the host's is inherited, and its signals start unblocked and
    at their defaults (a host may block or ignore some). The host's own
    working folder and environment stay as they were.

    The child is known by its pid descriptor from the start, so it can be
    ended and reaped (ChildReaper) without a wait for any other process.

    Message thread only (the environment is read as it is then).
*/
namespace ChildSpawn
{
struct Command
{
    std::vector<std::string> arguments; // the program's path first
    std::vector<std::string> extraEnvironment; // "NAME=value"
};

enum class Session
{
    // The host's: a dialog of the host's ends with the host's terminal.
    host,
    // One of its own, as JUCE starts what it opens: a browser the opener
    // starts outlives the terminal the host was started from.
    own
};

struct Child
{
    int pid = -1;
    // The caller's to close (ChildReaper closes it once it has reaped). -1
    // when the child had ended and a host's own handler had reaped it before
    // it could be followed: it ran, and there is nothing left to wait for.
    int pidFd = -1;
};

// An executable file: a name found on the path as a shell finds it, or a
// path (a name with a '/') taken as it is.
[[nodiscard]] std::optional<juce::File> findProgram (const juce::String& nameOrPath);

// Starts the command; its standard output goes to outputFd (left open for
// the caller), or nowhere when that is -1. Nothing when it could not be
// started, or could not be followed (a kernel without pid descriptors: it
// is then ended and reaped at once, before it has done anything of note).
[[nodiscard]] std::optional<Child> start (const Command& command, int outputFd, Session session);
} // namespace ChildSpawn
