#pragma once

#include "overlays/base/EditorHooks.h"

// The help areas of the product editor's own controls, registered after the
// toolbar's (the editor base adds those first). The editor fills the layout
// with its controls' bounds in editor coordinates (controls inside the
// analyser display moved by the display's position) and calls
// addProductHelpAreas from its registerHelpAreas override, after the base's.
//
// Message thread only.
struct ProductHelpLayout
{
    bool fullScreen = false; // hides the resize zones and the resize handle from the help

    juce::Rectangle<int> fullScreenButton;
    juce::Rectangle<int> resizeCorner, resizeRightEdge, resizeBottomEdge, resizeHandle;
    juce::Rectangle<int> energyLabel, energySlider; // their union; an empty one is left out
    juce::Rectangle<int> freqKnob, slopeKnob, mixKnob;
    juce::Rectangle<int> dynamicButton, bypassButton, analyserInButton, analyserOutButton;
    juce::Rectangle<int> dcArea;
    juce::Rectangle<int> evenButton, oddButton, reflectButton, minPhaseButton, linPhaseButton;
    juce::Rectangle<int> widthSlider;

    // The two areas that are no control: the correlation scale at the
    // display's right and the display above the controls.
    juce::Rectangle<int> correlationArea, displayArea;
};

// Adds the product's areas in their fixed order (the first added wins where
// areas overlap), each with the side its tip opens on.
void addProductHelpAreas (HelpAreaSink& help, const ProductHelpLayout& layout);
