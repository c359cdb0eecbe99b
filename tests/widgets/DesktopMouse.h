#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace WidgetTest
{
// Puts a component into a window of the (virtual) desktop and sends mouse
// input through the window's peer, as the system does: hit-testing, routing
// to children, passing wheel events up to parents and the framework's second
// delivery to mouse listeners all take place. Positions are in the
// component's coordinates. Each press is a fresh click (never a double
// click). Message thread; needs an X display.
class DesktopMouse
{
public:
    explicit DesktopMouse (juce::Component& content);
    ~DesktopMouse();

    void wheel (juce::Point<int> at, float deltaY, bool smooth = false, bool reversed = false);
    void press (juce::Point<int> at, juce::ModifierKeys keys = {});
    void dragTo (juce::Point<int> at);
    void release (juce::Point<int> at);
    void click (juce::Point<int> at, juce::ModifierKeys keys = {});

private:
    void send (juce::Point<int> at, juce::ModifierKeys mods);
    juce::ComponentPeer& peer();

    juce::Component window;
    juce::ModifierKeys held;     // the mouse buttons down
    juce::ModifierKeys keysHeld; // the keys held since the press
    juce::int64 time;

    JUCE_DECLARE_NON_COPYABLE (DesktopMouse)
};
} // namespace WidgetTest
