#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

// What the inline help reads of the desktop: keyboard focus, the mouse and
// the displays. The framework's desktop answers in the plug-in; tests put a
// scripted one in its place, because a bare virtual X server may never hand
// a window the keyboard focus.
//
// Message thread only.
class HelpEnvironment
{
public:
    virtual ~HelpEnvironment() = default;

    // Whether the window holding the component has the keyboard focus.
    [[nodiscard]] virtual bool windowHasFocus (const juce::Component& component) const = 0;
    [[nodiscard]] virtual juce::Point<int> mousePositionOnScreen() const = 0;
    // Running counts of mouse clicks and wheel movements anywhere on the desktop.
    [[nodiscard]] virtual int mouseClickCounter() const = 0;
    [[nodiscard]] virtual int mouseWheelCounter() const = 0;
    [[nodiscard]] virtual bool isMouseButtonDown() const = 0;
    // The user areas of all displays, in the desktop's order.
    [[nodiscard]] virtual std::vector<juce::Rectangle<int>> displayUserAreas() const = 0;

    // The framework's desktop.
    static const HelpEnvironment& desktop();
};
