#pragma once

#include <cstddef>
#include <optional>

// Reads the pixel size that a PNG, JPEG or GIF file declares in its header,
// without decoding it, so that a downloaded picture that claims a huge size
// is refused before any pixel memory is taken. Any thread.
namespace ImageProbe
{
struct Size
{
    int width = 0;
    int height = 0;
};

// Empty when the bytes are none of the three formats or their header is cut short.
[[nodiscard]] std::optional<Size> declaredSize (const void* data, std::size_t numBytes);
} // namespace ImageProbe
