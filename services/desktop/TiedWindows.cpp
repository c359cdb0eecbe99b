#include "services/desktop/TiedWindows.h"

#include <algorithm>

namespace
{
XConnection::Window xWindowOf (const juce::Component& component)
{
    auto* peer = component.getPeer();
    return peer != nullptr ? (XConnection::Window) (juce::pointer_sized_uint) peer->getNativeHandle() : 0;
}

bool isAmong (const std::vector<XConnection::Window>& windows, XConnection::Window w)
{
    return std::find (windows.begin(), windows.end(), w) != windows.end();
}
} // namespace

//==============================================================================
void KeptPlace::keep (juce::Point<int> at, juce::Point<int> editor)
{
    offset = at - editor;
    asked.clear();
}

std::optional<juce::Point<int>> KeptPlace::placeFor (juce::Point<int> editor) const
{
    if (! offset.has_value())
        return std::nullopt;

    return editor + *offset;
}

void KeptPlace::ask (juce::Point<int> place)
{
    constexpr size_t kept = 16;

    if (asked.size() >= kept)
        asked.erase (asked.begin());

    asked.push_back (place);
}

std::optional<juce::Point<int>> KeptPlace::lastAsked() const
{
    if (asked.empty())
        return std::nullopt;

    return asked.back();
}

void KeptPlace::seen (juce::Point<int> at, std::optional<juce::Point<int>> editor)
{
    // On its way: what was asked before that place is behind it.
    if (const auto found = std::find (asked.rbegin(), asked.rend(), at); found != asked.rend())
    {
        asked.erase (asked.begin(), found.base() - 1);
        return;
    }

    asked.clear();

    if (editor.has_value() && offset.has_value())
        offset = at - *editor;
}

//==============================================================================
TiedWindow::TiedWindow (EditorPlace place) : editorPlaced (std::move (place))
{
}

void TiedWindow::keepPlaceOf (XConnection::Window window)
{
    if (window != 0)
        places.emplace (window, KeptPlace());
}

void TiedWindow::forget (XConnection::Window window)
{
    places.erase (window);
}

void TiedWindow::takeOver (XConnection::Window from, XConnection::Window to)
{
    if (from == to)
        return;

    const auto found = places.find (from);
    const auto kept = found != places.end() ? found->second : KeptPlace();
    forget (from);

    if (to != 0)
        places[to] = kept;
}

std::optional<juce::Rectangle<int>> TiedWindow::areaOf (XConnection::Window window) const
{
    if (auto* x = XConnection::get())
        return x->screenAreaOf (window);

    return std::nullopt;
}

void TiedWindow::keepPlacesFrom (juce::Point<int> editor)
{
    for (auto& [window, kept] : places)
        if (! kept.isKnown())
            if (const auto area = areaOf (window))
                kept.keep (area->getPosition(), editor);
}

void TiedWindow::placeFrom (juce::Point<int> editor, juce::Rectangle<int> screen)
{
    lastPlacing.emplace (editor, screen);
    std::vector<XConnection::Window> windows;

    for (const auto& [window, kept] : places)
        windows.push_back (window);

    for (const auto window : windows)
    {
        if (canPlace (window))
            place (window, editor, screen);
        else
            waitToPlace (window);
    }
}

void TiedWindow::placeAgain (XConnection::Window window)
{
    if (lastPlacing.has_value())
        place (window, lastPlacing->first, lastPlacing->second);
}

void TiedWindow::seenAt (XConnection::Window window, juce::Point<int> at)
{
    const auto found = places.find (window);

    if (found == places.end())
        return;

    // A window on its way onto the screen is reported at places nobody
    // chose (a window manager taking it into a frame made at the screen's
    // corner, then placing that): only a window the server shows can have
    // been moved by the user.
    auto* x = XConnection::get();
    const auto attributes = x != nullptr ? x->attributesOf (window) : std::nullopt;
    const bool onTheScreen = attributes.has_value() && attributes->viewable;
    found->second.seen (at, onTheScreen ? editorPlaced() : std::nullopt);
}

