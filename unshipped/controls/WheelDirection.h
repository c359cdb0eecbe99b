#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The item step of one wheel event on a selector: +1 for the next item, -1 for
// the previous one, 0 for a smooth (trackpad) scroll, which never steps. A
// turn up (away from the user) selects the previous item, unless the system
// reverses the wheel.
[[nodiscard]] inline int comboWheelDirection (const juce::MouseWheelDetails& wheel) noexcept
{
    if (wheel.isSmooth)
        return 0;

    const int dir = wheel.deltaY > 0.0f ? 1 : (wheel.deltaY < 0.0f ? -1 : 0);
    return wheel.isReversed ? dir : -dir;
}
