#pragma once

#include "services/desktop/XConnection.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <map>
#include <optional>
#include <vector>

/**
    Where one window is kept relative to the editor: its offset from the
    editor's top left, in the server's pixels, and the places the tie asked
    for it lately. A window seen at one of those is on its way there (the
    server and a window manager act on requests later, and report them in
    order); seen elsewhere, it was moved by someone else (the user dragged
    it), and that is its place relative to the editor from then on, as long
    as the editor is on the screen. Whatever happens to it while the editor
    is hidden (a window manager giving it back to the root at another place)
    changes nothing: the offset is never added up from moves, so no error
    can grow.

    Message thread only.
*/
class KeptPlace
{
public:
    [[nodiscard]] bool isKnown() const noexcept { return offset.has_value(); }
    // The window at `at`, the editor at `editor`: that is its place now.
    void keep (juce::Point<int> at, juce::Point<int> editor);
    // Where its top left goes for the editor at `editor`; none until known.
    [[nodiscard]] std::optional<juce::Point<int>> placeFor (juce::Point<int> editor) const;
    // The tie asked for the window to go there.
    void ask (juce::Point<int> place);
    // The place asked last, until the window is seen elsewhere.
    [[nodiscard]] std::optional<juce::Point<int>> lastAsked() const;
    // The window was seen at `at`, the editor on the screen at `editor` (none
    // while it is hidden, or when the window was not on the screen: such a
    // sighting tells no new place).
    void seen (juce::Point<int> at, std::optional<juce::Point<int>> editor);

private:
    std::optional<juce::Point<int>> offset;
    // Oldest first; a few are enough for a host's window dragged about.
    std::vector<juce::Point<int>> asked;
};

/**
    One window an editor opened (or the windows of one child process it
    started), as the editor's tie (EditorWindowTie) hides, shows, places and
    raises it with the host's window around the editor. Each of its X
    windows keeps its place relative to the editor (KeptPlace).

    Message thread only.
*/
class TiedWindow
{
public:
    // The editor's top left on the screen in the server's pixels, from which
    // the windows are placed now; none while the editor is hidden (for a
    // window of no editor, always none).
    using EditorPlace = std::function<std::optional<juce::Point<int>>()>;

    explicit TiedWindow (EditorPlace editorPlace);
    virtual ~TiedWindow() = default;

    // Tells the window manager which window it belongs to.
    virtual void belongTo (XConnection::Window host) = 0;
    virtual void hide() = 0;
    // Shows it again if hide took it off the screen.
    virtual void show() = 0;
    // To the front of the screen.
    virtual void raise() = 0;
    // Its windows on the screen.
    [[nodiscard]] virtual std::vector<XConnection::Window> windows() const = 0;

    // Each window's place relative to the editor at `editor` (server
    // pixels) is where it is now, for those whose place is not known yet.
    void keepPlacesFrom (juce::Point<int> editor);
    // Each window to its place relative to the editor at `editor` (server
    // pixels), its frame kept within `screen` where it fits; a window whose
    // place is not known yet keeps the place it has now.
    void placeFrom (juce::Point<int> editor, juce::Rectangle<int> screen);

    // Whether it takes the keys when it is the frontmost.
    [[nodiscard]] virtual bool takesKeys() const { return false; }
    virtual void takeKeys() {}
    // A key, as if typed into it (after takeKeys).
    virtual void type (const juce::KeyPress&) {}
    [[nodiscard]] virtual bool holds (const juce::Component&) const { return false; }
    // Gone from the screen for good (a deleted window).
    [[nodiscard]] virtual bool isGone() const { return false; }

protected:
    // Its window goes where `client` is its top left on the screen, its
    // window manager's frame (or the window itself, without one) at
    // `frame` (server pixels).
    virtual void moveWindow (XConnection::Window window, juce::Point<int> client, juce::Point<int> frame) = 0;
    // Whether a window can be placed now; one that cannot is waited with
    // (waitToPlace), and placed with placeAgain.
    [[nodiscard]] virtual bool canPlace (XConnection::Window) const { return true; }
    virtual void waitToPlace (XConnection::Window) {}
    // Its area on the screen now (server pixels), as its owner knows it.
    [[nodiscard]] virtual std::optional<juce::Rectangle<int>> areaOf (XConnection::Window window) const;

