#pragma once

#include "overlays/help/HelpEnvironment.h"

// A desktop the test scripts: focus, mouse, click and wheel counts and the
// displays are whatever the test sets.
class ScriptedHelpEnvironment final : public HelpEnvironment
{
public:
    bool windowHasFocus (const juce::Component&) const override { return focused; }
    juce::Point<int> mousePositionOnScreen() const override { return mouse; }
    int mouseClickCounter() const override { return clicks; }
    int mouseWheelCounter() const override { return wheels; }
    bool isMouseButtonDown() const override { return buttonDown; }
    std::vector<juce::Rectangle<int>> displayUserAreas() const override { return displays; }

    bool focused = true;
    juce::Point<int> mouse;
    int clicks = 0, wheels = 0;
    bool buttonDown = false;
    std::vector<juce::Rectangle<int>> displays { { 0, 0, 1920, 1080 } };
};
