#include "tests/common/ScreenGrab.h"

#include <algorithm>
#include <cstdlib>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace ScreenGrab
{
juce::Image read (juce::Rectangle<int> area)
{
    if (area.isEmpty())
        return {};

    auto* display = XOpenDisplay (nullptr);

    if (display == nullptr)
        return {};

    auto* xImage = XGetImage (display, DefaultRootWindow (display), area.getX(), area.getY(),
                              (unsigned) area.getWidth(), (unsigned) area.getHeight(), AllPlanes, ZPixmap);
    juce::Image image;

    if (xImage != nullptr)
    {
        image = juce::Image (juce::Image::RGB, area.getWidth(), area.getHeight(), false);
        const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);

        for (int y = 0; y < area.getHeight(); ++y)
            for (int x = 0; x < area.getWidth(); ++x)
                pixels.setPixelColour (x, y, juce::Colour ((juce::uint32) XGetPixel (xImage, x, y) | 0xff000000u));

        XDestroyImage (xImage);
    }

    XCloseDisplay (display);
    return image;
}

Difference difference (const juce::Image& shown, const juce::Image& redrawn, int tolerance)
{
    if (! shown.isValid() || ! redrawn.isValid() || shown.getBounds() != redrawn.getBounds())
        return { std::max (1, redrawn.getWidth() * redrawn.getHeight()), redrawn.getBounds() };

    const juce::Image::BitmapData a (shown, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData b (redrawn, juce::Image::BitmapData::readOnly);
    Difference d;

    for (int y = 0; y < shown.getHeight(); ++y)
    {
        for (int x = 0; x < shown.getWidth(); ++x)
        {
            const auto p = a.getPixelColour (x, y), q = b.getPixelColour (x, y);
            const int most = std::max ({ std::abs (p.getRed() - q.getRed()), std::abs (p.getGreen() - q.getGreen()),
                                         std::abs (p.getBlue() - q.getBlue()) });

            if (most > tolerance)
            {
                ++d.pixels;
                d.area = d.area.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : d.area.getUnion ({ x, y, 1, 1 });
            }
        }
    }

    return d;
}
} // namespace ScreenGrab
