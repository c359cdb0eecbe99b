#pragma once

#include "plots/layers/PlotLayer.h"

#include <array>
#include <cstdint>
#include <vector>

// The curve samples of up to four layers packed into one 1024 x 4 image, one
// row per layer, one pixel per screen sample. Each pixel holds a fixed-point
// pixel row: code k = (y + 200) * 512 in red, green and blue (24 bits), so
// rows from -200 to 16184 are representable to 1/512 pixel. Alpha is 255.
// Plain data; the plot guards it with its lock.
class PlotDataImage
{
public:
    static constexpr int width = 1024;
    static constexpr int rows = 4;
    static constexpr std::uint32_t maxCode = 8388608; // 2^23

    // The ARGB pixel (0xAARRGGBB) of one sample; NaN encodes as code 0.
    [[nodiscard]] static std::uint32_t encodeSample (float y);
    [[nodiscard]] static float decodeSample (std::uint32_t pixel);

    // The rectangle of a plot of the given size that a layer's samples can
    // draw into, grown by int (8.5 * scale) on each side; the columns run from
    // the end of the leading samples below the bottom edge to the last sample
    // above it. No samples, or none above the bottom, give an empty extent.
    [[nodiscard]] static LayerExtent extentOf (const std::vector<float>& samples, int plotWidth, int plotHeight, float scale);

    void setPixel (int column, int row, std::uint32_t argb) noexcept { pixels[(size_t) (row * width + column)] = argb; }
    // Encodes the first count samples (at most width) into a row; true when a
    // pixel changed.
    bool writeRow (int row, const std::vector<float>& samples, int count) noexcept;
    [[nodiscard]] std::uint32_t getPixel (int column, int row) const noexcept { return pixels[(size_t) (row * width + column)]; }
    [[nodiscard]] const std::uint32_t* rowData (int row) const noexcept { return pixels.data() + row * width; }

private:
    std::array<std::uint32_t, (size_t) (width * rows)> pixels {};
};
