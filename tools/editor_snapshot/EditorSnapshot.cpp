// Opens the product editor on a running processor fed with pink noise and a
// wide low sine, lets the analyser settle and writes pictures of the whole
// editor, OpenGL display included, for a person to judge the look:
//
//   editor_100.png, editor_125.png, editor_150.png   the three UI scales
//   editor_linear_bypass.png                         linear phase, bypass on
//   editor_out_dynamic.png                           both spectra, Dynamic on
//   editor_paste_notice_100.png, ..._150.png         the notice of a pasted share
//                                                    code whose preset name is refused
//
//   editor_snapshot <output folder>
//
// Needs an X display (the test run gives it the shared virtual server). The
// pictures are composed the way the screen shows them: the editor's own
// drawing, the plot's OpenGL frame read back with glReadPixels, and the
// plot's children painted over it; other windows of the display never get in.
#include "core/controller/ParamController.h"
#include "editor/product/KvlHalyardAudioProcessorEditor.h"
#include "plugin/KvlHalyardAudioProcessor.h"
#include "tests/common/AudioFeeder.h"
#include "tests/common/MessagePump.h"
#include "tests/common/XServerAtoms.h"

#include <cstdlib>
#include <iostream>
#include <mutex>

using namespace juce::gl;

namespace
{
// The plot's newest OpenGL frame, read back on the render thread.
struct GlFrames
{
    std::mutex lock;
    juce::Image last;
    int count = 0;
};

juce::Image readFramebuffer (int w, int h)
{
    std::vector<juce::uint8> rgba ((size_t) (w * h * 4));
    glPixelStorei (GL_PACK_ALIGNMENT, 1);
    glReadPixels (0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());

    juce::Image image (juce::Image::RGB, w, h, false);
    juce::Image::BitmapData data (image, juce::Image::BitmapData::writeOnly);

    for (int y = 0; y < h; ++y)
    {
        const auto* row = rgba.data() + (size_t) ((h - 1 - y) * w * 4); // GL rows run bottom-up

        for (int x = 0; x < w; ++x)
            data.setPixelColour (x, y, juce::Colour (row[x * 4], row[x * 4 + 1], row[x * 4 + 2]));
    }

    return image;
}

struct Shot
{
    const char* file;
    float scale;
    std::vector<std::pair<int, double>> parameters; // index, plain value
    const char* pasted = nullptr;                    // a share code pasted once the editor settled
};

// The editor as the screen shows it: its own drawing with the plot's OpenGL
// frame under the plot's children (which the plot's context draws over its
// frame on screen).
juce::Image compose (KvlHalyardAudioProcessorEditor& editor, const juce::Image& glFrame)
{
    auto picture = editor.createComponentSnapshot (editor.getLocalBounds(), true, 1.0f);
    auto& plot = editor.getDisplay().getPlot();
    const auto plotOrigin = plot.getBoundsInParent().getPosition() + editor.getDisplay().getPosition();

    juce::Graphics g (picture);
    g.setOrigin (plotOrigin);
    g.reduceClipRegion (plot.getLocalBounds());
    g.drawImageAt (glFrame, 0, 0);

    for (auto* child : plot.getChildren())
    {
        if (! child->isVisible())
            continue;

        juce::Graphics::ScopedSaveState state (g);
        g.setOrigin (child->getPosition());
        g.reduceClipRegion (child->getLocalBounds());
        child->paintEntireComponent (g, false);
    }

    return picture;
}

bool writePng (const juce::Image& image, const juce::File& file)
{
    file.deleteFile();
    juce::FileOutputStream stream (file);
    juce::PNGImageFormat png;
    return stream.openedOk() && png.writeImageToStream (image, stream);
}

bool takeShot (const Shot& shot, const juce::File& folder)
{
    KvlHalyardAudioProcessor processor;
    auto& controller = processor.getParamController();
    controller.setSetting ("ui_scale", "scale", juce::String (shot.scale, 2));

    for (const auto& [index, value] : shot.parameters)
        processor.setParameterFromEditor (index, controller.getParameters()[index].normalise (value));

    AudioFeeder feeder (processor);
    feeder.start();

    std::unique_ptr<juce::AudioProcessorEditor> created (processor.createEditorIfNeeded());
    auto* editor = dynamic_cast<KvlHalyardAudioProcessorEditor*> (created.get());

    if (editor == nullptr)
        return false;

    auto frames = std::make_shared<GlFrames>();
    editor->getDisplay().getPlot().setFrameCallback ([frames] (const LineShaderUniforms& u) {
        auto image = readFramebuffer ((int) u.resolution[0], (int) u.resolution[1]);
        const std::lock_guard<std::mutex> guard (frames->lock);
        frames->last = image;
        ++frames->count;
    });

    editor->setTopLeftPosition (40, 40);
    editor->addToDesktop (0);
    editor->setVisible (true);

    // Two and a half seconds of audio and of editor frames: the spectrum
    // smoothing and the two-second correlation mean have settled.
    const int startBlocks = feeder.getBlocksProcessed();
    const bool settled = MessagePump::runUntil ([&] {
        const std::lock_guard<std::mutex> guard (frames->lock);
        return feeder.getBlocksProcessed() - startBlocks > (int) (2.5 * 48000 / 512)
               && editor->getFrameCount() > 250 && frames->count > 10;
    }, 60000);

    if (shot.pasted != nullptr)
    {
        editor->pasteState (shot.pasted);
        const int frame = editor->getFrameCount();
        MessagePump::runUntil ([&] { return editor->getFrameCount() > frame + 5; });
    }

    juce::Image glFrame;
    {
        const std::lock_guard<std::mutex> guard (frames->lock);
        glFrame = frames->last;
    }

    editor->getDisplay().getPlot().setFrameCallback ({});
    const bool written = settled && glFrame.isValid()
                         && writePng (compose (*editor, glFrame), folder.getChildFile (shot.file));

    processor.editorBeingDeleted (editor);
    created.reset();
    feeder.stop();

    if (! written)
        std::cerr << shot.file << ": " << (settled ? "no picture written" : "the analyser did not settle") << "\n";

    return written;
}
} // namespace

