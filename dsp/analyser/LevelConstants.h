#pragma once

#include "dsp/engine/Decibels.h"

#include <cmath>

// Levels and bandwidths that the displays share: the level floor below which
// everything counts as silence, and the natural logarithms of the smoothing
// bandwidths (ln 2^k for 1, 1/3, 1/6 and 1/12 octave).
namespace LevelConstants
{
    inline const double floorDecibels = -210.0;
    inline const double doubleFloorDecibels = 2.0 * floorDecibels;
    inline const double floorGain = decibelsToGain (floorDecibels);
    inline const double doubleFloorGain = decibelsToGain (doubleFloorDecibels);

    inline const double logBandwidthOctave = std::log (2.0);
    inline const double logBandwidthThirdOctave = std::log (2.0) / 3.0;
    inline const double logBandwidthSixthOctave = std::log (2.0) / 6.0;
    inline const double logBandwidthTwelfthOctave = std::log (2.0) / 12.0;
} // namespace LevelConstants
