#pragma once

#include <string>
#include <vector>

// Runs one test of this program again in a child process on a virtual X
// server of its own, started like the shared one (1920 x 1080, 24 bits) and
// stopped when the child ends, with Mesa's software OpenGL on one rasteriser
// thread (LP_NUM_THREADS=0).
//
// For tests that read the screen back or take the whole screen (full screen):
// on the shared server another test program's window may pass over theirs,
// and their own full-screen window would make the others' displays draw.
//
//   TEST (Suite, Name)
//   {
//       if (! OwnXServer::isThisProcessOnIt())
//       {
//           EXPECT_EQ (OwnXServer::runTest ("Suite.Name"), 0);
//           return;
//       }
//       ... the test itself ...
//   }
namespace OwnXServer
{
// Whether this process is such a child.
[[nodiscard]] bool isThisProcessOnIt();

// The child's exit status (128 + the signal when a signal ended it); -1 when
// no server or child could be started, -2 when the child did not end within
// the limit (it is killed then).
[[nodiscard]] int runTest (const std::string& testName, int limitSeconds = 240);
} // namespace OwnXServer