void TiedWindow::place (XConnection::Window window, juce::Point<int> editor, juce::Rectangle<int> screen)
{
    const auto found = places.find (window);
    const auto client = areaOf (window);

    if (found == places.end() || ! client.has_value())
        return;

    auto& kept = found->second;

    if (! kept.isKnown())
    {
        kept.keep (client->getPosition(), editor);
        return;
    }

    // The window manager's frame around it, as the server has it now.
    auto frame = *client;

    if (auto* x = XConnection::get())
    {
        const auto own = x->screenAreaOf (window);
        const auto outer = x->screenAreaOf (x->topLevelOf (window));

        if (own.has_value() && outer.has_value())
            frame = *outer + (client->getPosition() - own->getPosition());
    }

    auto target = *kept.placeFor (editor);

    // Its frame on the screen, where it fits: an editor near an edge never
    // takes a window off it, and the offset stays what it was.
    if (! screen.isEmpty())
    {
        const auto frameThere = frame + (target - client->getPosition());
        target += frameThere.constrainedWithin (screen).getPosition() - frameThere.getPosition();
    }

    // Where it was asked to go last, if it is not there yet.
    if (target == kept.lastAsked().value_or (client->getPosition()))
        return;

    kept.ask (target);
    moveWindow (window, target, frame.getPosition() + (target - client->getPosition()));
}

//==============================================================================
TiedFrameworkWindow::TiedFrameworkWindow (juce::Component& w, std::function<XConnection::Window()> hostWindow,
                                          EditorPlace place)
    : TiedWindow (std::move (place)), juce::ComponentMovementWatcher (&w), window (&w), host (std::move (hostWindow))
{
    followed = xWindowOf (w);
    keepPlaceOf (followed);
}

void TiedFrameworkWindow::appear (bool editorShown)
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

void TiedFrameworkWindow::belongTo (XConnection::Window hostWindow)
{
    auto* x = XConnection::get();
    auto* w = get();

    if (x == nullptr || w == nullptr || hostWindow == 0)
        return;

    if (const auto own = xWindowOf (*w); own != 0)
        x->setTransientFor (own, hostWindow);
}

void TiedFrameworkWindow::hide()
{
    if (auto* w = get(); w != nullptr && w->isVisible())
    {
        hiddenHere = true;
        w->setVisible (false);
    }
}

void TiedFrameworkWindow::show()
{
    if (auto* w = get(); w != nullptr && std::exchange (hiddenHere, false))
        w->setVisible (true);
}

void TiedFrameworkWindow::moveWindow (XConnection::Window, juce::Point<int> client, juce::Point<int>)
{
    // The framework places its window itself, and keeps its drop shadow
    // with it.
    if (auto* w = get())
    {
        const juce::ScopedValueSetter<bool> moving (movingHere, true);
        w->setTopLeftPosition (juce::Desktop::getInstance().getDisplays().physicalToLogical (client));
    }
}

std::optional<juce::Rectangle<int>> TiedFrameworkWindow::areaOf (XConnection::Window) const
{
    if (auto* w = get())
        return juce::Desktop::getInstance().getDisplays().logicalToPhysical (w->getScreenBounds());

    return std::nullopt;
}

void TiedFrameworkWindow::componentMovedOrResized (bool wasMoved, bool)
{
    if (! wasMoved || movingHere)
        return;

    if (const auto area = areaOf (followed))
        seenAt (followed, area->getPosition());
}

// JUCE, told by the server that its window came to the front, puts its drop
// shadow windows behind it again.
void TiedFrameworkWindow::raise()
{
    auto* x = XConnection::get();
    auto* w = get();

    if (x != nullptr && w != nullptr && w->isShowing())
        if (const auto own = xWindowOf (*w); own != 0)
            x->raise (own);
}

std::vector<XConnection::Window> TiedFrameworkWindow::windows() const
{
    if (auto* w = get())
        if (const auto own = xWindowOf (*w); own != 0)
            return { own };

    return {};
}

void TiedFrameworkWindow::takeKeys()
{
    if (auto* w = get(); w != nullptr && w->isShowing())
    {
        raise();
        w->toFront (true);
    }
}

void TiedFrameworkWindow::type (const juce::KeyPress& key)
{
    if (auto* w = get(); w != nullptr && w->isShowing())
        if (auto* peer = w->getPeer())
            peer->handleKeyPress (key);
}

bool TiedFrameworkWindow::holds (const juce::Component& c) const
{
    auto* w = get();
    return w != nullptr && (w == &c || w->isParentOf (&c));
}

// JUCE makes the window anew for some changes (always on top): the new one
// belongs to the host's window too, and keeps the old one's place.
void TiedFrameworkWindow::componentPeerChanged()
{
    const auto now = get() != nullptr ? xWindowOf (*get()) : 0;
    takeOver (std::exchange (followed, now), now);
    belongTo (host());
}

