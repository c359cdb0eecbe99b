/*
 * Captures the editor as it looks on screen. startReading installs a plot callback that reads each
 * OpenGL frame back into a shared GlFrames record guarded by its mutex. latest hands the newest
 * frame to the message thread. compose paints the editor snapshot, lays the frame over the plot
 * and repaints what sits above it, and writePng saves the result.
 */
#include "tools/editor_snapshot/EditorCapture.h"

#include "unshipped/gl/FramebufferImage.h"

namespace EditorCapture
{
namespace
{
void paintChild (juce::Graphics& g, juce::Component& child)
{
    // Saving the state restores the origin and clip after each child, so every sibling is painted
    // in its own coordinates.
    juce::Graphics::ScopedSaveState state (g);
    g.setOrigin (child.getPosition());
    g.reduceClipRegion (child.getLocalBounds());
    child.paintEntireComponent (g, false);
}
} // namespace

juce::Image GlFrames::latest()
{
    // The same lock the render-thread callback takes before it replaces the frame.
    const std::lock_guard<std::mutex> guard (lock);
    return last;
}

int GlFrames::frameCount()
{
    const std::lock_guard<std::mutex> guard (lock);
    return count;
}

std::shared_ptr<GlFrames> startReading (KvlHalyardAudioProcessorEditor& editor)
{
    auto frames = std::make_shared<GlFrames>();
    // The lambda holds its own shared_ptr, so the record stays alive as long as the callback is
    // installed, even if the caller drops theirs.
    editor.getDisplay().getPlot().setFrameCallback ([frames] (const LineShaderUniforms& u) {
        // The readback runs before the lock is taken, so the message thread waits only while the
        // image handle and count change.
        auto image = FramebufferImage::read ((int) u.resolution[0], (int) u.resolution[1]);
        const std::lock_guard<std::mutex> guard (frames->lock);
        frames->last = image;
        ++frames->count;
    });
    return frames;
}

void stopReading (KvlHalyardAudioProcessorEditor& editor)
{
    // An empty function removes the callback.
    editor.getDisplay().getPlot().setFrameCallback ({});
}

juce::Image compose (KvlHalyardAudioProcessorEditor& editor, const juce::Image& glFrame)
{
    auto picture = editor.createComponentSnapshot (editor.getLocalBounds(), true, 1.0f);
    auto& display = editor.getDisplay();
    auto& plot = display.getPlot();
    // The plot's bounds in editor coordinates: its position in the display plus the display's
    // position in the editor.
    const auto plotArea = plot.getBoundsInParent() + display.getPosition();

    juce::Graphics g (picture);
    {
        juce::Graphics::ScopedSaveState state (g);
        g.setOrigin (plotArea.getPosition());
        g.reduceClipRegion (plot.getLocalBounds());
        // The frame is drawn at the plot's origin without scaling, and the clip trims anything
        // beyond the plot's size.
        g.drawImageAt (glFrame, 0, 0);

        for (auto* child : plot.getChildren())
            if (child->isVisible())
                paintChild (g, *child);
    }

    // The editor's children above the display were painted under the frame
    // just drawn; within the plot's area they go on top again.
    g.reduceClipRegion (plotArea);
    const int displayIndex = editor.getIndexOfChildComponent (&display);

    // Only children after the display in the editor's order are drawn above it, and of those only
    // the ones overlapping the plot's area.
    for (int i = displayIndex + 1; i < editor.getNumChildComponents(); ++i)
        if (auto* child = editor.getChildComponent (i); child->isVisible() && child->getBounds().intersects (plotArea))
            paintChild (g, *child);

    return picture;
}

bool writePng (const juce::Image& image, const juce::File& file)
{
    // FileOutputStream appends to an existing file, so the old file is deleted first.
    file.deleteFile();
    juce::FileOutputStream stream (file);
    juce::PNGImageFormat png;
    // Returns false if the stream did not open or the PNG encoder failed.
    return stream.openedOk() && png.writeImageToStream (image, stream);
}
} // namespace EditorCapture
