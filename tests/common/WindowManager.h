#pragma once

#include "tests/common/TestInChild.h"

#include <juce_core/juce_core.h>

#include <optional>
#include <string>

// A window manager on the display this process uses (a test's own X server,
// tests/common/OwnXServer.h), in a child process that ends with this: the
// desktop's openbox, or a fake of the tests' own that reparents each window
// into a frame and gives it WM_STATE only some time later, and destroys the
// frame when the window is unmapped (tests/common/fake_window_manager), so
// that what openbox does is covered where it is not installed. Test thread.
class WindowManager
{
public:
    enum class Kind
    {
        fakeReparenting,
        openbox
    };

    // Starts it and waits until it manages the screen (it has redirected the
    // root's children to itself) and has framed a window of its own, within
    // the suite's hang bound.
    explicit WindowManager (Kind kind);
    ~WindowManager();

    [[nodiscard]] bool isRunning() const noexcept { return running; }
    // Why it is not running, in words.
    [[nodiscard]] const std::string& failure() const noexcept { return why; }

    // The program, found on the path (openbox) or built with the tests; none
    // when it is not installed.
    [[nodiscard]] static std::optional<std::string> programOf (Kind kind);
    [[nodiscard]] static const char* nameOf (Kind kind);

    // Waits until the manager has handled every request sent to it before
    // (it has framed a window of its own mapped after them), within the
    // suite's hang bound; false when it did not.
    [[nodiscard]] bool roundTrip() const;

    // Whether some window manager manages the display's screen now.
    [[nodiscard]] static bool managesTheScreen();

private:
    // Its own settings and cache folders: never the user's.
    juce::File home;
    std::optional<TestInChild::Child> child;
    bool running = false;
    std::string why;

    JUCE_DECLARE_NON_COPYABLE (WindowManager)
};
