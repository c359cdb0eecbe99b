#pragma once

#include <juce_graphics/juce_graphics.h>

// The product editor's geometry: its pixel rule, its toolbar heights and
// where every control sits for a window size and UI scale. Pure functions;
// any thread.
namespace ProductLayout
{
// A pixel constant k at UI scale s: floor(k * s + 0.5).
[[nodiscard]] int R (double k, float scale) noexcept;

// The product's toolbar is one pixel taller than the editor base's at each
// scale: 29, 36 and 43.
[[nodiscard]] int toolbarHeightFor (float scale) noexcept;

// What the layout depends on besides the scale.
struct Inputs
{
    int width = 0;          // editor width W
    int height = 0;         // editor height H
    float scale = 1.0f;     // UI scale s
    int toolbarHeight = 29; // T
    int helpButtonX = 0;    // x of the toolbar's help button, which anchors the toolbar row's right end
};

// Every rectangle of the product editor. The ones marked "plot" are in the
// coordinates of the display's plot (which fills the display), the others in
// editor coordinates.
struct Rectangles
{
    juce::Rectangle<int> display;
    juce::Rectangle<int> fullScreenButton, analyserInButton, analyserOutButton;

    // plot
    juce::Rectangle<int> freqKnob, slopeKnob, mixKnob;
    juce::Rectangle<int> minPhaseButton, linPhaseButton;
    juce::Rectangle<int> dynamicButton, evenButton, oddButton, reflectButton;
    juce::Rectangle<int> bypassButton, widthLabel, widthSlider;
    juce::Rectangle<int> energyLabel, energySlider;
    juce::Rectangle<int> resizeHandle;

    // mouse zones
    juce::Rectangle<int> resizeCorner, resizeRightEdge, dcArea, resizeBottomEdge;

    // the help areas that are no control (correlationHelpArea and displayHelpArea)
    juce::Rectangle<int> correlationArea, displayArea;

    // the knobs' value boxes (below each knob)
    int knobTextBoxWidth = 0, knobTextBoxHeight = 0;
};

[[nodiscard]] Rectangles compute (const Inputs& inputs);

// The two help areas that are no control: the correlation scale at the right
// and the display above the controls (editor coordinates).
[[nodiscard]] juce::Rectangle<int> correlationHelpArea (const Inputs& inputs, juce::Rectangle<int> display);
[[nodiscard]] juce::Rectangle<int> displayHelpArea (const Inputs& inputs, juce::Rectangle<int> display);

// The rows of the display in which a press shows the crosshair (from the
// display's top, editor height H): max(0, H - R(160)).
[[nodiscard]] int crosshairZoneHeight (int editorHeight, float scale) noexcept;
// The rows of the display over which the mouse counts as over the curves:
// max(0, display height - R(140)).
[[nodiscard]] int readoutZoneHeight (int displayHeight, float scale) noexcept;
} // namespace ProductLayout
