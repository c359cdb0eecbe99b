#include "tests/common/TestInChild.h"
#include "tests/common/WaitLimits.h"

#include <juce_core/juce_core.h>

#include <chrono>
#include <csignal>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace
{
bool startsWithAny (const std::string& entry, const std::vector<std::string>& prefixes)
{
    for (const auto& prefix : prefixes)
        if (entry.compare (0, prefix.size(), prefix) == 0)
            return true;

    return false;
}

int waitForChild (pid_t child, int limitSeconds)
{
    const auto end = std::chrono::steady_clock::now() + WaitLimits::hang (std::chrono::seconds (limitSeconds));

    while (std::chrono::steady_clock::now() < end)
    {
        int status = 0;

        if (waitpid (child, &status, WNOHANG) == child)
            return WIFEXITED (status) ? WEXITSTATUS (status) : 128 + WTERMSIG (status);

        juce::Thread::sleep (5);
    }

    kill (child, SIGKILL);
    waitpid (child, nullptr, 0);
    return -2;
}
} // namespace

namespace TestInChild
{
int run (const std::string& testName, const Environment& environment, int limitSeconds,
         const std::vector<std::string>& extraArguments)
{
    const int child = start (testName, environment, extraArguments);
    return child < 0 ? -1 : waitFor (child, limitSeconds);
}

int waitFor (int child, int limitSeconds)
{
    return waitForChild ((pid_t) child, limitSeconds);
}

int start (const std::string& testName, const Environment& environment, const std::vector<std::string>& extraArguments)
{
    auto dropped = environment.drop;

    for (const auto& entry : environment.set)
        dropped.push_back (entry.substr (0, entry.find ('=') + 1));

    std::vector<std::string> entries (environment.set);

    for (char** e = environ; *e != nullptr; ++e)
        if (! startsWithAny (*e, dropped))
            entries.emplace_back (*e);

    std::vector<char*> envp;

    for (auto& e : entries)
        envp.push_back (e.data());

    envp.push_back (nullptr);

    const auto self = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName().toStdString();
    std::vector<std::string> arguments { self, "--gtest_filter=" + testName };
    arguments.insert (arguments.end(), extraArguments.begin(), extraArguments.end());
    std::vector<char*> argv;

    for (auto& a : arguments)
        argv.push_back (a.data());

    argv.push_back (nullptr);

    pid_t child = 0;

    if (posix_spawn (&child, self.c_str(), nullptr, nullptr, argv.data(), envp.data()) != 0)
        return -1;

    return (int) child;
}
} // namespace TestInChild
