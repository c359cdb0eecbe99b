#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <string>
#include <vector>

// Stand-ins for the desktop's opener (xdg-open) and the browsers tried where
// it is missing, in a folder of the test's own that is the process's whole
// path while this lives (no opener or browser of the machine is reached; the
// path is put back after). Each run of one tells its process id, its name
// and its arguments, byte for byte, in a file of its own, and then ends at
// once or waits until the test lets it go. The folder goes with this.
class FakeOpeners
{
public:
    enum class Ends
    {
        atOnce,
        whenLetGo
    };

    FakeOpeners();
    ~FakeOpeners();

    // Whether the folder is in place and is the path.
    [[nodiscard]] bool isReady() const noexcept { return ready; }

    // Puts a program of that name in the folder; its file (a path the test
    // may hand on as it is, as the system's alternatives are named).
    juce::File add (const juce::String& name, Ends ends = Ends::atOnce);

    struct Run
    {
        int pid = 0;
        std::string program;
        std::vector<std::string> arguments;
    };

    // Every run that has told itself so far, in no particular order.
    [[nodiscard]] std::vector<Run> runs() const;

    // Lets the waiting run of that program end (it then ends by itself):
    // true once one was there to let go.
    [[nodiscard]] bool letGo (const juce::String& name) const;

private:
    juce::File folder, runsFolder;
    std::optional<std::string> previousPath;
    bool ready = false;

    JUCE_DECLARE_NON_COPYABLE (FakeOpeners)
};
