#pragma once

#include <juce_core/juce_core.h>

// The editor side's picture set for before-and-after comparisons: every
// picture is the same, pixel for pixel, from one run to the next (see
// PictureSet.cpp for what is held still and how). Message thread; needs an
// X display with OpenGL. The settings go to dataFolder, emptied for each
// picture: XDG_CONFIG_HOME must name it before the first processor is made.
// The number of pictures that could not be made.
namespace PictureSet
{
[[nodiscard]] int render (const juce::File& folder, const juce::File& dataFolder);
}
