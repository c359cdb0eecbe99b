#pragma once

#include <juce_opengl/juce_opengl.h>

// The current OpenGL framebuffer as a picture, for the programs that check
// or show what a plot drew (its frame callback hands them the size).
namespace FramebufferImage
{
// The lower-left w x h pixels of the framebuffer as an RGB image, top row
// first; the framebuffer's alpha is left out, as the window shows colour
// only. Render thread, with the context current.
[[nodiscard]] juce::Image read (int w, int h);
} // namespace FramebufferImage
