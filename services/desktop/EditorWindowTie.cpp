#include "services/desktop/EditorWindowTie.h"

#include <algorithm>

namespace
{
using XWindow = XConnection::Window;

std::vector<EditorWindowTie*>& allTies()
{
    static std::vector<EditorWindowTie*> ties;
    return ties;
}

XWindow windowOf (const juce::Component& component)
{
    auto* peer = component.getPeer();
    return peer != nullptr ? (XWindow) (juce::pointer_sized_uint) peer->getNativeHandle() : 0;
}

template <typename Container>
bool contains (const Container& c, XWindow w)
{
    return std::find (c.begin(), c.end(), w) != c.end();
}
} // namespace

//==============================================================================
class EditorWindowTie::Tied
{
public:
    virtual ~Tied() = default;

    // Tells the window manager which window it belongs to.
    virtual void belongTo (XWindow host) = 0;
    virtual void hide() = 0;
    // Shows it again if hide took it off the screen.
    virtual void show() = 0;
    // By as much as the editor moved: in the server's pixels and in the
    // framework's.
    virtual void moveBy (juce::Point<int> physical, juce::Point<int> logical) = 0;
    // To the front of the screen.
    virtual void raise() = 0;
    // Its windows on the screen.
    [[nodiscard]] virtual std::vector<XWindow> windows() const = 0;

    // Whether it takes the keys when it is the frontmost.
    [[nodiscard]] virtual bool takesKeys() const { return false; }
    virtual void takeKeys() {}
    // A key, as if typed into it (after takeKeys).
    virtual void type (const juce::KeyPress&) {}
    [[nodiscard]] virtual bool holds (const juce::Component&) const { return false; }
    // Gone from the screen for good (a deleted window).
    [[nodiscard]] virtual bool isGone() const { return false; }
};

namespace
{
// A window of the framework's, as JUCE shows, moves and raises it; JUCE's
// drop shadow windows around it follow it there.
class FrameworkWindow final : public EditorWindowTie::Tied,
                              private juce::ComponentMovementWatcher
{
public:
    FrameworkWindow (juce::Component& w, std::function<XWindow()> hostWindow)
        : juce::ComponentMovementWatcher (&w), window (&w), host (std::move (hostWindow))
    {
    }

    [[nodiscard]] juce::Component* get() const { return window.getComponent(); }

    void belongTo (XWindow hostWindow) override
    {
        auto* x = XConnection::get();
        auto* w = get();

        if (x == nullptr || w == nullptr || hostWindow == 0)
            return;

        if (const auto own = windowOf (*w); own != 0)
            x->setTransientFor (own, hostWindow);
    }

    // Shown now, or left for show when the editor is hidden.
    void appear (bool editorShown)
    {
        auto* w = get();

        if (w == nullptr)
            return;

        if (editorShown)
        {
            w->setVisible (true);
            return;
        }

        hiddenHere = true;
        w->setVisible (false);
    }

    void hide() override
    {
        if (auto* w = get(); w != nullptr && w->isVisible())
        {
            hiddenHere = true;
            w->setVisible (false);
        }
    }

    // A top-level window of the framework's takes the keyboard focus as it
    // appears: shown oldest first, the frontmost ends up with it.
    void show() override
    {
        if (auto* w = get(); w != nullptr && std::exchange (hiddenHere, false))
            w->setVisible (true);
    }

    void moveBy (juce::Point<int>, juce::Point<int> logical) override
    {
        if (auto* w = get())
            w->setTopLeftPosition (w->getPosition() + logical);
    }

    // Restacked by the server itself: JUCE's toFront only asks a window
    // manager, and raises nothing without one. JUCE, told that its window
    // came to the front, puts its drop shadow windows behind it again.
    void raise() override
    {
        auto* x = XConnection::get();
        auto* w = get();

        if (x != nullptr && w != nullptr && w->isShowing())
            if (const auto own = windowOf (*w); own != 0)
                x->raise (own);
    }

    std::vector<XWindow> windows() const override
    {
        if (auto* w = get())
            if (const auto own = windowOf (*w); own != 0)
                return { own };

        return {};
    }

    bool takesKeys() const override { return get() != nullptr; }

    void takeKeys() override
    {
        if (auto* w = get(); w != nullptr && w->isShowing())
        {
            raise();
            w->toFront (true);
        }
    }

    // To the component of it that has the keyboard focus, as its window
    // hands on what the user types.
    void type (const juce::KeyPress& key) override
    {
        if (auto* w = get(); w != nullptr && w->isShowing())
            if (auto* peer = w->getPeer())
                peer->handleKeyPress (key);
    }

    bool holds (const juce::Component& c) const override
    {
        auto* w = get();
        return w != nullptr && (w == &c || w->isParentOf (&c));
    }

    bool isGone() const override { return get() == nullptr; }

private:
    using juce::ComponentMovementWatcher::componentMovedOrResized;
    using juce::ComponentMovementWatcher::componentVisibilityChanged;
    void componentMovedOrResized (bool, bool) override {}
    void componentVisibilityChanged() override {}

    // JUCE makes the window anew for some changes (always on top): the new
    // one belongs to the host's window too.
    void componentPeerChanged() override { belongTo (host()); }

    juce::Component::SafePointer<juce::Component> window;
    std::function<XWindow()> host;
    bool hiddenHere = false;
};

// The top-level windows of a child process, found by the process id their
// toolkit puts on them (_NET_WM_PID). The dialog made itself transient for
// the host's window; with a window manager, a window is moved and raised by
// asking the manager (it places the frame at the position asked), without
// one directly.
class ProcessWindows final : public EditorWindowTie::Tied
{
public:
    explicit ProcessWindows (int processId) : pid (processId) {}

