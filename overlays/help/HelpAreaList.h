#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

// One control with help: its bounds in the help overlay's coordinates (the
// editor's), its help key and the side of it on which the tip opens
// (0 below, 1 left, 2 above, 3 right, 4 below its middle, -1 chosen from
// the area's position).
struct HelpArea
{
    juce::Rectangle<int> bounds;
    juce::String key;
    int side = -1;
};

// The help areas in the order the editor added them. Message thread only.
class HelpAreaList
{
public:
    void clear() { areas.clear(); }
    void add (juce::Rectangle<int> bounds, const juce::String& key, int side);

    // The first area, in order of addition, whose bounds contain p (left and
    // top edges inside, right and bottom outside); -1 for none. Where areas
    // overlap the one added first wins.
    [[nodiscard]] int findAt (juce::Point<int> p) const;

    // The area at index; an empty area (no bounds, no key, side -1) outside the list.
    [[nodiscard]] HelpArea get (int index) const;

    [[nodiscard]] int size() const noexcept { return (int) areas.size(); }

private:
    std::vector<HelpArea> areas;
};
