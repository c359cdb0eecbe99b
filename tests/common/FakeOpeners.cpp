#include "tests/common/FakeOpeners.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

namespace
{
juce::File holdOf (const juce::File& program)
{
    return program.getSiblingFile (program.getFileName() + ".hold");
}
} // namespace

FakeOpeners::FakeOpeners()
    : folder (juce::File::createTempFile ("openers")), runsFolder (folder.getChildFile ("runs"))
{
    if (! runsFolder.createDirectory())
        return;

    if (const char* path = std::getenv ("PATH"))
        previousPath = path;

    ready = setenv ("PATH", folder.getFullPathName().toRawUTF8(), 1) == 0;
}

FakeOpeners::~FakeOpeners()
{
    if (previousPath.has_value())
        setenv ("PATH", previousPath->c_str(), 1);
    else
        unsetenv ("PATH");

    folder.deleteRecursively();
}

juce::File FakeOpeners::add (const juce::String& name, Ends ends)
{
    const auto program = folder.getChildFile (name);
    const auto run = runsFolder.getFullPathName() + "/$$";
    const auto hold = holdOf (program);

    // A waiting run waits in its own place (exec, no child): in the opening
    // of a named pipe, which returns once the test opens the other end, and
    // the run then reads to its end and ends.
    if (ends == Ends::whenLetGo)
        ::mkfifo (hold.getFullPathName().toRawUTF8(), 0600);

    const juce::String end = ends == Ends::whenLetGo ? "exec cat \"" + hold.getFullPathName() + "\"\n" : "exit 0\n";

    // Unix line ends: "sh\r" is no interpreter. The record is written whole
    // before it takes its name, so a run that has told itself has told all.
    program.replaceWithText ("#!/bin/sh\n"
                             "PATH=/usr/bin:/bin\n"
                             "printf '%s\\0' \"" + name + "\" \"$@\" > \"" + folder.getFullPathName() + "/$$.tmp\"\n"
                             "mv \"" + folder.getFullPathName() + "/$$.tmp\" \"" + run + "\"\n"
                             + end,
                             false, false, "\n");
    program.setExecutePermission (true);
    return program;
}

std::vector<FakeOpeners::Run> FakeOpeners::runs() const
{
    std::vector<Run> found;

    for (const auto& file : runsFolder.findChildFiles (juce::File::findFiles, false))
    {
        juce::MemoryBlock bytes;
        file.loadFileAsData (bytes);
        Run run;
        run.pid = file.getFileName().getIntValue();
        std::vector<std::string> fields;
        std::string field;

        for (size_t i = 0; i < bytes.getSize(); ++i)
        {
            const auto c = static_cast<const char*> (bytes.getData())[i];

            if (c == '\0')
                fields.push_back (std::exchange (field, {}));
            else
                field += c;
        }

        if (fields.empty())
            continue;

        run.program = fields.front();
        run.arguments.assign (fields.begin() + 1, fields.end());
        found.push_back (std::move (run));
    }

    return found;
}

bool FakeOpeners::letGo (const juce::String& name) const
{
    // Opening the writing end without waiting succeeds only while the run
    // waits at the reading end; closing it at once gives the run its end.
    const int fd = ::open (holdOf (folder.getChildFile (name)).getFullPathName().toRawUTF8(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);

    if (fd < 0)
        return false;

    ::close (fd);
    return true;
}