    [[nodiscard]] int processId() const noexcept { return pid; }

    // A window found: hidden at once while the editor is.
    void add (XWindow w, bool editorShown)
    {
        if (contains (found, w))
            return;

        found.push_back (w);

        if (! editorShown)
            hideWindow (w);
    }

    void belongTo (XWindow) override {}

    void hide() override
    {
        for (const auto w : found)
            hideWindow (w);
    }

    void show() override
    {
        if (auto* x = XConnection::get())
            for (const auto w : std::exchange (hiddenHere, {}))
                x->map (w);
    }

    void moveBy (juce::Point<int> physical, juce::Point<int>) override
    {
        auto* x = XConnection::get();

        if (x == nullptr)
            return;

        for (const auto w : found)
        {
            // The window manager's frame around it, if any, is what it
            // places at the position asked.
            auto top = w;

            for (auto parent = x->parentOf (top); parent.has_value() && *parent != x->root() && *parent != 0;
                 parent = x->parentOf (top))
                top = *parent;

            if (const auto at = x->screenPositionOf (top))
                x->moveTo (w, *at + physical);
        }
    }

    void raise() override
    {
        if (auto* x = XConnection::get())
            for (const auto w : found)
                x->raise (w);
    }

    std::vector<XWindow> windows() const override { return found; }

private:
    void hideWindow (XWindow w)
    {
        auto* x = XConnection::get();

        if (x == nullptr || contains (hiddenHere, w))
            return;

        if (const auto attributes = x->attributesOf (w); attributes.has_value() && attributes->mapped)
        {
            x->unmap (w);
            hiddenHere.push_back (w);
        }
    }

    int pid;
    std::vector<XWindow> found, hiddenHere;
};
} // namespace

//==============================================================================
namespace
{
// The windows of no editor, and whether they are on the screen.
struct WindowsOfNoEditor
{
    std::vector<std::unique_ptr<FrameworkWindow>> windows;
    bool shown = true;

    static WindowsOfNoEditor& get()
    {
        static WindowsOfNoEditor windowsOfNoEditor;
        return windowsOfNoEditor;
    }

    void forget (const juce::Component* window)
    {
        windows.erase (std::remove_if (windows.begin(), windows.end(),
                                       [window] (const auto& w) { return w->isGone() || w->get() == window; }),
                       windows.end());
    }
};
} // namespace

