#include "plots/AxisMapping.h"

#include <cmath>

float mapLogarithmic (float value, float min, float max, float size)
{
    const float logMin = std::log (min);
    return (std::log (value) - logMin) / (std::log (max) - logMin) * size;
}

float mapLinear (float value, float min, float max, float size)
{
    return (value - min) / (max - min) * size;
}

float frequencyFromX (float x, float width, float lowest, float highest)
{
    const float a = x / width;

    if (a <= 0.0f)
        return lowest;

    if (a >= 1.0f)
        return highest;

    const float logLowest = std::log (lowest);
    return std::exp (logLowest + a * (std::log (highest) - logLowest));
}

float levelFromY (float y, float height, float boundA, float boundB)
{
    const float r = (height - y) / height;

    if (r <= 0.0f)
        return boundA;

    if (r >= 1.0f)
        return boundB;

    return boundA + r * (boundB - boundA);
}
