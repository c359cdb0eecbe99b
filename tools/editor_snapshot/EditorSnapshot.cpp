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
// With --pictures it writes instead the picture set that two builds of the
// editor side are compared by (PictureSet.cpp; tools/pictures/ renders and
// compares it), the same pixel for pixel from run to run:
//
//   editor_snapshot --pictures <output folder>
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
#include "tests/common/TestDisplay.h"
#include "tests/common/XServerAtoms.h"
#include "tools/editor_snapshot/EditorCapture.h"
#include "tools/editor_snapshot/PictureSet.h"

#include <cstdlib>
#include <cstring>
#include <iostream>

namespace
{
struct Shot
{
    const char* file;
    float scale;
    std::vector<std::pair<int, double>> parameters; // index, plain value
    const char* pasted = nullptr;                    // a share code pasted once the editor settled
};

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

    const auto frames = EditorCapture::startReading (*editor);

    editor->setTopLeftPosition (40, 40);
    editor->addToDesktop (0);
    editor->setVisible (true);

    // Two and a half seconds of audio and of editor frames: the spectrum
    // smoothing and the two-second correlation mean have settled.
    const int startBlocks = feeder.getBlocksProcessed();
    const bool settled = MessagePump::runUntil ([&] {
        return feeder.getBlocksProcessed() - startBlocks > (int) (2.5 * 48000 / 512)
               && editor->getFrameCount() > 250 && frames->frameCount() > 10;
    }, 60000);

    if (shot.pasted != nullptr)
    {
        editor->pasteState (shot.pasted);
        const int frame = editor->getFrameCount();
        MessagePump::runUntil ([&] { return editor->getFrameCount() > frame + 5; });
    }

    const auto glFrame = frames->latest();
    EditorCapture::stopReading (*editor);
    const bool written = settled && glFrame.isValid()
                         && EditorCapture::writePng (EditorCapture::compose (*editor, glFrame),
                                                     folder.getChildFile (shot.file));

    processor.editorBeingDeleted (editor);
    created.reset();
    feeder.stop();

    if (! written)
        std::cerr << shot.file << ": " << (settled ? "no picture written" : "the analyser did not settle") << "\n";

    return written;
}

int takeLiveShots (const juce::File& folder)
{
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

    return failures;
}
} // namespace

int main (int argc, char** argv)
{
    TestDisplay::useTheGivenServer();
    TestDisplay::endTheProcessWhenTheServerGoes();
    primeXServerAtoms();

    const bool pictureSet = argc > 1 && std::strcmp (argv[1], "--pictures") == 0;
    const char* folderArgument = argc > (pictureSet ? 2 : 1) ? argv[pictureSet ? 2 : 1] : "screenshots";
    const auto folder = juce::File::getCurrentWorkingDirectory().getChildFile (folderArgument);
    folder.createDirectory();

    // Settings go to a folder of the pictures' own, never the user's.
    const auto dataFolder = folder.getChildFile ("data");
    dataFolder.deleteRecursively();
    dataFolder.createDirectory();
    setenv ("XDG_CONFIG_HOME", dataFolder.getFullPathName().toRawUTF8(), 1);

    juce::ScopedJuceInitialiser_GUI juceRuntime;
    int failures = 0;

    if (pictureSet)
        failures = PictureSet::render (folder, dataFolder);
    else
        failures = takeLiveShots (folder);

    dataFolder.deleteRecursively();
    std::cout << "pictures in " << folder.getFullPathName() << "\n";
    return failures == 0 ? 0 : 1;
}