void EditorWindowTie::tieToEveryEditor (juce::Component& window)
{
    auto& noEditor = WindowsOfNoEditor::get();
    noEditor.forget (&window);
    noEditor.windows.push_back (std::make_unique<FrameworkWindow> (window, [] { return XWindow {}; }));
    noEditor.windows.back()->appear (noEditor.shown);
}

void EditorWindowTie::untieFromEveryEditor (juce::Component& window)
{
    WindowsOfNoEditor::get().forget (&window);
}

void EditorWindowTie::lookAtEveryEditor()
{
    // Hidden only while every editor on a window is hidden: an editor on no
    // window (not yet placed by its host) says nothing.
    const auto& ties = allTies();
    const bool anyShown = std::none_of (ties.begin(), ties.end(), [] (const auto* t) { return t->editorWindow != 0; })
                          || std::any_of (ties.begin(), ties.end(), [] (const auto* t) { return t->isOnTheScreen(); });
    auto& noEditor = WindowsOfNoEditor::get();

    if (anyShown == std::exchange (noEditor.shown, anyShown))
        return;

    noEditor.forget (nullptr);

    for (auto& w : noEditor.windows)
    {
        if (anyShown)
            w->show();
        else
            w->hide();
    }
}

//==============================================================================
EditorWindowTie::EditorWindowTie (juce::Component& e) : juce::ComponentMovementWatcher (&e), editor (e)
{
    allTies().push_back (this);
    followTheEditorsWindows();
    lookAtEveryEditor();
}

EditorWindowTie::~EditorWindowTie()
{
    auto& ties = allTies();
    ties.erase (std::remove (ties.begin(), ties.end(), this), ties.end());
    lookAtEveryEditor();

    if (watchingClicks)
        juce::Desktop::getInstance().removeGlobalMouseListener (this);

    tied.clear();
    stopFollowing();

    if (auto* x = XConnection::getIfOpen())
    {
        if (watchingRoot)
            x->unwatch (x->root(), true);

        x->removeWatcher (*this);
    }
}

EditorWindowTie* EditorWindowTie::findFor (const juce::Component& owner)
{
    for (auto* tie : allTies())
        if (tie->holds (owner))
            return tie;

    return nullptr;
}

bool EditorWindowTie::holds (const juce::Component& c) const
{
    if (&editor == &c || editor.isParentOf (&c))
        return true;

    return std::any_of (tied.begin(), tied.end(), [&c] (const auto& t) { return t->holds (c); });
}

//==============================================================================
void EditorWindowTie::tie (juce::Component& window)
{
    remove ([&window] (const Tied& t)
    {
        const auto* w = dynamic_cast<const FrameworkWindow*> (&t);
        return w != nullptr && w->get() == &window;
    });

    auto entry = std::make_unique<FrameworkWindow> (window, [this] { return hostWindow; });
    auto& added = *entry;
    add (std::move (entry));
    added.belongTo (hostWindow);
    added.appear (shown);
}

void EditorWindowTie::untie (juce::Component& window)
{
    remove ([&window] (const Tied& t)
    {
        const auto* w = dynamic_cast<const FrameworkWindow*> (&t);
        return w != nullptr && w->get() == &window;
    });
}

void EditorWindowTie::tieProcess (int processId)
{
    untieProcess (processId);
    add (std::make_unique<ProcessWindows> (processId));

    auto* x = XConnection::get();

    if (x == nullptr)
        return;

    // New windows of the desktop are the children the root gains; those
    // already there are looked at once, after the watch is up.
    x->addWatcher (*this);

    if (! std::exchange (watchingRoot, true))
        x->watch (x->root(), true);

    for (const auto w : x->childrenOf (x->root()))
        findProcessWindows (w);
}

void EditorWindowTie::untieProcess (int processId)
{
    remove ([processId] (const Tied& t)
    {
        const auto* p = dynamic_cast<const ProcessWindows*> (&t);
        return p != nullptr && p->processId() == processId;
    });
}

void EditorWindowTie::add (std::unique_ptr<Tied> entry)
{
    tied.push_back (std::move (entry));
    watchClicks();
}