int main (int argc, char** argv)
{
    useSharedXServerWhenGiven();
    primeXServerAtoms();

    const auto folder = juce::File::getCurrentWorkingDirectory().getChildFile (argc > 1 ? argv[1] : "screenshots");
    folder.createDirectory();

    // Settings go to a folder of the pictures' own, never the user's.
    const auto dataFolder = folder.getChildFile ("data");
    dataFolder.deleteRecursively();
    dataFolder.createDirectory();
    setenv ("XDG_CONFIG_HOME", dataFolder.getFullPathName().toRawUTF8(), 1);

    juce::ScopedJuceInitialiser_GUI juceRuntime;
    using P = KvlHalyardAudioProcessor;

    const Shot shots[] = {
        { "editor_100.png", 1.0f, {} },
        { "editor_125.png", 1.25f, {} },
        { "editor_150.png", 1.5f, {} },
        { "editor_linear_bypass.png", 1.0f, { { P::phase, 1.0 }, { P::bypass, 1.0 } } },
        { "editor_out_dynamic.png", 1.0f, { { P::analyserOut, 1.0 }, { P::dynamic, 1.0 }, { P::even, 1.0 } } },
        { "editor_paste_notice_100.png", 1.0f, {}, "<KVLBrackwater _preset_name=\"Under_score\" mix=\"25\"/>" },
        { "editor_paste_notice_150.png", 1.5f, {}, "<KVLBrackwater _preset_name=\"Default\" mix=\"25\"/>" },
    };

    int failures = 0;

    for (const auto& shot : shots)
        if (! takeShot (shot, folder))
            ++failures;

    dataFolder.deleteRecursively();
    std::cout << "pictures in " << folder.getFullPathName() << "\n";
    return failures == 0 ? 0 : 1;
}