    // Places kept from here until forget, or taken over by another window
    // (JUCE made the window anew).
    void keepPlaceOf (XConnection::Window window);
    void forget (XConnection::Window window);
    void takeOver (XConnection::Window from, XConnection::Window to);
    // The window was seen at `at` on the screen.
    void seenAt (XConnection::Window window, juce::Point<int> at);
    // Places a window as the last placeFrom would have.
    void placeAgain (XConnection::Window window);

private:
    void place (XConnection::Window window, juce::Point<int> editor, juce::Rectangle<int> screen);

    EditorPlace editorPlaced;
    std::map<XConnection::Window, KeptPlace> places;
    // The editor and screen of the last placing.
    std::optional<std::pair<juce::Point<int>, juce::Rectangle<int>>> lastPlacing;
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
    TiedFrameworkWindow (juce::Component& window, std::function<XConnection::Window()> hostWindow,
                         EditorPlace place);

    [[nodiscard]] juce::Component* get() const { return window.getComponent(); }

    // Shown now, or left for show while the editor is hidden.
    void appear (bool editorShown);

    void belongTo (XConnection::Window hostWindow) override;
    void hide() override;
    // A top-level window of the framework's takes the keyboard focus as it
    // appears: shown oldest first, the frontmost ends up with it.
    void show() override;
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
    // Moved other than by the tie: by the user (the title bar dragged), or
    // by a window manager as the framework learns of it.
    void componentMovedOrResized (bool wasMoved, bool) override;
    void componentVisibilityChanged() override {}
    void componentPeerChanged() override;
    void moveWindow (XConnection::Window, juce::Point<int> client, juce::Point<int>) override;
    // As the framework has it: the server may not have heard of a window
    // just made, and the framework hears of its moves in order.
    std::optional<juce::Rectangle<int>> areaOf (XConnection::Window) const override;

    juce::Component::SafePointer<juce::Component> window;
    std::function<XConnection::Window()> host;
    XConnection::Window followed = 0;
    bool hiddenHere = false, movingHere = false;
};

/**
    The top-level windows of a child process (the system's file dialog),
    found by the process id its toolkit puts on them (_NET_WM_PID). Each is
    made transient for the host's window here: the dialog was told which,
    but a dialog may not say so itself (zenity 3.44's file selection ignores
    --attach), and then a window manager would let the host's window come
    up over it. With a window manager a window is moved and raised by asking
    the manager (it places the frame at the position asked, once it has
    framed the window), without one directly. It never takes the keys from
    the editor: the dialog never keeps the editor from its input.
*/
class TiedProcessWindows final : public TiedWindow,
                                 private XConnection::Watcher
{
public:
    TiedProcessWindows (int processId, EditorPlace place) : TiedWindow (std::move (place)), pid (processId) {}
    ~TiedProcessWindows() override;

    [[nodiscard]] int processId() const noexcept { return pid; }

    // A window found: transient for the host's window, and hidden at once
    // while the editor is.
    void add (XConnection::Window window, bool editorShown);

    void belongTo (XConnection::Window host) override;
    void hide() override;
    void show() override;
    void raise() override;
    std::vector<XConnection::Window> windows() const override { return found; }

private:
    void hideWindow (XConnection::Window window);
    void moveWindow (XConnection::Window window, juce::Point<int>, juce::Point<int> frame) override;
    // Once mapped: a window manager puts a window it takes where it likes,
    // and would take a position asked before it framed the window for that
    // of the window alone.
    bool canPlace (XConnection::Window window) const override;
    void waitToPlace (XConnection::Window window) override;
    // Where it went (its own notices, and a window manager's about its
    // frame), and when it is mapped.
    void windowEvent (const XConnection::Event& event) override;

    int pid;
    XConnection::Window host = 0;
    // Found; hidden here while the editor is; mapped again here, until the
    // window manager has mapped them; to be placed once mapped.
    std::vector<XConnection::Window> found, hiddenHere, shownAgain, placeOnceMapped;
};
