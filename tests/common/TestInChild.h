#pragma once

#include <string>
#include <vector>

// Runs one test of this test program again in a child process, with some of
// the environment replaced, and waits for it within a limit. For tests that
// need what a process sets once (an X server, an OpenGL version held low).
namespace TestInChild
{
struct Environment
{
    // "NAME=value" entries the child gets.
    std::vector<std::string> set;
    // Prefixes ("NAME=") of this process's entries the child does not inherit;
    // a name given in `set` is dropped from the inherited ones as well.
    std::vector<std::string> drop;
};

// The child's exit status (128 + the signal when a signal ended it); -1 when it
// could not be started, -2 when it did not end within the limit (it is killed).
// The limit only tells a hung child from a slow one: it is a base for the
// suite's hang bound (tests/common/WaitLimits.h), scaled as every such bound.
[[nodiscard]] int run (const std::string& testName, const Environment& environment, int limitSeconds,
                       const std::vector<std::string>& extraArguments = {});

// The same in two halves, for a test that acts on the child while it runs
// (kills it at a moment of its choosing): the child's process id (-1 when it
// could not be started), and its exit status as run returns it.
[[nodiscard]] int start (const std::string& testName, const Environment& environment,
                         const std::vector<std::string>& extraArguments = {});
[[nodiscard]] int waitFor (int child, int limitSeconds);
} // namespace TestInChild
