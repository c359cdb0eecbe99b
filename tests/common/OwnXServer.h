#pragma once

#include "tests/common/TestInChild.h"

#include <gtest/gtest.h>

#include <string>

// Runs one test of this program again in a child process on a virtual X
// server of its own, started like the shared one (1920 x 1080, 24 bits) and
// stopped when the child ends. The child is this same program, so its main
// sets Mesa's software OpenGL up as for every test (no rasteriser thread).
//
// For tests that read the screen back or take the whole screen (full screen):
// on the shared server another test program's window may pass over theirs,
// and their own full-screen window would make the others' displays draw.
//
//   TEST (Suite, Name)
//   {
//       if (OwnXServer::ranThisTestThere())
//           return;
//       ... the test itself ...
//   }
namespace OwnXServer
{
// Whether this process is such a child.
[[nodiscard]] bool isThisProcessOnIt();

// Which atoms the child's server holds when its test starts.
enum class Atoms
{
    // The window manager's atoms, named by the test program's main() as a
    // desktop session leaves them on a server (tests/common/XServerAtoms.h).
    named,
    // None of them: a server where no window manager ever ran and no client
    // named them (a bare Xvfb, as validators and build machines run hosts
    // on). main() names nothing, and the test's own code is the first to
    // reach the server.
    noneNamed
};

// Whether the child's leaks are looked for at its end in a sanitized build.
enum class LeakCheck
{
    // As in every test program.
    asEverywhere,
    // Not: for a child whose only leaks are another library's, reported
    // without a frame a suppression could name (say why where it is used).
    off
};

// Whether this process is such a child whose server is to keep its atoms
// unnamed (main() asks it before it names any).
[[nodiscard]] bool leavesTheAtomsUnnamed();

// One such server, started by the shared server's script (a free display
// from :99 up, never :0) and stopped when this is destroyed. Test thread.
class Server
{
public:
    Server();
    ~Server();

    Server (const Server&) = delete;
    Server& operator= (const Server&) = delete;

    // Whether it started and has not been stopped.
    [[nodiscard]] bool isRunning() const noexcept { return running; }

    // The file that holds its display number (BRACKWATER_DISPLAY_FILE), and
    // its display (":99").
    [[nodiscard]] std::string displayFile() const;
    [[nodiscard]] std::string displayName() const;

    // What a child test process needs to run on it (and on no other display).
    [[nodiscard]] TestInChild::Environment childEnvironment (Atoms atoms = Atoms::named,
                                                             LeakCheck leaks = LeakCheck::asEverywhere) const;

    // Shuts the server down now: every client's connection ends, as when a
    // server ends under the programs that use it.
    void stop();

private:
    std::string state;
    bool running = false;
};

// The child's exit status (128 + the signal when a signal ended it); -1 when
// no server or child could be started, -2 when the child did not end within
// the limit (it is killed then). The limit is a base for the suite's hang
// bound (tests/common/WaitLimits.h), below the limit CTest gives the test.
[[nodiscard]] int runTest (const std::string& testName, Atoms atoms = Atoms::named, int limitSeconds = 600,
                          LeakCheck leaks = LeakCheck::asEverywhere);

// What a status of runTest says of the test, in words.
[[nodiscard]] std::string describe (int status);

// In the test's first process: runs the running test in a child on a server
// of its own, adds a failure unless it passed there, and gives true. In the
// child: false, and the test goes on.
[[nodiscard]] inline bool ranThisTestThere (Atoms atoms = Atoms::named, int limitSeconds = 600,
                                            LeakCheck leaks = LeakCheck::asEverywhere)
{
    if (isThisProcessOnIt())
        return false;

    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    const auto name = std::string (info->test_suite_name()) + "." + info->name();
    const int status = runTest (name, atoms, limitSeconds, leaks);
    EXPECT_EQ (status, 0) << name << " on an X server of its own: " << describe (status);
    return true;
}
} // namespace OwnXServer
