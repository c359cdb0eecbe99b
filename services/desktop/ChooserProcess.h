#pragma once

#include "services/desktop/ChildSpawn.h"

#include <juce_events/juce_events.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

/**
    The system's file dialog, run as a child process: zenity, or kdialog in a
    KDE session or where zenity is missing, as JUCE 7.0.5 picks and runs
    them, with the answer its output gives. Unlike JUCE's, it

    - knows its process: ended before its answer (deleted), it is killed and
      reaped, never left a zombie of the host, and it ends with the host's
      process too (ChildSpawn::Child); the window it opens can be found by
      its process id;
    - leaves the host's process as it is: JUCE moves the whole process into
      the starting folder and sets WINDOWID in the environment every thread
      of the host shares; here the folder goes in the dialog's arguments and
      the window it belongs to in its arguments (zenity's and kdialog's
      --attach, which make it transient for that window) and in its own
      environment;
    - gives the dialog nothing of the host's but its environment (ChildSpawn):
      its input is empty, its messages go nowhere, no other descriptor of the
      host is inherited, and its signals start at their defaults.

    Message thread only.
*/
class ChooserProcess final : private juce::Timer
{
public:
    struct Request
    {
        bool save = false;
        // Save mode: the dialog asks before an existing file is replaced.
        bool confirmOverwrite = false;
        juce::String title;
        // A folder to start in, or a file (a save's suggested name).
        juce::File initialLocation;
        // "*.zip"; several separated by ';' or ','; blank for every file.
        juce::String patterns;
        // The X window the dialog belongs to (0: none).
        std::uint32_t parentWindow = 0;
    };

    // The file chosen, or nothing when the user cancelled.
    using Answer = std::function<void (std::optional<juce::File>)>;

    // The dialog program and its arguments for the request, from the programs
    // on the path; nothing when neither is there.
    using CommandLine = ChildSpawn::Command;

    [[nodiscard]] static std::optional<CommandLine> commandFor (const Request& request);
    [[nodiscard]] static bool isAvailable();

    // Starts the dialog; null when it could not be started. The answer comes
    // once, when the process ends by itself, never after this is deleted.
    [[nodiscard]] static std::unique_ptr<ChooserProcess> start (const Request& request, Answer onAnswer);

    // Ends the process if it still runs (killed, and reaped).
    ~ChooserProcess() override;

    [[nodiscard]] int getProcessId() const noexcept { return pid; }

private:
    ChooserProcess (std::unique_ptr<ChildSpawn::Child> child, int outputFd, Answer onAnswer);

    void timerCallback() override;
    void readOutput();
    void end();

    std::unique_ptr<ChildSpawn::Child> child;
    int pid = -1, output = -1;
    std::string answer;
    bool answerTooLong = false;
    Answer onAnswer;

    JUCE_DECLARE_NON_COPYABLE (ChooserProcess)
};
