/*
 * Decodes downloaded bytes by first checking the header's declared size against maxSide through
 * ImageProbe, then choosing a decoder by the leading bytes: libpng's simplified API, libjpeg with
 * an error handler that jumps back, or the framework's GIF decoder. PNG and JPEG check the size
 * again from what their library parsed, and both end in toImage, which copies packed 8-bit rows
 * into a juce::Image. Any failure gives an invalid image.
 */
#include "services/online/PictureDecoder.h"

#include "services/online/ImageProbe.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

#include <jpeglib.h>
#include <png.h>

namespace PictureDecoder
{
namespace
{
using Bytes = const unsigned char*;

// 8-bit pixels, `channels` per pixel, rows packed.
juce::Image toImage (const std::vector<unsigned char>& pixels, int width, int height, int channels)
{
    // Four channels give an ARGB image whose pixels are premultiplied after being set, as JUCE
    // stores ARGB; three give an opaque RGB image.
    const bool hasAlpha = channels == 4;
    juce::Image image (hasAlpha ? juce::Image::ARGB : juce::Image::RGB, width, height, false);
    const juce::Image::BitmapData out (image, juce::Image::BitmapData::writeOnly);

    for (int y = 0; y < height; ++y)
    {
        // The row offset is computed in size_t, so that large products cannot overflow int; row
        // 8191 of an 8192-wide RGBA picture starts at 8191 * 8192 * 4 = 268,402,688 bytes.
        auto* src = pixels.data() + (std::size_t) y * (std::size_t) width * (std::size_t) channels;

        for (int x = 0; x < width; ++x, src += channels)
        {
            auto* dest = out.getPixelPointer (x, y);

            if (hasAlpha)
            {
                auto* pixel = reinterpret_cast<juce::PixelARGB*> (dest);
                pixel->setARGB (src[3], src[0], src[1], src[2]);
                pixel->premultiply();
            }
            else
            {
                reinterpret_cast<juce::PixelRGB*> (dest)->setARGB (0xff, src[0], src[1], src[2]);
            }
        }
    }

    return image;
}

juce::Image decodePng (Bytes data, std::size_t size, int maxSide)
{
    png_image png;
    // libpng's simplified API needs a zeroed png_image with its version set before begin_read.
    std::memset (&png, 0, sizeof (png));
    png.version = PNG_IMAGE_VERSION;

    if (png_image_begin_read_from_memory (&png, data, size) == 0)
        return {};

    // Checked again against what libpng parsed, not only the probe's header read; zero sides are
    // refused as well.
    if (png.width == 0 || png.height == 0 || png.width > (png_uint_32) maxSide || png.height > (png_uint_32) maxSide)
    {
        png_image_free (&png);
        return {};
    }

    // RGBA output whatever the file's colour type, so toImage always gets four channels and
    // PNG_IMAGE_SIZE gives width * height * 4 bytes; row stride 0 means packed rows.
    png.format = PNG_FORMAT_RGBA;
    std::vector<unsigned char> pixels (PNG_IMAGE_SIZE (png));

    if (png_image_finish_read (&png, nullptr, pixels.data(), 0, nullptr) == 0)
    {
        png_image_free (&png);
        return {};
    }

    return toImage (pixels, (int) png.width, (int) png.height, 4);
}

struct JpegErrors
{
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

[[noreturn]] void jumpOnJpegError (j_common_ptr info)
{
    // error_exit must not return into libjpeg; jumping to readJpeg's setjmp turns any fatal decode
    // error into a false return.
    std::longjmp (reinterpret_cast<JpegErrors*> (info->err)->jump, 1);
}

// Warnings and trace messages are dropped instead of being printed.
void ignoreJpegMessage (j_common_ptr) {}

// No object with a destructor lives in this frame, so the jump back to its
// setjmp skips nothing; everything it fills belongs to the caller.
bool readJpeg (jpeg_decompress_struct& info, JpegErrors& errors, Bytes data, std::size_t size, int maxSide,
               std::vector<unsigned char>& pixels)
{
    // Returns non-zero when jumpOnJpegError jumps back here.
    if (setjmp (errors.jump) != 0)
        return false;

    jpeg_create_decompress (&info);
    jpeg_mem_src (&info, data, (unsigned long) size);

    if (jpeg_read_header (&info, TRUE) != JPEG_HEADER_OK
        || info.image_width == 0 || info.image_height == 0
        || info.image_width > (JDIMENSION) maxSide || info.image_height > (JDIMENSION) maxSide)
        return false;

    info.out_color_space = JCS_RGB;
    jpeg_start_decompress (&info);

    // Any output that libjpeg does not deliver as three components is refused, so toImage's
    // three-channel layout holds.
    if (info.output_components != 3)
        return false;

    const auto rowBytes = (std::size_t) info.output_width * 3;
    pixels.resize (rowBytes * info.output_height);

    // One scanline per call, written at its own row offset; output_scanline advances by the rows
    // read.
    while (info.output_scanline < info.output_height)
    {
        JSAMPROW row = pixels.data() + rowBytes * info.output_scanline;
        jpeg_read_scanlines (&info, &row, 1);
    }

    jpeg_finish_decompress (&info);
    return true;
}

juce::Image decodeJpeg (Bytes data, std::size_t size, int maxSide)
{
    jpeg_decompress_struct info;
    std::memset (&info, 0, sizeof (info));
    JpegErrors errors;
    info.err = jpeg_std_error (&errors.manager);
    errors.manager.error_exit = jumpOnJpegError;
    errors.manager.output_message = ignoreJpegMessage;

    std::vector<unsigned char> pixels;
    const bool ok = readJpeg (info, errors, data, size, maxSide, pixels);
    // Read before the decoder is destroyed; after a failure they may be unset, but they are then
    // unused.
    const int width = (int) info.output_width, height = (int) info.output_height;
    // Runs after success and after a jump alike, so the decoder's memory is released on both
    // paths.
    jpeg_destroy_decompress (&info);

    return ok ? toImage (pixels, width, height, 3) : juce::Image();
}

juce::Image decodeGif (Bytes data, std::size_t size)
{
    juce::MemoryInputStream in (data, size, false);
    juce::GIFImageFormat gif;
    return gif.decodeImage (in);
}
} // namespace

juce::Image decode (const void* data, std::size_t numBytes, int maxSide)
{
    const auto size = ImageProbe::declaredSize (data, numBytes);

    if (! size || size->width <= 0 || size->height <= 0 || size->width > maxSide || size->height > maxSide)
        return {};

    const auto bytes = static_cast<Bytes> (data);

    // A successful probe already means at least 4 bytes, so reading the first two is in range;
    // 0x89 'P' starts PNG, 0xFF 0xD8 JPEG, and anything else that passed the probe is a GIF.
    if (numBytes >= 4 && bytes[0] == 0x89 && bytes[1] == 'P')
        return decodePng (bytes, numBytes, maxSide);

    if (bytes[0] == 0xff && bytes[1] == 0xd8)
        return decodeJpeg (bytes, numBytes, maxSide);

    // For GIF, maxSide is enforced only through the size the probe read from the header.
    return decodeGif (bytes, numBytes);
}
} // namespace PictureDecoder
