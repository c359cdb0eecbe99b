#pragma once

#include "tests/common/SystemDialogs.h"

#include <juce_core/juce_core.h>

#include <optional>

// A zenity of the test's own, the only system dialog on the process's path
// while this lives (no zenity or kdialog of the machine is reached:
// WithoutSystemDialogs), put there before the framework first looks for one
// in this process, which it remembers. Each run tells its process id in a
// file, then answers the file named in FAKE_ZENITY_ANSWER when that is set
// (once the test lets it go, when the test holds the answers), or else waits
// for ten minutes as a user who has not chosen yet; with a window, it shows
// one meanwhile as the real dialog does (the title and the window it belongs
// to from its arguments, its process id on it). The path is put back and
// the folder goes when this is destroyed.
class FakeZenity
{
public:
    enum class Shows
    {
        nothing,
        aWindow
    };

    explicit FakeZenity (Shows shows = Shows::nothing);
    ~FakeZenity();

    // Whether the script is in place and the only dialog on the path.
    [[nodiscard]] bool isReady() const noexcept { return ready; }

    // The id of the last run's process, once it has told it; forgets it, so
    // that the next run tells its own.
    [[nodiscard]] std::optional<int> takeProcessId();
    [[nodiscard]] bool hasStarted() const { return pidFile.existsAsFile(); }

    // From now on a run that answers waits until the test lets it go (in the
    // opening of a named pipe, in the script's own process: nothing of it is
    // left behind when it is killed meanwhile).
    [[nodiscard]] bool holdAnswers();
    // Lets the waiting run answer: true once one was there to let go.
    [[nodiscard]] bool letGo() const;

    // Ended: gone, or a zombie nobody waited for.
    [[nodiscard]] static bool hasEnded (int pid);
    // Ended and reaped: no child of this process, zombie or not, has the id.
    [[nodiscard]] static bool hasBeenReaped (int pid);

    // A file in the script's folder, for answers.
    [[nodiscard]] juce::File fileNamed (const juce::String& name) const { return folder.getChildFile (name); }

private:
    WithoutSystemDialogs noOtherDialog;
    juce::File folder, pidFile, hold;
    bool ready = false;

    JUCE_DECLARE_NON_COPYABLE (FakeZenity)
};