void EditorWindowTie::remove (const std::function<bool (const Tied&)>& picks)
{
    tied.erase (std::remove_if (tied.begin(), tied.end(), [&picks] (const auto& t) { return t->isGone() || picks (*t); }),
                tied.end());

    const bool anyProcess = std::any_of (tied.begin(), tied.end(),
                                         [] (const auto& t) { return dynamic_cast<const ProcessWindows*> (t.get()) != nullptr; });

    if (! anyProcess && std::exchange (watchingRoot, false))
        if (auto* x = XConnection::getIfOpen())
            x->unwatch (x->root(), true);

    watchClicks();
}

void EditorWindowTie::watchClicks()
{
    const bool wanted = frontmostTakingKeys() != nullptr;

    if (wanted == watchingClicks)
        return;

    watchingClicks = wanted;

    if (wanted)
        juce::Desktop::getInstance().addGlobalMouseListener (this);
    else
        juce::Desktop::getInstance().removeGlobalMouseListener (this);
}

EditorWindowTie::Tied* EditorWindowTie::frontmostTakingKeys() const
{
    for (auto it = tied.rbegin(); it != tied.rend(); ++it)
        if ((*it)->takesKeys())
            return it->get();

    return nullptr;
}

bool EditorWindowTie::bringFrontmostForward()
{
    auto* front = frontmostTakingKeys();

    if (front == nullptr || ! shown)
        return false;

    front->takeKeys();
    return true;
}

bool EditorWindowTie::passKeyToTheFrontmost (const juce::Component& from, const juce::KeyPress& key)
{
    auto* front = frontmostTakingKeys();

    if (front == nullptr || ! shown || front->holds (from))
        return false;

    front->takeKeys();
    front->type (key);
    return true;
}

// Runs after the framework's own handling of the click (a window it lands in
// comes to the front with the keyboard focus).
void EditorWindowTie::mouseDown (const juce::MouseEvent& event)
{
    auto* clicked = event.eventComponent;

    if (clicked == nullptr || ! holds (*clicked))
        return;

    if (auto* front = frontmostTakingKeys(); front != nullptr && ! front->holds (*clicked))
        bringFrontmostForward();
}

//==============================================================================
void EditorWindowTie::componentPeerChanged()
{
    followTheEditorsWindows();
}

void EditorWindowTie::followTheEditorsWindows()
{
    stopFollowing();

    auto* x = XConnection::get();
    const auto window = windowOf (editor);

    if (x == nullptr || window == 0)
    {
        lookAtVisibility();
        return;
    }

    editorWindow = window;
    x->addWatcher (*this);

    // Each window is watched before its parent is asked for: a reparenting
    // after the answer is heard of, and the path walked again.
    for (auto w = editorWindow; w != 0 && w != x->root();)
    {
        path.push_back (w);
        x->watch (w);
        const auto parent = x->parentOf (w);

        if (! parent.has_value())
            break;

        if (*parent == x->root())
            topWindow = w;

        w = *parent;
    }

    // The window a window manager manages (it carries WM_STATE), outermost;
    // without a manager, the host's window at the top.
    auto host = topWindow;
    const auto states = x->propertyOfEach (path, "WM_STATE");

    for (size_t i = 0; i < path.size(); ++i)
        if (states[i].has_value())
            host = path[i];

    if (host != hostWindow)
    {
        hostWindow = host;
        tieEveryWindowTo (hostWindow);
    }

    lastPosition = x->screenPositionOf (editorWindow);
    lookAtVisibility();
}

void EditorWindowTie::stopFollowing()
{
    if (auto* x = XConnection::getIfOpen())
        for (const auto w : path)
            x->unwatch (w);

    path.clear();
    editorWindow = topWindow = 0;
}

void EditorWindowTie::tieEveryWindowTo (XWindow window)
{
    for (auto& t : tied)
        t->belongTo (window);
}

