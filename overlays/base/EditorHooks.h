#pragma once

#include <juce_graphics/juce_graphics.h>

// What the editor base needs of surfaces that are built on top of it: the
// inline help overlay takes the toolbar's help areas, and the settings page
// takes the status of the update check.

// A receiver of help areas (the inline help overlay).
class HelpAreaSink
{
public:
    virtual ~HelpAreaSink() = default;

    virtual void clearHelpAreas() = 0;

    // bounds in editor coordinates; side: 0 below, 1 left, 2 above, 3 right,
    // 4 below the middle, -1 chosen from the area's position.
    virtual void addHelpArea (juce::Rectangle<int> bounds, const juce::String& helpKey, int side) = 0;
};

// The settings page as the update check reports to it: after each answer the
// editor hands an open page the status text (empty for an accepted version,
// "http error status: " and the code for a failed check).
class UpdateStatusSink
{
public:
    virtual ~UpdateStatusSink() = default;

    virtual void updateStatusText (const juce::String& errorText) = 0;
};
