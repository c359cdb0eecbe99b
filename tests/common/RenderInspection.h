#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstdlib>

// With BRACKWATER_RENDER_DIR set, drawing tests also write their pictures there
// as PNG files, for a look by eye; otherwise this does nothing.
inline void keepForInspection (const juce::Image& image, const juce::String& name)
{
    const char* folder = std::getenv ("BRACKWATER_RENDER_DIR");

    if (folder == nullptr || *folder == '\0')
        return;

    const auto file = juce::File (folder).getChildFile (name + ".png");
    file.deleteFile();
    juce::FileOutputStream stream (file);
    juce::PNGImageFormat().writeImageToStream (image, stream);
}
