#pragma once

#include "tests/common/WaitLimits.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// What can sit where a reader of the plug-in expects a file, for the tests of
// every reader of outside files: a named pipe (an ordinary open waits for a
// writer for ever), a device (/dev/zero never ends and claims a size of 0), a
// folder, a socket, a link to each, a regular file that claims 0 bytes and
// never ends, and a regular file that grows while it is read.
namespace SpecialFiles
{
struct Case
{
    std::string what;
    // Makes the thing at path (whose folder exists); targets of links are
    // made in scratch, a folder of the test's own. False when it failed.
    std::function<bool (const juce::File& path, const juce::File& scratch)> make;
    // How the plug-in's readers name what they refuse: "a named pipe, not a file".
    juce::String reason;
};

// Each thing in place of a file, and a link to each. Without the right to
// make a device node (not root) the device itself is the system's /dev/zero
// behind a link, which takes the same way through a reader.
std::vector<Case> cases();

// What is at path, links not followed, in a word a test can compare before
// and after: "named pipe", "device", "socket", "folder holding 1",
// "file of 12 bytes", "link to <what is at its target>", "nothing".
std::string describe (const juce::File& path);

// A regular file that a thread of its own keeps appending chunk to, from
// construction until destruction (at a pace and up to a size that cannot fill
// a disk).
class GrowingFile
{
public:
    GrowingFile (const juce::File& file, std::string chunk);
    ~GrowingFile();

    // Waits until the file holds more than this many bytes (the writer thread
    // may not have run yet on a busy machine); false when it did not within
    // the suite's hang bound.
    [[nodiscard]] bool holdsMoreThan (juce::int64 bytes) const;

private:
    const juce::File file;
    std::atomic<bool> stop { false };
    std::thread writer;
};

// Ends the test program with a message when the scope it guards has not
// ended within the bound: a reader that waits for ever would hang the host,
// and the test with it (a regression must fail, never hang the suite). The
// bound tells a read that waits for ever from a slow one, whatever the scope
// holds (a read, a processor's construction, a plug-in's load): the suite's
// hang bound (tests/common/WaitLimits.h), or a longer base when one is given.
class HangWatch
{
public:
    explicit HangWatch (std::string what, std::chrono::milliseconds base = WaitLimits::hangBase);
    ~HangWatch();

private:
    std::mutex mutex;
    std::condition_variable ended;
    bool done = false;
    std::thread watcher;
};
} // namespace SpecialFiles
