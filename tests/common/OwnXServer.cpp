#include "tests/common/OwnXServer.h"

#include <juce_core/juce_core.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace
{
constexpr const char* childMarker = "BRACKWATER_OWN_XSERVER";

// The shared server's script starts and stops this one too: it picks a free
// display from :99 up (never :0) and writes its number to a file.
bool runServerScript (const juce::String& verb, const juce::File& state)
{
    juce::StringArray command { BRACKWATER_XSERVER_SCRIPT, verb, state.getFullPathName() };

    if (verb == "start")
        command.add (BRACKWATER_XVFB);

    juce::ChildProcess script;
    return script.start (command, 0) && script.waitForProcessToFinish (60000) && script.getExitCode() == 0;
}

int waitForChild (pid_t child, int limitSeconds)
{
    for (int waited = 0; waited < limitSeconds * 10; ++waited)
    {
        int status = 0;

        if (waitpid (child, &status, WNOHANG) == child)
            return WIFEXITED (status) ? WEXITSTATUS (status) : 128 + WTERMSIG (status);

        juce::Thread::sleep (100);
    }

    kill (child, SIGKILL);
    waitpid (child, nullptr, 0);
    return -2;
}
} // namespace

namespace OwnXServer
{
bool isThisProcessOnIt()
{
    const char* marker = std::getenv (childMarker);
    return marker != nullptr && std::strcmp (marker, "1") == 0;
}

int runTest (const std::string& testName, int limitSeconds)
{
    if (std::strlen (BRACKWATER_XVFB) == 0)
        return -1;

    const auto state = juce::File::createTempFile ("own-xserver");

    if (! state.createDirectory() || ! runServerScript ("start", state))
    {
        state.deleteRecursively();
        return -1;
    }

    std::vector<std::string> environment { std::string (childMarker) + "=1", "LP_NUM_THREADS=0",
                                           "BRACKWATER_DISPLAY_FILE="
                                               + state.getChildFile ("display").getFullPathName().toStdString() };

    for (char** e = environ; *e != nullptr; ++e)
        if (std::strncmp (*e, "BRACKWATER_DISPLAY_FILE=", 24) != 0 && std::strncmp (*e, "LP_NUM_THREADS=", 15) != 0
            && std::strncmp (*e, "DISPLAY=", 8) != 0)
            environment.emplace_back (*e);

    std::vector<char*> envp;

    for (auto& e : environment)
        envp.push_back (e.data());

    envp.push_back (nullptr);

    const auto self = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName().toStdString();
    std::string filter = "--gtest_filter=" + testName;
    std::string brief = "--gtest_brief=1";
    char* argv[] = { const_cast<char*> (self.c_str()), filter.data(), brief.data(), nullptr };

    pid_t child = 0;
    const int result = posix_spawn (&child, self.c_str(), nullptr, nullptr, argv, envp.data()) == 0
                           ? waitForChild (child, limitSeconds)
                           : -1;

    runServerScript ("stop", state);
    state.deleteRecursively();
    return result;
}
} // namespace OwnXServer
