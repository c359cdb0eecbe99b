#include "tests/common/OwnXServer.h"
#include "tests/common/TestDisplay.h"
#include "tests/common/WaitLimits.h"

#include <juce_core/juce_core.h>

#include <chrono>
#include <cstdlib>
#include <cstring>

namespace
{
constexpr const char* childMarker = "BRACKWATER_OWN_XSERVER";
constexpr const char* unnamedAtomsMarker = "BRACKWATER_OWN_XSERVER_ATOMS_UNNAMED";

bool isSet (const char* marker)
{
    const char* value = std::getenv (marker);
    return value != nullptr && std::strcmp (value, "1") == 0;
}

// The shared server's script starts and stops this one too: it picks a free
// display from :99 up (never :0) and writes its number to a file.
bool runServerScript (const juce::String& verb, const juce::File& state)
{
    juce::StringArray command { BRACKWATER_XSERVER_SCRIPT, verb, state.getFullPathName() };

    if (verb == "start")
        command.add (BRACKWATER_XVFB);

    juce::ChildProcess script;
    return script.start (command, 0) && script.waitForProcessToFinish (WaitLimits::hangMs (std::chrono::seconds (60)))
           && script.getExitCode() == 0;
}
} // namespace

namespace OwnXServer
{
bool isThisProcessOnIt()
{
    return isSet (childMarker);
}

bool leavesTheAtomsUnnamed()
{
    return isThisProcessOnIt() && isSet (unnamedAtomsMarker);
}

Server::Server()
{
    if (std::strlen (BRACKWATER_XVFB) == 0)
        return;

    const auto folder = juce::File::createTempFile ("own-xserver");
    state = folder.getFullPathName().toStdString();
    running = folder.createDirectory() && runServerScript ("start", folder);
}

Server::~Server()
{
    stop();

    if (! state.empty())
        juce::File (state).deleteRecursively();
}

std::string Server::displayFile() const
{
    return juce::File (state).getChildFile ("display").getFullPathName().toStdString();
}

std::string Server::displayName() const
{
    return ":" + juce::File (displayFile()).loadFileAsString().trim().toStdString();
}

TestInChild::Environment Server::childEnvironment (Atoms atoms, LeakCheck leaks) const
{
    TestInChild::Environment environment { { std::string (childMarker) + "=1", "BRACKWATER_DISPLAY_FILE=" + displayFile() },
                                           { "DISPLAY=", std::string (unnamedAtomsMarker) + "=" } };

    if (atoms == Atoms::noneNamed)
        environment.set.push_back (std::string (unnamedAtomsMarker) + "=1");

    if (leaks == LeakCheck::off)
    {
        // The sanitizer's other options stay; the last of a name counts.
        const char* inherited = std::getenv ("ASAN_OPTIONS");
        environment.set.push_back ("ASAN_OPTIONS=" + std::string (inherited != nullptr ? inherited : "")
                                   + ":detect_leaks=0");
    }

    return environment;
}

void Server::stop()
{
    if (running)
        runServerScript ("stop", juce::File (state));

    running = false;
}

int runTest (const std::string& testName, Atoms atoms, int limitSeconds, LeakCheck leaks)
{
    const Server server;

    if (! server.isRunning())
        return -1;

    return TestInChild::run (testName, server.childEnvironment (atoms, leaks), limitSeconds, { "--gtest_brief=1" });
}

std::string describe (int status)
{
    if (status == 0)
        return "it passed";

    if (status == -1)
        return "no X server or child process could be started";

    if (status == -2)
        return "it did not end within its limit and was killed";

    if (status == TestDisplay::serverGoneStatus)
        return "its X server went away under it";

    if (status > 128)
        return "it crashed (signal " + std::to_string (status - 128) + ")";

    return "it failed (exit status " + std::to_string (status) + ")";
}
} // namespace OwnXServer
