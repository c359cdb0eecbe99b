#pragma once

#include "services/desktop/XConnection.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

/**
    Ties every window an editor opens (its dialog window, the alert boxes and
    the file chooser of the editor and of that window, the system's file
    dialog) to the editor's own window, as a window manager ties a dialog to
    the window it belongs to:

    - each of the framework's windows is transient for the host's top-level
      window around the editor (WM_TRANSIENT_FOR): a window manager keeps it
      over that window and knows whose it is (the system's dialog is told
      the same window when it starts);
    - while the host keeps the editor hidden, each is hidden too, and it is
      shown again with the editor. A host hides the editor by unmapping one
      of the windows around it (Ardour its plug-in window when the user
      closes it): the editor's own window stays mapped but is no longer
      viewable, and JUCE, which sees only its own windows, still takes the
      editor as showing;
    - each keeps its place relative to the editor (KeptPlace): it is placed
      from where the editor is whenever the editor moves while shown, and as
      it is shown again, never from moves added up, nor while the editor is
      hidden (a host may map its window at an old place and move it right
      after, a window manager move it through a minimising animation); a
      window the user moves while the editor is shown keeps its new place
      relative to it, and none is placed off the screen. Each is raised over
      the host's window again when that window comes up over it;
    - they come back stacked as they were when the host hid the editor,
      the windows of no editor among them (a notice that was over the
      settings page is over it again, the system's dialog over the page
      that waits for it), and the frontmost has the keys when it is one of
      the framework's;
    - the keys go to the frontmost of the framework's windows (the one tied
      last that is still tied) until it goes, wherever the user clicks in
      the editor or in another of them. The system's dialog is no part of
      that: it never keeps the editor from its input.

    It learns of the host's windows through the process's own X connection
    (XConnection), watching the editor's window and every window around it
    up to the screen's root; the path is walked again whenever a window of
    it is reparented or destroyed, and when the editor moves to another
    window of its own (full screen), and the host's window is looked for
    again when a window manager names a window of it its client (WM_STATE)
    or stops doing so. Every question about a window of the host's or of a
    window manager's, which may be gone by the time it arrives, goes through
    that connection, which answers an error to the question: through JUCE's
    Xlib connection only the framework's own windows are asked about. Without an X connection the windows are
    neither transient nor followed, and the keys still go to the frontmost.

    Message thread only.
*/
class TiedWindow;

