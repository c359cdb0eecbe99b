/*
 * Hosts a component in a desktop window and feeds mouse moves, presses, drags, releases and wheel
 * turns to the window's peer, so the framework does its own routing. Every event goes through
 * send, which advances a private clock so timestamps rise, and press jumps the clock far ahead.
 * Keys given with a press are written into the process-wide modifier state and removed at release,
 * so presses and releases must pair; the destructor releases any button still down.
 */
#include "tests/widgets/DesktopMouse.h"

namespace WidgetTest
{
DesktopMouse::DesktopMouse (juce::Component& content)
    : time (juce::Time::currentTimeMillis())
{
    window.addAndMakeVisible (content);
    // The window spans the content's bounds from its own origin, at least one pixel each way, so
    // an empty content still gets a window.
    window.setBounds (40, 40, std::max (1, content.getRight()), std::max (1, content.getBottom()));
    window.addToDesktop (0);
    window.setVisible (true);
}

DesktopMouse::~DesktopMouse()
{
    // A button still down is released first, so its up event is delivered and the press's keys
    // leave the process-wide modifier state before the window goes.
    if (held.isAnyMouseButtonDown())
        release ({});

    window.removeFromDesktop();
    window.removeAllChildren();
}

juce::ComponentPeer& DesktopMouse::peer()
{
    auto* p = window.getPeer();
    jassert (p != nullptr);
    return *p;
}

void DesktopMouse::send (juce::Point<int> at, juce::ModifierKeys mods)
{
    time += 10;
    peer().handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at.toFloat(), mods,
                             juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation, time);
}

void DesktopMouse::wheel (juce::Point<int> at, float deltaY, bool smooth, bool reversed)
{
    send (at, held);
    juce::MouseWheelDetails details {};
    details.deltaY = deltaY;
    details.isSmooth = smooth;
    details.isReversed = reversed;
    time += 10;
    peer().handleMouseWheel (juce::MouseInputSource::InputSourceType::mouse, at.toFloat(), time, details);
}

void DesktopMouse::press (juce::Point<int> at, juce::ModifierKeys keys)
{
    // Far enough from the last press never to make a double click.
    time += 2000;
    // The peer takes only the buttons from the modifiers it is handed; the
    // keys come from the process-wide state the keyboard handling keeps.
    keysHeld = keys.withoutMouseButtons();
    juce::ModifierKeys::currentModifiers = juce::ModifierKeys::currentModifiers.withFlags (keysHeld.getRawFlags());
    // A plain move comes before the button-down so the component under the point sees the mouse
    // arrive before it is pressed.
    send (at, {});
    held = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);
    send (at, held);
}

void DesktopMouse::dragTo (juce::Point<int> at)
{
    send (at, held);
}

void DesktopMouse::release (juce::Point<int> at)
{
    held = held.withoutMouseButtons();
    send (at, held);
    juce::ModifierKeys::currentModifiers = juce::ModifierKeys::currentModifiers.withoutFlags (keysHeld.getRawFlags());
    keysHeld = {};
}

void DesktopMouse::click (juce::Point<int> at, juce::ModifierKeys keys)
{
    press (at, keys);
    release (at);
}
} // namespace WidgetTest
