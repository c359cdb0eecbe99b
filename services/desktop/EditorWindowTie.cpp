#include "services/desktop/EditorWindowTie.h"

#include "services/desktop/TiedWindows.h"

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

bool isOnThePath (const std::vector<XWindow>& path, XWindow w)
{
    return std::find (path.begin(), path.end(), w) != path.end();
}

// A window's place among the root's children (stack, bottom first): its own,
// or that of the window manager's frame it is in; none once it is gone.
std::optional<size_t> placeInStack (XConnection& x, const std::vector<XWindow>& stack, XWindow window)
{
    // A frame holds its client a level or two down; a deeper tree is no
    // frame's.
    for (int level = 0; level < 8 && window != 0; ++level)
    {
        if (const auto at = std::find (stack.begin(), stack.end(), window); at != stack.end())
            return (size_t) (at - stack.begin());

        const auto parent = x.parentOf (window);

        if (! parent.has_value() || *parent == x.root())
            return std::nullopt;

        window = *parent;
    }

    return std::nullopt;
}

// Orders the windows as the stacking given (window ids, bottom first): one
// of several windows by its topmost. Those it does not hold come last, in
// the order they had.
void sortAsStacked (std::vector<TiedWindow*>& windows, const std::vector<XWindow>& stacking)
{
    const auto placeOf = [&stacking] (const TiedWindow* t)
    {
        std::optional<size_t> place;

        for (const auto w : t->windows())
            if (const auto at = std::find (stacking.begin(), stacking.end(), w); at != stacking.end())
                place = std::max (place.value_or (0), (size_t) (at - stacking.begin()));

        return place.value_or (stacking.size());
    };

    std::stable_sort (windows.begin(), windows.end(),
                      [&placeOf] (const TiedWindow* a, const TiedWindow* b) { return placeOf (a) < placeOf (b); });
}
} // namespace

//==============================================================================
namespace
{
// The windows of no editor, and whether they are on the screen.
struct WindowsOfNoEditor
{
    std::vector<std::unique_ptr<TiedFrameworkWindow>> windows;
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
    noEditor.windows.push_back (std::make_unique<TiedFrameworkWindow> (
        window, [] { return XWindow {}; }, [] { return std::optional<juce::Point<int>>(); }));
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
    stopShowingInTurn();

    if (auto* x = XConnection::getIfOpen())
        for (const auto w : std::exchange (watchedFrames, {}))
            x->unwatch (w);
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
    remove ([&window] (const TiedWindow& t)
    {
        const auto* w = dynamic_cast<const TiedFrameworkWindow*> (&t);
        return w != nullptr && w->get() == &window;
    });

