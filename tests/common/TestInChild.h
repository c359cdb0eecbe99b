#pragma once

#include <optional>
#include <string>
#include <sys/types.h>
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

// A child that runs. Destroyed before its end was seen, it is killed and
// waited for, so no child outlives the test that started it.
class Child
{
public:
    explicit Child (pid_t id) noexcept : pid (id) {}
    Child (Child&& other) noexcept : pid (other.pid), status (other.status) { other.pid = 0; }
    Child& operator= (Child&&) = delete;
    Child (const Child&) = delete;
    Child& operator= (const Child&) = delete;
    ~Child();

    // Its process id, for a test that signals it (stops, continues or kills
    // it at a moment of its choosing).
    [[nodiscard]] pid_t id() const noexcept { return pid; }

    // Its exit status (128 + the signal when a signal ended it) once it has
    // ended, nothing while it runs.
    [[nodiscard]] std::optional<int> poll();

    // Waits until it has stopped itself (SIGSTOP): true then; false when it
    // ended instead (its status is kept for poll and waitForEnd) or did not
    // stop within the suite's hang bound.
    [[nodiscard]] bool waitUntilStopped();

    // Waits for its end: the exit status as above, or -2 when it did not end
    // within the limit (it is killed then). The limit only tells a hung child
    // from a slow one: it is a base for the suite's hang bound
    // (tests/common/WaitLimits.h), scaled as every such bound.
    [[nodiscard]] int waitForEnd (int limitSeconds);

private:
    pid_t pid = 0;
    std::optional<int> status;
};

// The child, or nothing when it could not be started.
[[nodiscard]] std::optional<Child> start (const std::string& testName, const Environment& environment,
                                          const std::vector<std::string>& extraArguments = {});

// start and waitForEnd in one: the child's exit status as waitForEnd gives
// it, or -1 when it could not be started.
[[nodiscard]] int run (const std::string& testName, const Environment& environment, int limitSeconds,
                       const std::vector<std::string>& extraArguments = {});
} // namespace TestInChild
