#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// Pixel probes for software-drawn parts: paint a component into a
// transparent image and look at where its ink went.
namespace Ink
{
// The component painted alone (no children) into a transparent ARGB image.
inline juce::Image paint (juce::Component& component)
{
    juce::Image image (juce::Image::ARGB, std::max (1, component.getWidth()), std::max (1, component.getHeight()), true);
    juce::Graphics g (image);
    component.paintEntireComponent (g, true);
    return image;
}

// The smallest rectangle holding every pixel of the area that passes the test.
inline juce::Rectangle<int> bounds (const juce::Image& image, juce::Rectangle<int> area,
                                    const std::function<bool (juce::Colour)>& isInk)
{
    juce::Rectangle<int> box;
    bool any = false;
    area = area.getIntersection (image.getBounds());

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (isInk (image.getPixelAt (x, y)))
            {
                const juce::Rectangle<int> dot (x, y, 1, 1);
                box = any ? box.getUnion (dot) : dot;
                any = true;
            }

    return box;
}

// The first and last rows of the area holding at least minCount ink pixels
// (a few stray blended pixels do not count); an empty range when none does.
inline juce::Range<int> rows (const juce::Image& image, juce::Rectangle<int> area,
                              const std::function<bool (juce::Colour)>& isInk, int minCount)
{
    juce::Range<int> found;
    bool any = false;
    area = area.getIntersection (image.getBounds());

    for (int y = area.getY(); y < area.getBottom(); ++y)
    {
        int count = 0;

        for (int x = area.getX(); x < area.getRight(); ++x)
            count += isInk (image.getPixelAt (x, y)) ? 1 : 0;

        if (count >= minCount)
        {
            found = any ? found.getUnionWith ({ y, y + 1 }) : juce::Range<int> (y, y + 1);
            any = true;
        }
    }

    return found;
}

// Pixels with more than a quarter of full alpha.
inline bool opaque (juce::Colour c) { return c.getAlpha() > 64; }

inline int distance (juce::Colour a, juce::Colour b)
{
    return std::max ({ std::abs (a.getRed() - b.getRed()), std::abs (a.getGreen() - b.getGreen()),
                       std::abs (a.getBlue() - b.getBlue()), std::abs (a.getAlpha() - b.getAlpha()) });
}
} // namespace Ink
