#pragma once

// Position rules shared by the plot, its layers, the rulers, the band handles
// and the display. All of them work in single precision, as the drawing does.
// Pure functions, callable from any thread.

// Position of value on a logarithmic axis from min (0) to max (size).
[[nodiscard]] float mapLogarithmic (float value, float min, float max, float size);

// Position of value on a linear axis from min (0) to max (size).
[[nodiscard]] float mapLinear (float value, float min, float max, float size);

// The frequency at position x of a logarithmic axis of the given width from
// lowest to highest; lowest at or left of 0, highest at or right of width.
[[nodiscard]] float frequencyFromX (float x, float width, float lowest, float highest);

// The same rule under the name the editor code uses for its mouse readouts.
[[nodiscard]] inline float mapProportionToLogRange (float position, float width, float min, float max)
{
    return frequencyFromX (position, width, min, max);
}

// The level at row y of a linear axis of the given height whose bottom row
// (y = height) holds boundA and whose top row (y = 0) holds boundB; clamped
// to the two bounds.
[[nodiscard]] float levelFromY (float y, float height, float boundA, float boundB);
