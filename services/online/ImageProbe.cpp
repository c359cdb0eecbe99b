/*
 * Reads the width and height a picture's header declares by trying PNG, then GIF, then JPEG on the
 * raw bytes. Each probe checks its signature and that the bytes it reads are present, and returns
 * empty otherwise. No pixel data is touched, so a caller can refuse an oversized picture before
 * decoding it.
 */
#include "services/online/ImageProbe.h"

#include <cstdint>
#include <cstring>

namespace ImageProbe
{
namespace
{
using Bytes = const std::uint8_t*;

std::uint32_t bigEndian32 (Bytes p) { return (std::uint32_t (p[0]) << 24) | (std::uint32_t (p[1]) << 16) | (std::uint32_t (p[2]) << 8) | p[3]; }
int bigEndian16 (Bytes p) { return (p[0] << 8) | p[1]; }
int littleEndian16 (Bytes p) { return p[0] | (p[1] << 8); }

std::optional<Size> pngSize (Bytes p, std::size_t n)
{
    static constexpr std::uint8_t signature[] { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n' };

    if (n < 24 || std::memcmp (p, signature, sizeof (signature)) != 0 || std::memcmp (p + 12, "IHDR", 4) != 0)
        return {};

    const auto w = bigEndian32 (p + 16), h = bigEndian32 (p + 20);

    // PNG sizes are unsigned 32-bit; a value past the int range becomes the largest int, so it
    // still fails any side limit instead of turning negative.
    if (w > 0x7fffffffu || h > 0x7fffffffu)
        return Size { 0x7fffffff, 0x7fffffff };

    return Size { int (w), int (h) };
}

std::optional<Size> gifSize (Bytes p, std::size_t n)
{
    if (n < 10 || (std::memcmp (p, "GIF87a", 6) != 0 && std::memcmp (p, "GIF89a", 6) != 0))
        return {};

    // GIF keeps its logical screen width and height as little-endian 16-bit values at offsets 6
    // and 8.
    return Size { littleEndian16 (p + 6), littleEndian16 (p + 8) };
}

bool isStartOfFrame (std::uint8_t marker)
{
    // SOF0..SOF15 without DHT (C4), JPG (C8) and DAC (CC).
    return marker >= 0xc0 && marker <= 0xcf && marker != 0xc4 && marker != 0xc8 && marker != 0xcc;
}

std::optional<Size> jpegSize (Bytes p, std::size_t n)
{
    if (n < 4 || p[0] != 0xff || p[1] != 0xd8)
        return {};

    std::size_t pos = 2;

    // Each segment starts with 0xFF and a marker byte; pos + 4 <= n guarantees the marker and both
    // length bytes can be read.
    while (pos + 4 <= n)
    {
        if (p[pos] != 0xff)
            return {};

        const auto marker = p[pos + 1];

        if (marker == 0xff) // fill byte
        {
            ++pos;
            continue;
        }

        if (marker == 0xd9 || marker == 0xda) // end of image or start of scan before any frame
            return {};

        if (marker == 0x01 || (marker >= 0xd0 && marker <= 0xd7)) // markers without a length
        {
            pos += 2;
            continue;
        }

        // The big-endian length counts its own two bytes but not the marker, so anything below 2
        // is malformed and the next segment starts at pos + 2 + length.
        const auto length = std::size_t (bigEndian16 (p + pos + 2));

        if (length < 2)
            return {};

        if (isStartOfFrame (marker))
        {
            if (pos + 9 > n)
                return {};

            // A frame header holds the length, one precision byte, then height at pos + 5 and
            // width at pos + 7; pos + 9 <= n keeps both readable, and Size takes width first.
            return Size { bigEndian16 (p + pos + 7), bigEndian16 (p + pos + 5) };
        }

        pos += 2 + length;
    }

    return {};
}
} // namespace

std::optional<Size> declaredSize (const void* data, std::size_t numBytes)
{
    if (data == nullptr)
        return {};

    const auto p = static_cast<Bytes> (data);

    if (auto size = pngSize (p, numBytes))
        return size;

    if (auto size = gifSize (p, numBytes))
        return size;

    return jpegSize (p, numBytes);
}
} // namespace ImageProbe
