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
TiedFrameworkWindow::TiedFrameworkWindow (juce::Component& w, std::function<XConnection::Window()> hostWindow)
    : juce::ComponentMovementWatcher (&w), window (&w), host (std::move (hostWindow))
{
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

void TiedFrameworkWindow::moveBy (juce::Point<int>, juce::Point<int> logical)
{
    if (auto* w = get())
        w->setTopLeftPosition (w->getPosition() + logical);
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
// belongs to the host's window too.
void TiedFrameworkWindow::componentPeerChanged()
{
    belongTo (host());
}

//==============================================================================
void TiedProcessWindows::add (XConnection::Window w, bool editorShown)
{
    if (isAmong (found, w))
        return;

    found.push_back (w);

    if (! editorShown)
        hideWindow (w);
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

    if (const auto attributes = x->attributesOf (w); attributes.has_value() && attributes->mapped)
    {
        x->unmap (w);
        hiddenHere.push_back (w);
    }
}

void TiedProcessWindows::show()
{
    if (auto* x = XConnection::get())
        for (const auto w : std::exchange (hiddenHere, {}))
            x->map (w);
}

void TiedProcessWindows::moveBy (juce::Point<int> physical, juce::Point<int>)
{
    auto* x = XConnection::get();

    if (x == nullptr)
        return;

    for (const auto w : found)
    {
        // The window manager's frame around it, if any, is what it places at
        // the position asked.
        auto top = w;

        for (auto parent = x->parentOf (top); parent.has_value() && *parent != x->root() && *parent != 0;
             parent = x->parentOf (top))
            top = *parent;

        if (const auto at = x->screenPositionOf (top))
            x->moveTo (w, *at + physical);
    }
}

void TiedProcessWindows::raise()
{
    if (auto* x = XConnection::get())
        for (const auto w : found)
            x->raise (w);
}
