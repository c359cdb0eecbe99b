#pragma once

#include <sysexits.h>

// Which X server a test program (or a tool the tests run) talks to, and what
// happens when that server goes away.
//
// JUCE opens the display DISPLAY names, and ":0" when DISPLAY is empty or
// unset: on a desktop that is the user's own session, and on a build machine
// whatever server another program happened to start there. A test program
// must never land on such a server: it runs on the display the suite started
// for it, or with none it can open.
//
// The first three are for main(), before anything else of the process runs
// (they change the environment and Xlib's process-wide handler).
namespace TestDisplay
{
// The exit status of a program whose X server went away under it.
inline constexpr int serverGoneStatus = EX_IOERR;

// The value DISPLAY gets where no display may be used: Xlib refuses it at
// once, since it names no host and no display number, so it reaches no
// server and JUCE's fallback to ":0" never applies (DISPLAY is not empty).
inline constexpr const char* noDisplay = "no-x-server-for-this-test";

// For the test programs: DISPLAY becomes the display of the server the suite
// started, whose number the file BRACKWATER_DISPLAY_FILE names (ctest's
// shared server, or a test's own server for its child process); without that
// variable, noDisplay, whatever DISPLAY the caller had. A display file that
// holds no display number (the suite's server never started, or is gone)
// ends the program at once with a message and status 1.
void useOnlyTheSuitesServer();

// For the developer tools, which scripts also run under a server they start
// (xvfb-run): the display file when BRACKWATER_DISPLAY_FILE is set (as for
// the test programs), else DISPLAY as the caller set it, and noDisplay when
// that is empty, never ":0".
void useTheGivenServer();

// Xlib's reaction to a lost connection (JUCE installs a handler only in a
// stand-alone application, and Xlib exits after that one too) is exit(),
// called on whatever thread met the loss: it runs the atexit handlers and the
// leak checker of a sanitized build while the other threads go on, which can
// deadlock (the leak checker waits for a lock a stopped thread holds) and
// leave the test waiting for CTest's limit. This installs a handler for the
// whole process (the plug-ins loaded into it share its Xlib) that says which
// display went away during which test and ends the process at once with
// serverGoneStatus (_exit: no handler, no leak check runs).
void endTheProcessWhenTheServerGoes();

// Whether the display JUCE would open now (the one DISPLAY names, ":0" when
// that is empty) reaches an X server. Any thread.
[[nodiscard]] bool reachesAServer();

// The test that runs now, named in that message (the texts must live until
// the next call; nullptr for none). Any thread.
void setRunningTest (const char* suiteName, const char* testName) noexcept;
} // namespace TestDisplay
