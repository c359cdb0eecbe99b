#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstddef>

// Turns downloaded bytes into a picture, treating them as hostile: the
// declared size is checked before any pixel memory is taken, and PNG and JPEG
// go through their libraries with error handling that returns instead of
// jumping into a finished stack frame (the framework's loaders, built against
// the system's libraries, crash on a corrupt PNG). GIF uses the framework's
// own decoder. Any thread.
namespace PictureDecoder
{
// An invalid image when the bytes are not a PNG, JPEG or GIF, are corrupt, or
// declare a side longer than maxSide pixels.
[[nodiscard]] juce::Image decode (const void* data, std::size_t numBytes, int maxSide);
} // namespace PictureDecoder
