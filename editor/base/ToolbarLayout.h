#pragma once

#include <juce_graphics/juce_graphics.h>

// Where the toolbar's controls go in an editor of a given width at a UI
// scale. Every length is the unscaled constant k taken as floor(k * scale + 0.5).
struct ToolbarLayout
{
    juce::Rectangle<int> undo, redo;
    juce::Rectangle<int> presetSelector, previousPreset, nextPreset;
    juce::Rectangle<int> abState;  // "State A" and "State B" share this place
    juce::Rectangle<int> abCopy;   // "A > B" and "A < B" share this place
    juce::Rectangle<int> help, settings, productPage;

    // The preset selector is at most this wide (unscaled).
    static constexpr int maximumSelectorWidth = 214;

    // insets: pixels kept free at the toolbar's left and right ends.
    [[nodiscard]] static ToolbarLayout compute (int editorWidth, float scale, int leftInset = 0, int rightInset = 0);
};
