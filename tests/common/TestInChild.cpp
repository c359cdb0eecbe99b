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
} // namespace

namespace TestInChild
{
Child::~Child()
{
    if (pid > 0 && ! status.has_value())
    {
        kill (pid, SIGKILL);
        waitpid (pid, nullptr, 0);
    }
}

std::optional<int> Child::poll()
{
    if (! status.has_value() && pid > 0)
    {
        int raw = 0;

        if (waitpid (pid, &raw, WNOHANG) == pid)
            status = WIFEXITED (raw) ? WEXITSTATUS (raw) : 128 + WTERMSIG (raw);
    }

    return status;
}

bool Child::waitUntilStopped()
{
    const auto end = std::chrono::steady_clock::now() + WaitLimits::hang();

    while (! status.has_value() && pid > 0 && std::chrono::steady_clock::now() < end)
    {
        int raw = 0;
        const auto seen = waitpid (pid, &raw, WNOHANG | WUNTRACED);

        if (seen == pid)
        {
            if (WIFSTOPPED (raw))
                return true;

            status = WIFEXITED (raw) ? WEXITSTATUS (raw) : 128 + WTERMSIG (raw);
            return false;
        }

        if (seen < 0)
            return false;

        juce::Thread::sleep (1);
    }

    return false;
}

int Child::waitForEnd (int limitSeconds)
{
    const auto end = std::chrono::steady_clock::now() + WaitLimits::hang (std::chrono::seconds (limitSeconds));

    while (! poll().has_value())
    {
        if (std::chrono::steady_clock::now() >= end)
        {
            kill (pid, SIGKILL);
            waitpid (pid, nullptr, 0);
            status = -2;
            break;
        }

        juce::Thread::sleep (5);
    }

    return *status;
}

std::optional<Child> start (const std::string& testName, const Environment& environment,
                            const std::vector<std::string>& extraArguments)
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
        return std::nullopt;

    return std::optional<Child> (std::in_place, child);
}

int run (const std::string& testName, const Environment& environment, int limitSeconds,
         const std::vector<std::string>& extraArguments)
{
    auto child = start (testName, environment, extraArguments);
    return child.has_value() ? child->waitForEnd (limitSeconds) : -1;
}
} // namespace TestInChild