class EditorWindowTie final : private juce::ComponentMovementWatcher,
                              private XConnection::Watcher,
                              private juce::MouseListener
{
public:
    explicit EditorWindowTie (juce::Component& editor);
    ~EditorWindowTie() override;

    // A window of the framework's on the desktop that the editor opened, in
    // front of the others tied before it. It is made visible here, or, while
    // the editor is hidden, once the editor is shown again. Tied until
    // untie, or its deletion.
    void tie (juce::Component& window);
    void untie (juce::Component& window);

    // The windows of a child process the editor started (the system's file
    // dialog), found by its process id as they appear, until untieProcess.
    void tieProcess (int processId);
    void untieProcess (int processId);

    // A window of the framework's that belongs to no editor (a notice about
    // what all the editors share): on the screen while any editor is, or
    // while there is none, and hidden while the hosts keep every editor
    // hidden. It is made visible here or when an editor is shown again.
    static void tieToEveryEditor (juce::Component& window);
    static void untieFromEveryEditor (juce::Component& window);

    // The tie of the editor that holds the component, or of the editor
    // whose tied window holds it; null when there is none.
    [[nodiscard]] static EditorWindowTie* findFor (const juce::Component& owner);

    // Raises the frontmost of the framework's tied windows and gives it the
    // keyboard focus, or raises the system's dialog when it was opened last
    // (it stays over the windows that wait for it); false when none of the
    // framework's windows is tied or the editor is hidden.
    bool bringFrontmostForward();

    // A key that reached the editor or one of its windows while another is
    // the frontmost (the window manager gave that one the focus, say): it
    // goes to the frontmost instead, as if typed there, and true is given.
    // False when the key came from within the frontmost, or there is none.
    bool passKeyToTheFrontmost (const juce::Component& from, const juce::KeyPress& key);

    // The host's top-level window around the editor, for which the editor's
    // windows are transient (0 when the editor is on no window): the
    // client window a window manager manages (it carries WM_STATE, or will:
    // the outermost window of the host's around the editor, inside the
    // manager's frame), or without a manager the host's child of the root.
    [[nodiscard]] XConnection::Window getHostWindow() const noexcept { return hostWindow; }
    // False while the host keeps the editor's window hidden: the window is
    // mapped, but not viewable.
    [[nodiscard]] bool isEditorShown() const noexcept { return shown; }

private:
    using juce::ComponentMovementWatcher::componentMovedOrResized;
    using juce::ComponentMovementWatcher::componentVisibilityChanged;
    void componentMovedOrResized (bool, bool) override {}
    void componentPeerChanged() override;
    void componentVisibilityChanged() override {}
    void windowEvent (const XConnection::Event& event) override;
    void mouseDown (const juce::MouseEvent& event) override;

    // Walks the windows from the editor's up to the root again and watches them.
    void followTheEditorsWindows();
    // Ties every window to the host's client window of the path anew, if it changed.
    void lookAtTheHostsWindow();
    [[nodiscard]] XConnection::Window findTheHostsClientWindow (XConnection& x) const;
    void stopFollowing();
    void tieEveryWindowTo (XConnection::Window window);
    void lookAtVisibility();
    // Hides or shows the windows of no editor after an editor's change.
    static void lookAtEveryEditor();
    [[nodiscard]] bool isOnTheScreen() const noexcept { return editorWindow != 0 && shown; }
    // Places the tied windows from where the editor is now, while it is shown.
    void lookAtPosition();
    // Raises the tied windows and the windows of no editor over the host's
    // window when any is under it, keeping their order among themselves.
    void keepOverTheHostsWindow();
    // Raises each window (bottom first) that is a child of the root (stack):
    // those a window manager framed, it stacks itself.
    static void raiseInTurn (const std::vector<XConnection::Window>& stack, const std::vector<TiedWindow*>& windows);
    // The tied windows, then the windows of no editor while those are on the screen.
    [[nodiscard]] std::vector<TiedWindow*> ourWindows() const;
    // Raises the tied windows in the order they were opened when they are
    // not so stacked among themselves; true when it did.
    bool keepInTheOrderOpened();
    // Watches the window manager's frames around the tied windows, whose
    // restacking keepInTheOrderOpened follows.
    void watchTheFrames();
    // The stacking given (bottom first) with the tied windows in the order
    // they were tied, in the places they take in it.
    [[nodiscard]] std::vector<XConnection::Window> inTheOrderOpened (const std::vector<XConnection::Window>& stacking) const;
    // Their windows as the server stacks them now, bottom first.
    [[nodiscard]] std::vector<XConnection::Window> stackingNow() const;
    // Shows the tied windows, and the windows of no editor that come back
    // with them, stacked as they were when the host hid the editor: each
    // once the one under it is mapped (showNextInTurn). Then the frontmost
    // takes the keys, if it is one of the framework's.
    void showAsStackedBeforeHiding();
    void showNextInTurn();
    void stopShowingInTurn();
    void stopWaitingForMap();
    void allShownInTurn();
    void giveTheKeysOnceViewable();
    [[nodiscard]] TiedWindow* findOurs (XConnection::Window window) const;
    // Where a window just tied is relative to the editor.
    void keepThePlaceOf (TiedWindow& window);
    // The area of the display around a point, in the server's pixels.
    [[nodiscard]] static juce::Rectangle<int> screenAround (juce::Point<int> physical);
    void findProcessWindows (XConnection::Window candidate);
    void watchClicks();
    [[nodiscard]] bool holds (const juce::Component& c) const;
    [[nodiscard]] TiedWindow* frontmostTakingKeys() const;
    void add (std::unique_ptr<TiedWindow> tied);
    void remove (const std::function<bool (const TiedWindow&)>& picks);

    juce::Component& editor;
    std::vector<std::unique_ptr<TiedWindow>> tied;

    XConnection::Window editorWindow = 0, hostWindow = 0, topWindow = 0;
    // The editor's window and those around it, the editor's first.
    std::vector<XConnection::Window> path;
    // How ourWindows were stacked when the host hid the editor, bottom first;
    // the same order while they are shown again, and the windows still to
    // show, the first of them shown and waited for until it is mapped.
    std::vector<XConnection::Window> stackedBeforeHiding, shownOrder, toShowInTurn;
    XConnection::Window waitingForMap = 0;
    // The frontmost once shown, and the window manager's frame around it
    // (or the window itself), until that is mapped.
    XConnection::Window keysOnceViewable = 0, framedKeysWindow = 0;
    std::vector<XConnection::Window> watchedFrames;
    bool shown = true, watchingRoot = false, watchingClicks = false, passingKey = false;
    // The editor's top left on the screen (server pixels) the tied windows
    // are placed from; none while the editor is hidden.
    std::optional<juce::Point<int>> placedFrom;

    JUCE_DECLARE_WEAK_REFERENCEABLE (EditorWindowTie)
    JUCE_DECLARE_NON_COPYABLE (EditorWindowTie)
};
