#include "tests/common/FakeZenity.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

FakeZenity::FakeZenity (Shows shows)
    : folder (juce::File::createTempFile ("bin")), pidFile (folder.getChildFile ("pid")), hold (folder.getChildFile ("hold"))
{
    if (! noOtherDialog.isReady() || ! folder.createDirectory())
        return;

    const auto pid = pidFile.getFullPathName();
    const auto script = folder.getChildFile ("zenity");
    // The waiting process is the one that told its id: exec, no child.
    const juce::String wait = shows == Shows::aWindow ? "exec \"" BRACKWATER_FAKE_CHOOSER_WINDOW "\" \"$@\"\n"
                                                      : "exec sleep 600\n";
    // Unix line ends: "sh\r" is no interpreter.
    ready = script.replaceWithText ("#!/bin/sh\n"
                                    "echo $$ > \"" + pid + ".tmp\"\n"
                                    "mv \"" + pid + ".tmp\" \"" + pid + "\"\n"
                                    "if [ -n \"$FAKE_ZENITY_ANSWER\" ]; then\n"
                                    "  if [ -p \"" + hold.getFullPathName() + "\" ]; then read -r held < \"" + hold.getFullPathName() + "\"; fi\n"
                                    "  echo \"$FAKE_ZENITY_ANSWER\"; exit 0\n"
                                    "fi\n"
                                    + wait,
                                    false, false, "\n")
            && script.setExecutePermission (true);

    if (ready)
    {
        const char* path = std::getenv ("PATH");
        const auto newPath = folder.getFullPathName() + (path != nullptr ? ":" + juce::String (path) : juce::String());
        ready = setenv ("PATH", newPath.toRawUTF8(), 1) == 0;
    }
}

FakeZenity::~FakeZenity()
{
    folder.deleteRecursively();
}

bool FakeZenity::holdAnswers()
{
    return ::mkfifo (hold.getFullPathName().toRawUTF8(), 0600) == 0;
}

bool FakeZenity::letGo() const
{
    // Opening the writing end without waiting succeeds only while the run
    // waits at the reading end; closing it at once gives the run its end.
    const int fd = ::open (hold.getFullPathName().toRawUTF8(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);

    if (fd < 0)
        return false;

    ::close (fd);
    return true;
}

std::optional<int> FakeZenity::takeProcessId()
{
    const int pid = pidFile.loadFileAsString().trim().getIntValue();

    if (pid <= 0)
        return std::nullopt;

    pidFile.deleteFile();
    return pid;
}

bool FakeZenity::hasEnded (int pid)
{
    const auto stat = juce::File ("/proc/" + juce::String (pid) + "/stat").loadFileAsString();
    return stat.isEmpty() || stat.fromLastOccurrenceOf (")", false, false).trim().startsWith ("Z");
}

bool FakeZenity::hasBeenReaped (int pid)
{
    const auto stat = juce::File ("/proc/" + juce::String (pid) + "/stat").loadFileAsString();

    if (stat.isEmpty())
        return true;

    // State, then the parent's id: a process the id went to since is not ours.
    const auto fields = juce::StringArray::fromTokens (stat.fromLastOccurrenceOf (")", false, false).trim(), " ", {});
    return fields.size() < 2 || fields[1].getIntValue() != (int) getpid();
}
