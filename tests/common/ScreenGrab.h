#pragma once

#include <juce_graphics/juce_graphics.h>

// The screen as the X server shows it, read back from its root window: every
// window in the area, OpenGL windows included, in whatever stacking the
// server has. Opens a connection of its own to the display DISPLAY names.
// Any thread; an opaque RGB image, or a null one when the screen cannot be
// read.
namespace ScreenGrab
{
[[nodiscard]] juce::Image read (juce::Rectangle<int> screenArea);
} // namespace ScreenGrab
