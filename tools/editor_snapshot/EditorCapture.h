#pragma once

#include "editor/product/KvlHalyardAudioProcessorEditor.h"

#include <memory>
#include <mutex>

// What the two picture modes of editor_snapshot share: the plot's OpenGL
// frame read back on its render thread, the editor composed as the screen
// shows it, and PNG files. Message thread unless noted.
namespace EditorCapture
{
// The plot's newest OpenGL frame, written on the render thread.
struct GlFrames
{
    std::mutex lock;
    juce::Image last;
    int count = 0;

    [[nodiscard]] juce::Image latest();
    [[nodiscard]] int frameCount();
};

// Installs a frame callback on the editor's plot that reads every frame
// back into the returned record; remove it with stopReading before the
// editor goes.
[[nodiscard]] std::shared_ptr<GlFrames> startReading (KvlHalyardAudioProcessorEditor& editor);
void stopReading (KvlHalyardAudioProcessorEditor& editor);

// The editor as the screen shows it: its own drawing, the plot's OpenGL
// frame under the plot's children (which the plot's context draws over its
// frame on screen), and whatever of the editor lies above the display
// (overlays, banners) painted again over the plot's area.
[[nodiscard]] juce::Image compose (KvlHalyardAudioProcessorEditor& editor, const juce::Image& glFrame);

// Writes the image as PNG, replacing any file of that name.
[[nodiscard]] bool writePng (const juce::Image& image, const juce::File& file);
} // namespace EditorCapture