//==============================================================================
TiedProcessWindows::~TiedProcessWindows()
{
    if (auto* x = XConnection::getIfOpen())
    {
        for (const auto w : found)
            x->unwatch (w);

        x->removeWatcher (*this);
    }
}

void TiedProcessWindows::add (XConnection::Window w, bool editorShown)
{
    if (isAmong (found, w))
        return;

    found.push_back (w);
    keepPlaceOf (w);

    if (auto* x = XConnection::get())
    {
        x->addWatcher (*this);
        x->watch (w);
    }

    belongTo (host);

    if (! editorShown)
        hideWindow (w);
}

void TiedProcessWindows::belongTo (XConnection::Window hostWindow)
{
    host = hostWindow;
    auto* x = XConnection::get();

    if (x == nullptr || host == 0 || found.empty())
        return;

    // Only where it says otherwise: a window manager restacks a window whose
    // owner changes.
    const auto owners = x->propertyOfEach (found, "WM_TRANSIENT_FOR");

    for (size_t i = 0; i < found.size(); ++i)
        if (owners[i] != std::optional<std::uint32_t> (host))
            x->setTransientFor (found[i], host);
}

void TiedProcessWindows::hide()
{
    for (const auto w : found)
        hideWindow (w);
}

void TiedProcessWindows::hideWindow (XConnection::Window w)
{
    auto* x = XConnection::get();

    if (x == nullptr || isAmong (hiddenHere, w))
        return;

    // Mapped, or on its way there: a window manager maps a window shown here
    // later.
    const auto shownHere = std::find (shownAgain.begin(), shownAgain.end(), w);

    if (const auto attributes = x->attributesOf (w);
        (attributes.has_value() && attributes->mapped) || shownHere != shownAgain.end())
    {
        x->unmap (w);
        hiddenHere.push_back (w);
    }

    if (shownHere != shownAgain.end())
        shownAgain.erase (shownHere);
}

void TiedProcessWindows::show()
{
    if (auto* x = XConnection::get())
    {
        for (const auto w : std::exchange (hiddenHere, {}))
        {
            x->map (w);
            shownAgain.push_back (w);
        }
    }
}

// Only once a window manager has it in its frame: asked before, the
// manager would take the position for that of the window alone.
bool TiedProcessWindows::canPlace (XConnection::Window w) const
{
    auto* x = XConnection::get();
    const auto attributes = x != nullptr ? x->attributesOf (w) : std::nullopt;
    return attributes.has_value() && attributes->viewable;
}

void TiedProcessWindows::waitToPlace (XConnection::Window w)
{
    if (! isAmong (placeOnceMapped, w))
        placeOnceMapped.push_back (w);
}

void TiedProcessWindows::windowEvent (const XConnection::Event& event)
{
    using Kind = XConnection::Event::Kind;

    if (event.watched != event.window || ! isAmong (found, event.window))
        return;

    if (event.kind == Kind::mapped)
    {
        shownAgain.erase (std::remove (shownAgain.begin(), shownAgain.end(), event.window), shownAgain.end());

        // Mapped by a window manager after the editor was hidden again.
        if (isAmong (hiddenHere, event.window))
            if (auto* x = XConnection::get())
                x->unmap (event.window);
    }

    if (const auto waiting = std::find (placeOnceMapped.begin(), placeOnceMapped.end(), event.window);
        waiting != placeOnceMapped.end())
    {
        // Where the window manager put it as it took it is nobody's choice.
        if (event.kind == Kind::mapped)
        {
            placeOnceMapped.erase (waiting);
            placeAgain (event.window);
        }

        return;
    }

    if (event.kind != Kind::configured)
        return;

    if (auto* x = XConnection::get())
        if (const auto at = x->screenPositionOf (event.window))
            seenAt (event.window, *at);
}

void TiedProcessWindows::moveWindow (XConnection::Window w, juce::Point<int>, juce::Point<int> frame)
{
    // A window manager places the frame around it at the position asked
    // (the gravity of its top left, which the dialog keeps); without one,
    // the window itself is the frame.
    if (auto* x = XConnection::get())
        x->moveTo (w, frame);
}

void TiedProcessWindows::raise()
{
    if (auto* x = XConnection::get())
        for (const auto w : found)
            x->raise (w);
}
