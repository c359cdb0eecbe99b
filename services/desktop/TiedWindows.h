#pragma once

#include "services/desktop/XConnection.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

/**
    One window an editor opened (or the windows of one child process it
    started), as the editor's tie (EditorWindowTie) hides, shows, moves and
    raises it with the host's window around the editor.

    Message thread only.
*/
class TiedWindow
{
public:
    virtual ~TiedWindow() = default;

    // Tells the window manager which window it belongs to.
    virtual void belongTo (XConnection::Window host) = 0;
    virtual void hide() = 0;
    // Shows it again if hide took it off the screen.
    virtual void show() = 0;
    // By as much as the editor moved: in the server's pixels and in the
    // framework's.
    virtual void moveBy (juce::Point<int> physical, juce::Point<int> logical) = 0;
    // To the front of the screen.
    virtual void raise() = 0;
    // Its windows on the screen.
    [[nodiscard]] virtual std::vector<XConnection::Window> windows() const = 0;

    // Whether it takes the keys when it is the frontmost.
    [[nodiscard]] virtual bool takesKeys() const { return false; }
    virtual void takeKeys() {}
    // A key, as if typed into it (after takeKeys).
    virtual void type (const juce::KeyPress&) {}
    [[nodiscard]] virtual bool holds (const juce::Component&) const { return false; }
    // Gone from the screen for good (a deleted window).
    [[nodiscard]] virtual bool isGone() const { return false; }
};

/**
    A window of the framework's, shown, hidden and moved as JUCE does it
    (JUCE's drop shadow windows around it follow), transient for the host's
    window (set again when JUCE makes the window anew), and raised by the X
    server itself: JUCE's toFront only asks a window manager, and raises
    nothing without one.
*/
class TiedFrameworkWindow final : public TiedWindow,
                                  private juce::ComponentMovementWatcher
{
public:
    // hostWindow gives the window it belongs to now.
    TiedFrameworkWindow (juce::Component& window, std::function<XConnection::Window()> hostWindow);

    [[nodiscard]] juce::Component* get() const { return window.getComponent(); }

    // Shown now, or left for show while the editor is hidden.
    void appear (bool editorShown);

    void belongTo (XConnection::Window hostWindow) override;
    void hide() override;
    // A top-level window of the framework's takes the keyboard focus as it
    // appears: shown oldest first, the frontmost ends up with it.
    void show() override;
    void moveBy (juce::Point<int> physical, juce::Point<int> logical) override;
    void raise() override;
    std::vector<XConnection::Window> windows() const override;
    bool takesKeys() const override { return get() != nullptr; }
    void takeKeys() override;
    // To the component of it that has the keyboard focus, as its window
    // hands on what the user types.
    void type (const juce::KeyPress& key) override;
    bool holds (const juce::Component& c) const override;
    bool isGone() const override { return get() == nullptr; }

private:
    using juce::ComponentMovementWatcher::componentMovedOrResized;
    using juce::ComponentMovementWatcher::componentVisibilityChanged;
    void componentMovedOrResized (bool, bool) override {}
    void componentVisibilityChanged() override {}
    void componentPeerChanged() override;

    juce::Component::SafePointer<juce::Component> window;
    std::function<XConnection::Window()> host;
    bool hiddenHere = false;
};

/**
    The top-level windows of a child process (the system's file dialog),
    found by the process id its toolkit puts on them (_NET_WM_PID). The
    dialog made itself transient for the host's window (it was told which);
    with a window manager a window is moved and raised by asking the manager
    (it places the frame at the position asked), without one directly. It
    never takes the keys from the editor: the dialog never keeps the editor
    from its input.
*/
class TiedProcessWindows final : public TiedWindow
{
public:
    explicit TiedProcessWindows (int processId) : pid (processId) {}

    [[nodiscard]] int processId() const noexcept { return pid; }

    // A window found: hidden at once while the editor is.
    void add (XConnection::Window window, bool editorShown);

    void belongTo (XConnection::Window) override {}
    void hide() override;
    void show() override;
    void moveBy (juce::Point<int> physical, juce::Point<int> logical) override;
    void raise() override;
    std::vector<XConnection::Window> windows() const override { return found; }

private:
    void hideWindow (XConnection::Window window);

    int pid;
    std::vector<XConnection::Window> found, hiddenHere;
};
