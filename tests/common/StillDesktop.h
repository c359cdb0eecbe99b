#pragma once

#include "editor/product/ForegroundWindow.h"
#include "overlays/help/HelpEnvironment.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

// The desktop as an editor on the screen of a test or a picture tool sees it:
// no other program's window in front, and, for the inline help, a focused
// window, the mouse where the caller puts it, no clicks or wheel turns, and
// the X server's real displays. (A bare X server may never give a window the
// keyboard focus.) Message thread.
class NoForegroundWindow final : public ForegroundWindowProbe
{
public:
    ForegroundOwner getForegroundOwner() override { return ForegroundOwner::none; }
};

class StillHelpDesktop final : public HelpEnvironment
{
public:
    bool windowHasFocus (const juce::Component&) const override { return true; }
    juce::Point<int> mousePositionOnScreen() const override { return mouse; }
    int mouseClickCounter() const override { return 0; }
    int mouseWheelCounter() const override { return 0; }
    bool isMouseButtonDown() const override { return false; }

    std::vector<juce::Rectangle<int>> displayUserAreas() const override
    {
        std::vector<juce::Rectangle<int>> areas;

        for (const auto& display : juce::Desktop::getInstance().getDisplays().displays)
            areas.push_back (display.userArea);

        return areas;
    }

    juce::Point<int> mouse;
};
