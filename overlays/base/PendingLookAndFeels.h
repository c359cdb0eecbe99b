#pragma once

// Scaffolding, removed when the look-and-feel family is merged: the overlay,
// toolbar and context-menu look-and-feels and the dialogs' text field are
// built on another branch. Until then these names stand for the plain
// scalable look and JUCE's text editor, so the editor base compiles and runs.
#include "widgets/base/Scalable.h"

namespace pending
{
using LookAndFeelOverlay = juce::ScalableLookAndFeel;
using LookAndFeelOverlayButton = juce::ScalableLookAndFeel;
using LookAndFeelBigLabel = juce::ScalableLookAndFeel;
using LookAndFeelOverlaySymbol = juce::ScalableLookAndFeel;
using LfTextEditor = juce::ScalableLookAndFeel;
using LookAndFeelToolbar = juce::ScalableLookAndFeel;
using LookAndFeelToolbarAB = juce::ScalableLookAndFeel;
using LookAndFeelToolbarBA = juce::ScalableLookAndFeel;
using LookAndFeelToolbarSymbol = juce::ScalableLookAndFeel;
using LookAndFeelContextMenu = juce::ScalableLookAndFeel;
using BetterTextEditor = juce::TextEditor;
} // namespace pending
