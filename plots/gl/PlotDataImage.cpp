/*
 * Converts curve samples to and from the fixed-point pixels of the shared data image, and finds
 * the plot rectangle a layer's samples can reach. encodeSample and decodeSample undo each other to
 * within 1/512 of a row. writeRow packs one layer's samples into its image row. extentOf works
 * from the raw samples to bound the layer's drawing in plot pixels.
 */
#include "plots/gl/PlotDataImage.h"

#include <algorithm>
#include <cmath>

std::uint32_t PlotDataImage::encodeSample (float y)
{
    // Adding 0.5 rounds to the nearest code before truncation: y = 10 gives 210 * 512 + 0.5 =
    // 107520.5, which becomes code 107520.
    float c = (y + 200.0f) * 512.0f + 0.5f;

    // The negated test also catches NaN, so NaN and rows below -200 both give code 0.
    if (! (c > 0.0f))
        c = 0.0f;
    else if (c > (float) maxCode)
        c = (float) maxCode;

    return 0xff000000u | (std::uint32_t) c;
}

float PlotDataImage::decodeSample (std::uint32_t pixel)
{
    // Only the low 24 bits hold the code, so alpha is ignored: code 107520 gives 107520 / 512 -
    // 200 = 10.
    return (float) (pixel & 0x00ffffffu) / 512.0f - 200.0f;
}

bool PlotDataImage::writeRow (int row, const std::vector<float>& samples, int count) noexcept
{
    auto* pixel = pixels.data() + row * width;
    // Never reads past the samples or the row: a count of 2000 with 500 samples writes 500 pixels,
    // and a negative count writes none.
    count = std::clamp (count, 0, std::min (width, (int) samples.size()));
    bool changed = false;

    for (int j = 0; j < count; ++j)
    {
        const auto code = encodeSample (samples[(size_t) j]);
        // Once a change is found the comparison is skipped, but every pixel is still written.
        changed = changed || pixel[j] != code;
        pixel[j] = code;
    }

    return changed;
}

LayerExtent PlotDataImage::extentOf (const std::vector<float>& samples, int plotWidth, int plotHeight, float scale)
{
    const int n = (int) samples.size();

    // An empty layer has no extent; there is no column to scale by.
    if (n == 0)
        return { 0, 0, 0, 0 };

    // At scale 2 the margin is int (17.0) = 17 pixels.
    const int margin = (int) (scale * 8.5f);
    LayerExtent e { 9999999, -9999999, 0, 0 };
    bool leadingBelowBottom = true;

    for (int j = 0; j < n; ++j)
    {
        // A sample that is no number counts as lying below the plot.
        const float v = std::isnan (samples[(size_t) j]) ? (float) plotHeight + 1.0f : samples[(size_t) j];
        // Clamping before the int conversion keeps very large or infinite values within the range
        // of int.
        const int row = (int) std::clamp (v, -1.0e8f, 1.0e8f);
        e.minY = std::min (e.minY, row - margin);
        e.maxY = std::max (e.maxY, row + margin);

        if (v > (float) plotHeight)
        {
            // Rows grow downward, so v > plotHeight lies below the bottom. firstX is overwritten
            // by each leading sample below the bottom, so it ends at the last of them; it stays 0
            // when the first sample is visible.
            if (leadingBelowBottom)
                e.firstX = j;
        }
        else
        {
            leadingBelowBottom = false;
            e.lastX = j;
        }
    }

    const auto toPixels = [plotWidth, n] (int column)
    {
        // Maps a sample index to a plot pixel: with 1024 samples over 512 pixels, index 600
        // becomes pixel 300.
        return (int) std::nearbyint ((double) column * (double) plotWidth / (double) n);
    };

    e.firstX = std::max (0, toPixels (e.firstX) - margin);
    e.lastX = std::min (plotWidth + 1, toPixels (e.lastX) + margin);

    // Bounds that cross or meet collapse to an all-zero extent.
    if (e.firstX >= e.lastX)
        e.firstX = e.lastX = 0;

    if (e.minY >= e.maxY)
        e.minY = e.maxY = 0;

    return e;
}
