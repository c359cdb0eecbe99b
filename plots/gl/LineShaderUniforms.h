#pragma once

#include <array>

// The uniform values of the line program for one frame, named as in the
// shader. Colours are linear (red, green and blue raised to 2.2), except
// where noted. Plain data.
struct LineShaderUniforms
{
    using Vec2 = std::array<float, 2>;
    using Vec3 = std::array<float, 3>;
    using Vec4 = std::array<float, 4>;

    Vec2 resolution {};            // plot width and height, pixels
    Vec4 dataTexResolution {};     // (point count, rows used, image width, image rows)
    Vec3 dividePos {};             // (lower divide x, upper divide x, DC range y)
    Vec4 divideColBelow {};
    Vec4 divideColAbove {};
    Vec4 mainLineColour {};
    Vec2 mainLineThickness {};     // (t, 10 t)
    Vec4 fftLineColour {};
    Vec2 fftLineThickness {};      // (t, 3 t)
    Vec4 maskH {};                 // (inset, size - inset, inset + fade, size - inset - fade)
    Vec4 maskV {};
    Vec3 lineAlpha {};             // layers 0, 1, 2
    Vec3 mousePosAndAlpha {};      // mouse x, y (plot pixels), crosshair alpha
    Vec2 dcLevel {};               // pixel rows of the DC levels of layers 1 and 2
    Vec3 plotMinY {}, plotMaxY {}, plotMinX {}, plotMaxX {}; // layer extents
    Vec4 backgroundColour {};      // linear, alpha 0
    Vec4 correlation {};           // (bar top y, bar bottom y, input, output)
};
