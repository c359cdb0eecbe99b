/*
 * Builds the magnitude plot's grid as line segments in plot pixels. Vertical frequency lines are
 * placed by mapLogarithmic, horizontal level lines by mapLinear, and the 20 Hz line is split into
 * dashes. All vertical lines stop at verticalLineBottom, above a band kept free at the bottom.
 */
#include "plots/gl/GridGeometry.h"

#include "plots/AxisMapping.h"

#include <cmath>

namespace GridGeometry
{
int verticalLineBottom (int height, float scale)
{
    // The band grows with scale: height 400 at scale 1 gives bottom 400 - 130 = 270.
    return height - (int) (scale * 130.5f);
}

std::vector<MeshLine> frequencyLines (float frequencyMin, float frequencyMax, int width, int height, float scale)
{
    std::vector<MeshLine> lines;
    const auto bottom = (float) verticalLineBottom (height, scale);
    float step = 10.0f;

    // Multiples of 10 and 100 are exact in float, so the comparisons with 20 and 100 below do hit.
    for (float f = 10.0f; f < frequencyMax; f += step)
    {
        const float x = std::trunc (mapLogarithmic (f, frequencyMin, frequencyMax, (float) width)) - 0.5f;

        // 20 Hz is skipped here because dashedLine draws it.
        if (x >= 0.0f && x <= (float) width && f != 20.0f)
            lines.push_back ({ x, 0.0f, x, bottom });

        // The step grows tenfold once only: 100 Hz steps run up to the top.
        if (f == 100.0f)
            step = 100.0f;
    }

    return lines;
}

std::vector<MeshLine> levelLines (float levelMin, float levelMax, int width, int height)
{
    std::vector<MeshLine> lines;
    const float top = std::floor (levelMax * 0.1f) * 10.0f;
    const float bottom = std::ceil (levelMin * 0.1f) * 10.0f;
    // Example: levelMin -95 and levelMax 6 give top 0 and bottom -90, so count is 10 lines from 0
    // dB down to -90 dB.
    const int count = 1 + (int) ((top - bottom) / 10.0f);
    const auto h = (float) height;

    for (int j = 0; j < count; ++j)
    {
        const float level = top - 10.0f * (float) j;
        // The row is flipped so that higher levels sit nearer row 0.
        const float y = h - mapLinear (level, levelMin, levelMax, h) - 1.0f;

        if (y >= 0.0f && y <= h)
            lines.push_back ({ 0.0f, y, (float) width, y });
    }

    return lines;
}

std::vector<MeshLine> dashedLine (float frequencyMin, float frequencyMax, int width, int height, float scale)
{
    std::vector<MeshLine> lines;
    const float x = std::trunc (mapLogarithmic (20.0f, frequencyMin, frequencyMax, (float) width));
    const auto bottom = (float) verticalLineBottom (height, scale);

    for (float s = 0.0f; s < bottom; s += 4.0f * scale)
        lines.push_back ({ x, s, x, s + 2.0f * scale });

    return lines;
}
} // namespace GridGeometry
