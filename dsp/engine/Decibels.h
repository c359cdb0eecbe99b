#pragma once

#include <cmath>

// Level conversions shared by the parameter model, the signal path and the
// displays. Neither guards its input: a gain of 0 gives minus infinity.
inline double decibelsToGain (double decibels)
{
    static const double factor = std::log (10.0) / 20.0;
    return std::exp (decibels * factor);
}

inline double gainToDecibels (double gain)
{
    static const double factor = 20.0 / std::log (10.0);
    return std::log (gain) * factor;
}
