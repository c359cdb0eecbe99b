#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <cstdint>
#include <optional>

class BandHandleList;

// A draggable marker of the magnitude plot standing for a frequency and a
// level of the processing. Positions are pixels of the list's area.
struct BandHandle
{
    // Indices into style.
    static constexpr int enabledByte = 1; // moving, drag state and the plot's active-handle test
    static constexpr int hitTestByte = 3; // findHandleAt considers only handles with it set

    int present = 0;
    int reserved = 0;
    juce::String label;
    juce::Colour colour;
    float frequency = 1000.0f, lowestFrequency = 10.0f, highestFrequency = 20000.0f;
    float level = 0.0f, levelBoundA = 0.0f, levelBoundB = 0.0f;
    float x = 0.0f, y = 0.0f;
    float lowestX = 0.0f, boundAY = 0.0f, highestX = 0.0f, boundBY = 0.0f;
    bool hovered = false, dragged = false, thirdState = false;
    std::array<std::uint8_t, 4> style {};

    [[nodiscard]] bool isEnabled() const noexcept { return style[enabledByte] != 0; }
    [[nodiscard]] bool isHitTestable() const noexcept { return style[hitTestByte] != 0; }
};

namespace BandHandleArea
{
// Told about moves of the handles of a list. Message thread.
class Listener
{
public:
    virtual ~Listener() = default;
    // A handle was moved by a drag.
    virtual void bandHandleMoved (BandHandleList& /*source*/, int /*handleIndex*/) {}
    // The mouse wheel turned over the handle area.
    virtual void bandHandleWheelMoved (BandHandleList& /*source*/, float /*amount*/) {}
};
} // namespace BandHandleArea

// The band handles of one plot: maps their frequencies and levels to pixels
// and back, finds the handle under the mouse and moves handles within their
// bounds. Owned by the editor; every operation runs on the message thread (the
// plot copies what it draws under its own lock).
class BandHandleList
{
public:
    BandHandleList() = default;
    ~BandHandleList() { clearHandles(); }

    void addListener (BandHandleArea::Listener* listener) { listeners.addIfNotAlreadyThere (listener); }
    void removeListener (BandHandleArea::Listener* listener) { listeners.removeAllInstancesOf (listener); }

    // Adds a handle (marked present) and places it; returns its index.
    int addHandle (const BandHandle& handle);
    void clearHandles() { handles.clear(); }
    [[nodiscard]] int size() const noexcept { return handles.size(); }
    [[nodiscard]] const BandHandle& getHandle (int index) const { return handles.getReference (index); }
    [[nodiscard]] BandHandle& getHandle (int index) { return handles.getReference (index); }

    void setRanges (float lowestFrequency, float highestFrequency, float levelBoundA, float levelBoundB, float levelOffset);
    void setBounds (juce::Rectangle<int> area);
    [[nodiscard]] juce::Rectangle<int> getArea() const noexcept { return area; }

    // Index outside the list: ignored.
    void setHandleFrequency (int index, float frequency);
    void setHandleLevel (int index, float level);
    void updatePosition (int index);
    void updatePositions();

    // The nearest hit-testable handle closer than 12 * scale pixels; the first
    // of equally near ones.
    [[nodiscard]] std::optional<int> findHandleAt (float x, float y) const;

    // Moves every enabled handle by the delta within its bounds, computes its
    // frequency and level back and tells the listeners (last added first).
    void moveHandles (float dx, float dy);

    // Tells the listeners that the wheel turned by amount over the area.
    void wheelMoved (float amount);

    // The box around every handle's frequency and level bounds; empty without handles.
    [[nodiscard]] juce::Rectangle<float> getBounds() const;

    // The first enabled and dragged handle.
    [[nodiscard]] std::optional<int> getActiveHandle() const;
    [[nodiscard]] bool isAnyDragged() const;

    void clearHover (int index);
    void clearDragged (int index);
    void clearAllHover();
    void clearAllDragged();

    float scale = 1.0f;

    [[nodiscard]] float getLowestFrequency() const noexcept { return lowest; }
    [[nodiscard]] float getHighestFrequency() const noexcept { return highest; }
    [[nodiscard]] float getLevelBoundA() const noexcept { return boundA; }
    [[nodiscard]] float getLevelBoundB() const noexcept { return boundB; }
    [[nodiscard]] float getLevelOffset() const noexcept { return offset; }

private:
    [[nodiscard]] float levelToY (float level) const;

    juce::Array<BandHandleArea::Listener*> listeners;
    juce::Array<BandHandle> handles;
    juce::Rectangle<int> area;
    float lowest = 10.0f, highest = 20000.0f;
    float boundA = 12.0f, boundB = -12.0f;
    float offset = 0.0f;
};
