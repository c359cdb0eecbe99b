#pragma once

#include "plots/mesh/MeshBuffer.h"

#include <vector>

// The grid lines of the magnitude plot, in pixels of a plot of the given size.
// Pure functions of their arguments; any thread.
namespace GridGeometry
{
// Height of the band at the bottom of the plot that the vertical lines leave
// free for the frequency ruler and the logo.
[[nodiscard]] int verticalLineBottom (int height, float scale);

// A line every 10 Hz from 30 to 100 Hz and every 100 Hz from 200 Hz up to the
// last multiple of 100 below frequencyMax (20 Hz is drawn dashed instead),
// each on a whole pixel column inside the plot.
[[nodiscard]] std::vector<MeshLine> frequencyLines (float frequencyMin, float frequencyMax, int width, int height, float scale);

// A line every 10 dB from the highest multiple of 10 at or below levelMax down
// to the lowest at or above levelMin, where it falls inside the plot.
[[nodiscard]] std::vector<MeshLine> levelLines (float levelMin, float levelMax, int width, int height);

// The dashed line at 20 Hz: dashes of 2 * scale every 4 * scale pixels.
[[nodiscard]] std::vector<MeshLine> dashedLine (float frequencyMin, float frequencyMax, int width, int height, float scale);
} // namespace GridGeometry
