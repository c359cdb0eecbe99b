// Renders the analyser display with a synthetic spectrum and filter curve at
// the three UI scales and writes what the screen shows (and the plot's own
// OpenGL output) as PNG files, for looking at by eye, with the plot's output
// of a few more looks at scale 1.0 (input spectrum only, dimmed, crosshair, no
// spectrum). Needs an X display:
//
//   xvfb-run -a -s "-screen 0 1920x1080x24" plot_snapshot <output folder>
#include "tests/common/TestDisplay.h"
#include "tests/common/XServerAtoms.h"
#include "tests/plots/support/DisplayHarness.h"

#include <functional>
#include <iostream>

namespace
{
bool writePng (const juce::Image& image, const juce::File& file)
{
    file.deleteFile();
    juce::FileOutputStream stream (file);
    juce::PNGImageFormat png;
    return stream.openedOk() && png.writeImageToStream (image, stream);
}
} // namespace

int main (int argc, char** argv)
{
    TestDisplay::useTheGivenServer();
    TestDisplay::endTheProcessWhenTheServerGoes();
    primeXServerAtoms();
    juce::ScopedJuceInitialiser_GUI juceRuntime;
    const juce::File folder (argc > 1 ? juce::File::getCurrentWorkingDirectory().getChildFile (argv[1])
                                      : juce::File::getCurrentWorkingDirectory());
    folder.createDirectory();
    int failures = 0;

    for (float scale : { 1.0f, 1.25f, 1.5f })
    {
        DisplayHarness harness ((int) (900 * scale), (int) (560 * scale), scale);
        harness.feedSyntheticCurves();
        harness.display().setOutputSpectrumShown (true);
        harness.display().setCorrelation (0.6f, -0.3f);
        harness.display().getFrequencyRuler().setCursorMarker (1234.0f, true);
        harness.display().getLevelRuler().setCursorMarker (-23.46f, true);

        const auto frame = harness.renderFrame();
        const auto screen = harness.captureScreen();
        const auto name = juce::String (scale, 2).replaceCharacter ('.', '_');

        if (! frame || ! screen.isValid()
            || ! writePng (frame->pixels, folder.getChildFile ("plot_gl_" + name + ".png"))
            || ! writePng (screen, folder.getChildFile ("display_" + name + ".png")))
        {
            std::cerr << "scale " << scale << ": no frame or no file\n";
            ++failures;
        }
    }

    // A few more looks at scale 1.0, each set before the first frame (which
    // shows the animations at their targets).
    struct Look
    {
        const char* name;
        std::function<void (FrequencyMagnitudeDisplay&)> setUp;
    };

    const Look looks[] = {
        { "input_only", [] (auto&) {} },
        { "dimmed", [] (auto& d) { d.setOutputSpectrumShown (true); d.setDimmed (true); } },
        { "crosshair", [] (auto& d) {
              d.getPlot().setCrosshairEnabled (true);
              d.getPlot().setMousePosition ({ 420.0f, 160.0f });
          } },
        { "no_spectrum", [] (auto& d) { d.setInputSpectrumShown (false); } },
    };

    for (const auto& look : looks)
    {
        DisplayHarness harness (900, 560, 1.0f);
        harness.feedSyntheticCurves();
        harness.display().setCorrelation (0.6f, -0.3f);
        look.setUp (harness.display());

        const auto frame = harness.renderFrame();

        if (! frame || ! writePng (frame->pixels, folder.getChildFile (juce::String ("plot_gl_") + look.name + ".png")))
        {
            std::cerr << look.name << ": no frame or no file\n";
            ++failures;
        }
    }

    return failures == 0 ? 0 : 1;
}
