#include "overlays/help/HelpHoverTracker.h"

void HelpHoverTracker::tick (const Tick& input, const HelpAreaList& areas, HelpTipActions& tip)
{
    if (! input.windowHasFocus)
    {
        // The user works elsewhere (the host): no tip until the focus returns.
        tip.hideTip();
        hoveredArea = shownArea = -1;
        delayTicks = 0;
        return;
    }

    const bool clicked = (lastClickCounter.has_value() && input.clickCounter != *lastClickCounter)
                         || (lastWheelCounter.has_value() && input.wheelCounter != *lastWheelCounter);
    lastClickCounter = input.clickCounter;
    lastWheelCounter = input.wheelCounter;

    tip.placeTip();

    if (clicked)
        tip.hideTip();

    followMouse (input, areas, tip);
    showWhenDue (tip);
}

void HelpHoverTracker::followMouse (const Tick& input, const HelpAreaList& areas, HelpTipActions& tip)
{
    if (lastMouse == input.mouse)
        return;

    lastMouse = input.mouse;
    const int index = areas.findAt (input.mouse);

    // Off every area with a tip still up (one shown before the areas were
    // laid out again) counts as leaving, or that tip would linger.
    if (index == hoveredArea && ! (index < 0 && tip.isTipVisible()))
        return;

    if (index < 0 || input.mouseButtonDown)
    {
        // Leaving every area, or dragging into one, dismisses the tip.
        tip.hideTip();
        hoveredArea = shownArea = -1;
        tip.resetPointerShift();
        return;
    }

    hoveredArea = index;

    if (shownArea != -1)
    {
        // A tip is up (or was only clicked away): the next one follows at once.
        shownArea = hoveredArea;
        tip.showTipForHoveredArea();
    }
    else
    {
        delayTicks = 0;
    }
}

void HelpHoverTracker::showWhenDue (HelpTipActions& tip)
{
    if (hoveredArea != shownArea && hoveredArea != -1)
    {
        if (tip.isTipVisible())
            return;

        if (delayTicks >= ticksBeforeShowing || idleTicks < recentTipTicks)
        {
            delayTicks = idleTicks = 0;
            shownArea = hoveredArea;
            tip.showTipForHoveredArea();
        }
        else
        {
            ++delayTicks;
        }
    }
    else if (! tip.isTipVisible())
    {
        idleTicks = juce::jmin (idleTicks + 1, 1 << 20); // saturates: only "fewer than three" matters
    }
}
