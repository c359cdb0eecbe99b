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

// Pixels of two pictures of one area that differ by more than `tolerance`
// levels in a channel, and the area they lie in. JUCE's software renderer
// rasterises a path's antialiased edges a few levels differently depending on
// where the repainted region begins: a control repainted on its own (a switch
// after a click, a button after a hover) is up to 11 levels off at its
// rounded corners from what a whole window's painting gives. That is no old
// picture, hence the default. Pictures of different sizes, or a null one,
// differ everywhere.
struct Difference
{
    int pixels = 0;
    juce::Rectangle<int> area;
};

[[nodiscard]] Difference difference (const juce::Image& shown, const juce::Image& redrawn, int tolerance = 16);
} // namespace ScreenGrab