void EditorWindowTie::windowEvent (const XConnection::Event& event)
{
    using Kind = XConnection::Event::Kind;
    auto* x = XConnection::get();

    if (x == nullptr)
        return;

    if (watchingRoot && event.watched == x->root() && (event.kind == Kind::mapped || event.kind == Kind::reparented))
        findProcessWindows (event.window);

    // Only what the windows of the path report of themselves.
    if (event.watched != event.window || ! contains (path, event.window))
        return;

    switch (event.kind)
    {
        case Kind::reparented:
        case Kind::destroyed:
            followTheEditorsWindows();
            break;
        case Kind::mapped:
        case Kind::unmapped:
            lookAtVisibility();
            break;
        case Kind::configured:
            lookAtPosition();

            if (event.window == topWindow)
                keepOverTheHostsWindow();

            break;
    }
}

void EditorWindowTie::lookAtVisibility()
{
    auto* x = XConnection::get();
    bool nowShown = true;

    // Hidden by the host: the editor's window mapped, but a window around it
    // not. A window JUCE has not mapped yet (or unmapped itself, as it does
    // for an editor it hides, which ends what the editor opened) is no
    // host's doing.
    if (x != nullptr && editorWindow != 0)
        if (const auto attributes = x->attributesOf (editorWindow))
            nowShown = attributes->viewable || ! attributes->mapped;

    if (nowShown == shown)
    {
        lookAtEveryEditor();
        return;
    }

    shown = nowShown;
    lookAtEveryEditor();

    if (! shown)
    {
        for (auto& t : tied)
            t->hide();

        return;
    }

    // Oldest first: the frontmost comes up last, over the others.
    for (auto& t : tied)
        t->show();

    keepOverTheHostsWindow();
}

void EditorWindowTie::lookAtPosition()
{
    auto* x = XConnection::get();

    if (x == nullptr || editorWindow == 0)
        return;

    const auto position = x->screenPositionOf (editorWindow);

    if (! position.has_value())
        return;

    if (lastPosition.has_value() && *position != *lastPosition)
    {
        const auto& displays = juce::Desktop::getInstance().getDisplays();
        const auto physical = *position - *lastPosition;
        const auto logical = displays.physicalToLogical (*position) - displays.physicalToLogical (*lastPosition);

        for (auto& t : tied)
            t->moveBy (physical, logical);
    }

    lastPosition = position;
}

void EditorWindowTie::keepOverTheHostsWindow()
{
    auto* x = XConnection::get();

    if (x == nullptr || ! shown || topWindow == 0 || tied.empty())
        return;

    // The root's children, bottom first. A window under a window manager's
    // frame is no child of the root: the manager keeps it over the host's
    // window itself, as it is transient for it.
    const auto stack = x->childrenOf (x->root());
    const auto host = std::find (stack.begin(), stack.end(), topWindow);

    if (host == stack.end())
        return;

    const bool anyUnder = std::any_of (tied.begin(), tied.end(), [&] (const auto& t)
    {
        const auto windows = t->windows();
        return std::any_of (windows.begin(), windows.end(), [&] (XWindow w)
        {
            const auto at = std::find (stack.begin(), stack.end(), w);
            return at != stack.end() && at < host;
        });
    });

    if (! anyUnder)
        return;

    for (auto& t : tied)
        t->raise();
}

void EditorWindowTie::findProcessWindows (XWindow candidate)
{
    auto* x = XConnection::get();
    std::vector<ProcessWindows*> processes;

    for (auto& t : tied)
        if (auto* p = dynamic_cast<ProcessWindows*> (t.get()))
            processes.push_back (p);

    if (x == nullptr || processes.empty())
        return;

    // The window, or the one inside a window manager's frame.
    std::vector<XWindow> windows { candidate };

    for (const auto child : x->childrenOf (candidate))
        windows.push_back (child);

    const auto pids = x->propertyOfEach (windows, "_NET_WM_PID");

    for (size_t i = 0; i < windows.size(); ++i)
    {
        if (! pids[i].has_value())
            continue;

        for (auto* p : processes)
        {
            if ((int) *pids[i] != p->processId())
                continue;

            // The toolkit's own unmapped or unmanaged helper windows are no
            // dialog.
            if (const auto attributes = x->attributesOf (windows[i]);
                attributes.has_value() && attributes->mapped && ! attributes->overrideRedirect)
                p->add (windows[i], shown);
        }
    }
}
