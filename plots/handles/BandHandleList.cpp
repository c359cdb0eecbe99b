/*
 * Keeps a plot's band handles in two forms: frequency and level, and pixel positions inside the
 * plot area. Setting the ranges or the area recomputes every handle's pixels from its stored
 * frequency and level. Dragging works the other way: it moves the pixels within each handle's
 * limits, derives frequency and level back from them, then tells the listeners. Hit tests and the
 * hover and drag flags work on the pixel side.
 */
#include "plots/handles/BandHandleList.h"

#include "plots/AxisMapping.h"

#include <cmath>

namespace
{
// a when v < a, else min (b, v): the lower bound wins when the bounds cross.
float clampToBounds (float v, float a, float b)
{
    return v < a ? a : std::min (b, v);
}
} // namespace

int BandHandleList::addHandle (const BandHandle& handle)
{
    handles.add (handle);
    const int index = handles.size() - 1;
    // The handle is marked present before it is positioned, so clearHover and clearDragged will
    // act on it.
    handles.getReference (index).present = 1;
    updatePosition (index);
    return index;
}

void BandHandleList::setRanges (float lowestFrequency, float highestFrequency, float levelBoundA, float levelBoundB, float levelOffset)
{
    lowest = lowestFrequency;
    highest = highestFrequency;
    boundA = levelBoundA;
    boundB = levelBoundB;
    offset = levelOffset;
    updatePositions();
}

void BandHandleList::setBounds (juce::Rectangle<int> newArea)
{
    area = newArea;
    updatePositions();
}

void BandHandleList::setHandleFrequency (int index, float frequency)
{
    if (! juce::isPositiveAndBelow (index, handles.size()))
        return;

    auto& h = handles.getReference (index);
    const auto width = (float) area.getWidth();
    h.frequency = frequency;
    // lowestX and highestX are the pixel columns of the handle's own frequency limits, and
    // moveHandles clamps the handle between them.
    h.x = mapLogarithmic (frequency, lowest, highest, width);
    h.lowestX = mapLogarithmic (h.lowestFrequency, lowest, highest, width);
    h.highestX = mapLogarithmic (h.highestFrequency, lowest, highest, width);
}

float BandHandleList::levelToY (float level) const
{
    // The offset added here is subtracted again in moveHandles, so a level keeps its value through
    // the conversion to pixels and back.
    return mapLinear (level + offset, boundB, boundA, (float) area.getHeight());
}

void BandHandleList::setHandleLevel (int index, float level)
{
    if (! juce::isPositiveAndBelow (index, handles.size()))
        return;

    auto& h = handles.getReference (index);
    h.level = level;
    h.y = levelToY (level);
    // boundAY and boundBY are the rows of the handle's level limits, which form its vertical drag
    // range.
    h.boundAY = levelToY (h.levelBoundA);
    h.boundBY = levelToY (h.levelBoundB);
}

void BandHandleList::updatePosition (int index)
{
    if (! juce::isPositiveAndBelow (index, handles.size()))
        return;

    // Reapplying the stored frequency and level recomputes every pixel field from the current
    // ranges and area.
    setHandleFrequency (index, handles.getReference (index).frequency);
    setHandleLevel (index, handles.getReference (index).level);
}

void BandHandleList::updatePositions()
{
    for (int i = 0; i < handles.size(); ++i)
        updatePosition (i);
}

std::optional<int> BandHandleList::findHandleAt (float x, float y) const
{
    std::optional<int> found;
    float best = 1.0e8f;

    for (int i = 0; i < handles.size(); ++i)
    {
        const auto& h = handles.getReference (i);

        if (! h.isHitTestable())
            continue;

        // Finds the nearest hit-testable handle within 12 * scale pixels, for example 24 pixels at
        // scale 2. The strict comparisons give a tie to the lower index, and no handle in reach
        // gives nullopt.
        const float distance = std::sqrt ((x - h.x) * (x - h.x) + (y - h.y) * (y - h.y));

        if (distance < 12.0f * scale && distance < best)
        {
            best = distance;
            found = i;
        }
    }

    return found;
}

void BandHandleList::moveHandles (float dx, float dy)
{
    const auto width = (float) area.getWidth();
    const auto height = (float) area.getHeight();

    for (int i = 0; i < handles.size(); ++i)
    {
        auto& h = handles.getReference (i);

        if (! h.isEnabled())
            continue;

        // Every enabled handle moves by the same delta, each clamped to its own limits; when the
        // limits cross, the lower one wins.
        h.x = clampToBounds (h.x + dx, h.lowestX, h.highestX);
        h.y = clampToBounds (h.y + dy, h.boundBY, h.boundAY);
        h.frequency = frequencyFromX (h.x, width, lowest, highest);
        h.level = levelFromY (h.y, height, boundA, boundB) - offset;

        // The loop walks down from the end and rechecks the size, so a listener can remove
        // listeners during its callback without the index passing the end. Each moved handle is
        // reported by its own index.
        for (int l = listeners.size(); --l >= 0;)
            if (l < listeners.size())
                listeners.getUnchecked (l)->bandHandleMoved (*this, i);
    }
}

void BandHandleList::wheelMoved (float amount)
{
    // Uses the same guarded backwards walk as moveHandles.
    for (int l = listeners.size(); --l >= 0;)
        if (l < listeners.size())
            listeners.getUnchecked (l)->bandHandleWheelMoved (*this, amount);
}

juce::Rectangle<float> BandHandleList::getBounds() const
{
    juce::Rectangle<float> bounds;

    for (int i = 0; i < handles.size(); ++i)
    {
        const auto& h = handles.getReference (i);
        // min and max order each box, since a handle's limits may map to pixels in either order.
        // The result is the union of every handle's drag range.
        const auto box = juce::Rectangle<float>::leftTopRightBottom (std::min (h.lowestX, h.highestX),
                                                                     std::min (h.boundAY, h.boundBY),
                                                                     std::max (h.lowestX, h.highestX),
                                                                     std::max (h.boundAY, h.boundBY));
        // The union starts from the first box, so the default empty rectangle at the origin is not
        // included; with no handles the result is an empty rectangle.
        bounds = i == 0 ? box : bounds.getUnion (box);
    }

    return bounds;
}

std::optional<int> BandHandleList::getActiveHandle() const
{
    // Returns only the first handle that is both enabled and dragged; isAnyDragged below also
    // counts disabled handles.
    for (int i = 0; i < handles.size(); ++i)
        if (handles.getReference (i).isEnabled() && handles.getReference (i).dragged)
            return i;

    return std::nullopt;
}

bool BandHandleList::isAnyDragged() const
{
    for (const auto& h : handles)
        if (h.dragged)
            return true;

    return false;
}

void BandHandleList::clearHover (int index)
{
    // Indices out of range and handles that are not present are ignored.
    if (juce::isPositiveAndBelow (index, handles.size()) && handles.getReference (index).present != 0)
        handles.getReference (index).hovered = false;
}

void BandHandleList::clearDragged (int index)
{
    if (juce::isPositiveAndBelow (index, handles.size()) && handles.getReference (index).present != 0)
        handles.getReference (index).dragged = false;
}

void BandHandleList::clearAllHover()
{
    for (int i = 0; i < handles.size(); ++i)
        clearHover (i);
}

void BandHandleList::clearAllDragged()
{
    for (int i = 0; i < handles.size(); ++i)
        clearDragged (i);
}
