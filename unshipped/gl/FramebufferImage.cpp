/*
 * Copies the framebuffer's lower-left w by h pixels into an RGB image, flipping the rows because
 * GL counts them from the bottom.
 */
#include "unshipped/gl/FramebufferImage.h"

#include <vector>

using namespace juce::gl;

namespace FramebufferImage
{
juce::Image read (int w, int h)
{
    std::vector<juce::uint8> rgba ((size_t) (w * h * 4));
    // Alignment 1 keeps the rows packed at exactly w * 4 bytes, which the row offset below
    // assumes.
    glPixelStorei (GL_PACK_ALIGNMENT, 1);
    glReadPixels (0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());

    juce::Image image (juce::Image::RGB, w, h, false);
    juce::Image::BitmapData data (image, juce::Image::BitmapData::writeOnly);

    for (int y = 0; y < h; ++y)
    {
        // GL rows run bottom-up.
        const auto* row = rgba.data() + (size_t) ((h - 1 - y) * w * 4);

        for (int x = 0; x < w; ++x)
            data.setPixelColour (x, y, juce::Colour (row[x * 4], row[x * 4 + 1], row[x * 4 + 2]));
    }

    return image;
}
} // namespace FramebufferImage
