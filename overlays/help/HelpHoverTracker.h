#pragma once

#include "overlays/help/HelpAreaList.h"

#include <optional>

// What the hover tracker does to the tip it drives.
class HelpTipActions
{
public:
    virtual ~HelpTipActions() = default;

    [[nodiscard]] virtual bool isTipVisible() const = 0;
    virtual void hideTip() = 0;
    // Shows the tip of the tracker's hovered area; may leave the tip as it
    // is when the area's key has no help.
    virtual void showTipForHoveredArea() = 0;
    virtual void resetPointerShift() = 0;
    // Lays the tip window out beside its area again (the editor may have moved).
    virtual void placeTip() = 0;
};

// The inline help's timing, one step per 100 ms tick: a tip shows on the
// seventh tick after the mouse came to rest on an area, at once when a tip
// was hidden less than three ticks ago or another area's tip is showing, and
// hides on a click or wheel movement, when the mouse leaves every area or the
// window loses the keyboard focus.
//
// Message thread only; driven by DynamicHelpOverlay's timer, or tick by tick
// in tests.
class HelpHoverTracker
{
public:
    // What the overlay reads of the desktop on each tick.
    struct Tick
    {
        bool windowHasFocus = true;
        juce::Point<int> mouse; // in the overlay's coordinates
        int clickCounter = 0;   // the desktop's running counts
        int wheelCounter = 0;
        bool mouseButtonDown = false;
    };

    static constexpr int ticksBeforeShowing = 6; // waiting ticks after the entering one
    static constexpr int recentTipTicks = 3;     // a tip hidden fewer ticks ago makes the next one immediate

    void tick (const Tick& input, const HelpAreaList& areas, HelpTipActions& tip);

    // The areas were laid out again: forget which one is hovered and shown.
    // A visible tip stays until the mouse moves off every area, or a click.
    void forgetAreas() noexcept { hoveredArea = shownArea = -1; }

    int hoveredArea = -1; // the area under the mouse
    int shownArea = -1;   // the area whose tip was shown last
    int delayTicks = 0;   // ticks waited to show the hovered area's tip
    int idleTicks = 0;    // ticks without a visible tip since the last one showed

private:
    void followMouse (const Tick& input, const HelpAreaList& areas, HelpTipActions& tip);
    void showWhenDue (HelpTipActions& tip);

    std::optional<juce::Point<int>> lastMouse;
    std::optional<int> lastClickCounter, lastWheelCounter;
};