    auto entry = std::make_unique<TiedFrameworkWindow> (window, [this] { return hostWindow; }, [this] { return placedFrom; });
    auto& added = *entry;
    add (std::move (entry));
    added.belongTo (hostWindow);
    keepThePlaceOf (added);
    added.appear (shown);
}

void EditorWindowTie::keepThePlaceOf (TiedWindow& window)
{
    // Where it opened, relative to the editor where it is now (shown or not).
    if (auto* x = XConnection::get(); x != nullptr && editorWindow != 0)
        if (const auto editorAt = x->screenPositionOf (editorWindow))
            window.keepPlacesFrom (*editorAt);
}

void EditorWindowTie::untie (juce::Component& window)
{
    remove ([&window] (const TiedWindow& t)
    {
        const auto* w = dynamic_cast<const TiedFrameworkWindow*> (&t);
        return w != nullptr && w->get() == &window;
    });
}

void EditorWindowTie::tieProcess (int processId)
{
    untieProcess (processId);
    auto entry = std::make_unique<TiedProcessWindows> (processId, [this] { return placedFrom; });
    entry->belongTo (hostWindow);
    add (std::move (entry));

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
    remove ([processId] (const TiedWindow& t)
    {
        const auto* p = dynamic_cast<const TiedProcessWindows*> (&t);
        return p != nullptr && p->processId() == processId;
    });
}

void EditorWindowTie::add (std::unique_ptr<TiedWindow> entry)
{
    tied.push_back (std::move (entry));
    watchClicks();
}

void EditorWindowTie::remove (const std::function<bool (const TiedWindow&)>& picks)
{
    tied.erase (std::remove_if (tied.begin(), tied.end(), [&picks] (const auto& t) { return t->isGone() || picks (*t); }),
                tied.end());

    const bool anyProcess = std::any_of (tied.begin(), tied.end(),
                                         [] (const auto& t) { return dynamic_cast<const TiedProcessWindows*> (t.get()) != nullptr; });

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

TiedWindow* EditorWindowTie::frontmostTakingKeys() const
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

    // A system dialog opened last is what the editor's windows wait for: it
    // comes up over them, and the keys stay where they are.
    if (auto* last = tied.back().get(); ! last->takesKeys() && ! last->windows().empty())
    {
        last->raise();
        return true;
    }

    front->takeKeys();
    return true;
}

bool EditorWindowTie::passKeyToTheFrontmost (const juce::Component& from, const juce::KeyPress& key)
{
    auto* front = frontmostTakingKeys();

    // Once: should the focus not have moved, the key would come back here.
    if (front == nullptr || ! shown || front->holds (from) || passingKey)
        return false;

    const juce::ScopedValueSetter<bool> passing (passingKey, true);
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

    lookAtTheHostsWindow();
    lookAtVisibility();
    // The editor in another window, or the same one in a new frame, may be
    // elsewhere on the screen: its windows are placed from where it is now.
    lookAtPosition();
}

void EditorWindowTie::lookAtTheHostsWindow()
{
    auto* x = XConnection::get();

    if (x == nullptr || path.empty())
        return;

    if (const auto host = findTheHostsClientWindow (*x); host != hostWindow)
    {
        hostWindow = host;
        tieEveryWindowTo (hostWindow);
    }
}

XWindow EditorWindowTie::findTheHostsClientWindow (XConnection& x) const
{
    // The window a window manager manages carries WM_STATE: the outermost.
    const auto states = x.propertyOfEach (path, "WM_STATE");

    for (auto i = path.size(); i-- > 0;)
        if (states[i].has_value())
            return path[i];

    // Without a manager, the host's window at the top is its own.
    const auto screen = x.attributesOf (x.root());

    if (path.size() < 2 || ! screen.has_value() || ! screen->childrenRedirected)
        return topWindow;

    // A manager that has not named it yet (openbox names it only after it
    // put it into its frame and showed it, and does it again for each new
    // frame) made the windows around it itself: the host's window is the
    // outermost one the client that holds the editor made.
    const auto host = x.makerOf (path[1]);
    auto outermost = path[1];

    for (size_t i = 2; i < path.size() && x.makerOf (path[i]) == host; ++i)
        outermost = path[i];

    return outermost;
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

    if (framedKeysWindow != 0 && event.window == framedKeysWindow && event.watched == framedKeysWindow
        && event.kind == Kind::mapped)
        giveTheKeysOnceViewable();

    // The window shown last is mapped (or will never be): the next one.
    if (waitingForMap != 0 && event.window == waitingForMap && event.watched == waitingForMap
        && (event.kind == Kind::mapped || event.kind == Kind::destroyed))
    {
        if (! toShowInTurn.empty() && toShowInTurn.front() == waitingForMap)
            toShowInTurn.erase (toShowInTurn.begin());

        stopWaitingForMap();
        showNextInTurn();
    }

    // A frame of ours restacked (a window manager bringing back what it
    // minimised with the host's window): the order they were opened in.
    if (event.kind == Kind::configured && event.watched == event.window
        && std::find (watchedFrames.begin(), watchedFrames.end(), event.window) != watchedFrames.end()
        && shown && toShowInTurn.empty())
        keepInTheOrderOpened();

    // Only what the windows of the path report of themselves.
    if (event.watched != event.window || ! isOnThePath (path, event.window))
        return;


    switch (event.kind)
    {
        case Kind::reparented:
        case Kind::destroyed:
            followTheEditorsWindows();
            break;
        case Kind::propertyChanged:
            // The window manager names its client as it manages it, and no
            // longer once it gave it up.
            if (event.property == x->atom ("WM_STATE"))
                lookAtTheHostsWindow();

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

    if (! nowShown)
    {
        // Noted before anything leaves the screen, for the show.
        stackedBeforeHiding = stackingNow();
        stopShowingInTurn();
        shown = false;
        // Nothing is placed while the editor is hidden: a host or a window
        // manager may move its window meanwhile (to an old place before
        // showing it, through a minimising animation), and only where the
        // editor is once shown again counts.
        placedFrom.reset();
        lookAtEveryEditor();

        for (auto& t : tied)
            t->hide();

        return;
    }

    shown = true;
    // Placed from where the editor is as it comes back, before they appear,
    // and again as it moves on (a host that maps its window at an old place
    // and moves it right after).
    lookAtPosition();
    showAsStackedBeforeHiding();
    lookAtEveryEditor();
    keepOverTheHostsWindow();
}

std::vector<TiedWindow*> EditorWindowTie::ourWindows() const
{
    std::vector<TiedWindow*> windows;

    for (const auto& t : tied)
        windows.push_back (t.get());

    if (auto& noEditor = WindowsOfNoEditor::get(); noEditor.shown)
        for (const auto& w : noEditor.windows)
            windows.push_back (w.get());

    return windows;
}

std::vector<XWindow> EditorWindowTie::stackingNow() const
{
    auto* x = XConnection::get();

    if (x == nullptr)
        return {};

    const auto stack = x->childrenOf (x->root());
    std::vector<std::pair<size_t, XWindow>> placed;

    for (const auto* t : ourWindows())
        for (const auto w : t->windows())
            if (const auto place = placeInStack (*x, stack, w))
                placed.emplace_back (*place, w);

    std::stable_sort (placed.begin(), placed.end(), [] (const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<XWindow> stacking;

    for (const auto& [place, w] : placed)
        stacking.push_back (w);

    return stacking;
}

void EditorWindowTie::showAsStackedBeforeHiding()
{
    std::vector<TiedWindow*> windows;

    for (const auto& t : tied)
        windows.push_back (t.get());

    // The windows of no editor come back with this one, where they were
    // among its windows: a notice that was over its page is over it again.
    if (auto& noEditor = WindowsOfNoEditor::get(); ! noEditor.shown)
    {
        noEditor.forget (nullptr);
        noEditor.shown = true;

        for (const auto& w : noEditor.windows)
            windows.push_back (w.get());
    }

    shownOrder = std::exchange (stackedBeforeHiding, {});
    sortAsStacked (windows, shownOrder);

    // Bottom first, each once the one before it is mapped: a window manager
    // stacks each window it maps over the others, but the framework's
    // windows are mapped through its own connection to the server and the
    // system dialog's through ours, so without waiting the server may hear
    // of them in another order.
    stopShowingInTurn();

    for (auto* t : windows)
        if (const auto own = t->windows(); ! own.empty())
            toShowInTurn.push_back (own.front());

    showNextInTurn();
}

TiedWindow* EditorWindowTie::findOurs (XWindow window) const
{
    for (auto* t : ourWindows())
    {
        const auto own = t->windows();

        if (std::find (own.begin(), own.end(), window) != own.end())
            return t;
    }

    return nullptr;
}

void EditorWindowTie::showNextInTurn()
{
    auto* x = XConnection::get();

    while (! toShowInTurn.empty())
    {
        const auto next = toShowInTurn.front();
        auto* t = findOurs (next);

        if (t == nullptr)
        {
            toShowInTurn.erase (toShowInTurn.begin());
            continue;
        }

        t->show();

        if (x == nullptr)
        {
            toShowInTurn.erase (toShowInTurn.begin());
            continue;
        }

        // Watched before it is asked about: a map the server makes after the
        // watch is heard of, one made before it is in the answer. Asked
        // first, a map made in between would be missed, and every window
        // after this one would wait for it for ever.
        if (waitingForMap != next)
        {
            stopWaitingForMap();
            waitingForMap = next;
            x->watch (waitingForMap);
        }

        const auto attributes = x->attributesOf (next);

        // Mapped already (never hidden), or gone: the next one.
        if (! attributes.has_value() || attributes->mapped)
        {
            toShowInTurn.erase (toShowInTurn.begin());
            continue;
        }

        return;
    }

    stopWaitingForMap();
    allShownInTurn();
}

void EditorWindowTie::stopShowingInTurn()
{
    toShowInTurn.clear();
    stopWaitingForMap();

    if (auto* x = XConnection::getIfOpen(); x != nullptr && framedKeysWindow != 0)
        x->unwatch (framedKeysWindow);

    keysOnceViewable = framedKeysWindow = 0;
}

void EditorWindowTie::stopWaitingForMap()
{
    if (auto* x = XConnection::getIfOpen(); x != nullptr && waitingForMap != 0)
        x->unwatch (waitingForMap);

    waitingForMap = 0;
}

void EditorWindowTie::allShownInTurn()
{
    std::vector<TiedWindow*> windows;

    for (auto* t : ourWindows())
        windows.push_back (t);

    auto* x = XConnection::get();

    if (x == nullptr || ! shown)
        return;

    // Without a window manager, mapping a window does not restack it: each
    // is raised in turn. The tied windows among them in the order they were
    // opened (a window manager restores those it minimised itself).
    sortAsStacked (windows, inTheOrderOpened (std::exchange (shownOrder, {})));
    raiseInTurn (x->childrenOf (x->root()), windows);
    watchTheFrames();
    keepInTheOrderOpened();

    // The frontmost takes the keys, when it is one of the framework's, once
    // it is on the screen (a window manager maps its frame after the window
    // itself); a system dialog at the front keeps its place over the others.
    if (windows.empty() || ! windows.back()->takesKeys() || windows.back()->windows().empty())
        return;

    const auto front = windows.back()->windows().front();
    keysOnceViewable = front;
    framedKeysWindow = x->topLevelOf (front);
    x->watch (framedKeysWindow);

    if (const auto attributes = x->attributesOf (front); attributes.has_value() && attributes->viewable)
        giveTheKeysOnceViewable();
}

void EditorWindowTie::giveTheKeysOnceViewable()
{
    const auto window = keysOnceViewable;
    stopShowingInTurn();

    // Through the window manager, which activates it once it is done with
    // the host's window it mapped (and focused) meanwhile.
    if (auto* t = findOurs (window); t != nullptr && shown && t->takesKeys())
        t->takeKeys();
}

void EditorWindowTie::lookAtPosition()
{
    auto* x = XConnection::get();

    if (x == nullptr || editorWindow == 0 || ! shown)
        return;

    const auto position = x->screenPositionOf (editorWindow);

    if (! position.has_value() || position == placedFrom)
        return;

    // Each from its own place relative to the editor: nothing is added up
    // from the moves seen, so a move missed or seen twice leaves no error.
    placedFrom = position;
    const auto screen = screenAround (*position);

    for (auto& t : tied)
        t->placeFrom (*position, screen);
}

juce::Rectangle<int> EditorWindowTie::screenAround (juce::Point<int> physical)
{
    const auto& displays = juce::Desktop::getInstance().getDisplays();

    // The display the editor's corner is on, or the nearest one.
    if (const auto* display = displays.getDisplayForPoint (physical, true))
        return displays.logicalToPhysical (display->userArea, display);

    return {};
}

void EditorWindowTie::keepOverTheHostsWindow()
{
    auto* x = XConnection::get();

    auto windows = ourWindows();

    if (x == nullptr || ! shown || topWindow == 0 || windows.empty())
        return;

    // The root's children, bottom first.
    const auto stack = x->childrenOf (x->root());
    const auto host = std::find (stack.begin(), stack.end(), topWindow);

    if (keepInTheOrderOpened())
        return;

    if (host == stack.end())
        return;

    // A tied window in a window manager's frame is no child of the root:
    // the manager keeps it over the host's window itself, as it is
    // transient for it, but not over a modal dialog of the host's: openbox,
    // raising the host's main window with the windows transient for it (the
    // user clicked it), puts its modal dialog over all the others, ours too,
    // and Audacity holds the editor in one. Then the manager is asked to
    // raise each of ours, bottom first, as they are stacked among
    // themselves.
    const auto hostPlace = (size_t) (host - stack.begin());
    const bool framedUnder = std::any_of (tied.begin(), tied.end(), [&] (const auto& t)
    {
        const auto own = t->windows();
        return std::any_of (own.begin(), own.end(), [&] (XWindow w)
        {
            const auto place = placeInStack (*x, stack, w);
            return std::find (stack.begin(), stack.end(), w) == stack.end() && place.has_value() && *place < hostPlace;
        });
    });

    if (framedUnder)
    {
        sortAsStacked (windows, stackingNow());

        for (auto* t : windows)
            t->raise();

        return;
    }

    // Those the server stacks itself (there is no window manager), raised
    // here.
    const bool anyUnder = std::any_of (windows.begin(), windows.end(), [&] (const TiedWindow* t)
    {
        const auto own = t->windows();
        return std::any_of (own.begin(), own.end(), [&] (XWindow w)
        {
            const auto at = std::find (stack.begin(), stack.end(), w);
            return at != stack.end() && at < host;
        });
    });

    if (! anyUnder)
        return;

    // All of them, in the order they have among themselves.
    sortAsStacked (windows, stack);
    raiseInTurn (stack, windows);
}

void EditorWindowTie::watchTheFrames()
{
    auto* x = XConnection::get();

    if (x == nullptr)
        return;

    for (const auto w : std::exchange (watchedFrames, {}))
        x->unwatch (w);

    for (const auto& t : tied)
    {
        for (const auto w : t->windows())
        {
            const auto outer = x->topLevelOf (w);

            // A window manager's frame only: the tie's own windows it raises
            // itself.
            if (outer != w && std::find (watchedFrames.begin(), watchedFrames.end(), outer) == watchedFrames.end())
            {
                watchedFrames.push_back (outer);
                x->watch (outer);
            }
        }
    }
}

bool EditorWindowTie::keepInTheOrderOpened()
{
    // A window manager may restack them as it moves the host's window to
    // another layer (full screen and back), or as it brings back the
    // windows it minimised with it. Each is raised in turn then, bottom
    // first; the manager keeps them over the host's window.
    const auto now = stackingNow(), wanted = inTheOrderOpened (now);

    if (now == wanted)
        return false;

    std::vector<TiedWindow*> raised;

    for (const auto w : wanted)
        if (auto* t = findOurs (w); t != nullptr && std::find (raised.begin(), raised.end(), t) == raised.end())
            raised.push_back (t);

    for (auto* t : raised)
        t->raise();

    return true;
}

std::vector<XWindow> EditorWindowTie::inTheOrderOpened (const std::vector<XWindow>& stacking) const
{
    // The places the tied windows take among the others stay theirs; the
    // windows of no editor keep theirs.
    std::vector<XWindow> opened;

    for (const auto& t : tied)
        for (const auto w : t->windows())
            if (std::find (stacking.begin(), stacking.end(), w) != stacking.end())
                opened.push_back (w);

    auto next = opened.begin();
    auto wanted = stacking;

    for (auto& w : wanted)
        if (std::find (opened.begin(), opened.end(), w) != opened.end())
            w = *next++;

    return wanted;
}

void EditorWindowTie::raiseInTurn (const std::vector<XWindow>& stack, const std::vector<TiedWindow*>& windows)
{
    // Those a window manager framed, it stacks itself: it keeps a window
    // over the one it is transient for, and raising one may raise that one
    // with it, over the others.
    for (auto* t : windows)
    {
        const auto own = t->windows();

        if (! own.empty() && std::all_of (own.begin(), own.end(), [&stack] (XWindow w)
                                          { return std::find (stack.begin(), stack.end(), w) != stack.end(); }))
            t->raise();
    }
}

void EditorWindowTie::findProcessWindows (XWindow candidate)
{
    auto* x = XConnection::get();
    std::vector<TiedProcessWindows*> processes;

    for (auto& t : tied)
        if (auto* p = dynamic_cast<TiedProcessWindows*> (t.get()))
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
            {
                p->add (windows[i], shown);
                keepThePlaceOf (*p);
                watchTheFrames();
            }
        }
    }
}
