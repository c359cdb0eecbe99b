#pragma once

#include "plots/gl/LineShaderUniforms.h"
#include "plots/gl/PlotDataImage.h"

#include <juce_graphics/juce_graphics.h>

#include <vector>

// Where the line program can draw anything in a frame. The program runs on a
// quad that covers the whole plot, but it leaves a pixel untouched (alpha 0)
// unless the pixel lies near the filter curve, at or below a spectrum, on a
// DC or correlation bar or on the crosshair. This finds rectangles that hold
// every such pixel, from the samples and uniforms the frame is drawn with, so
// that the pass can be clipped to them; the pixels inside come out exactly as
// with the whole quad.
//
// Plain computation, any thread.
namespace CurvePassArea
{
// Pixel columns that are looked at together; a rectangle spans whole strips.
constexpr int stripWidth = 16;
// Rows of one rectangle are rounded out to multiples of this.
constexpr int rowStep = 8;

// Disjoint rectangles in plot pixels (top row 0) inside the plot, sorted by
// x, then y; empty when the pass draws nothing. Rows 0, 1 and 2 of the image
// are the filter curve and the two spectra.
[[nodiscard]] std::vector<juce::Rectangle<int>> of (const LineShaderUniforms& u, const PlotDataImage& image);
} // namespace CurvePassArea
