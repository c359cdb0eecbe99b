#pragma once

#include "plots/display/FrequencyMagnitudeDisplay.h"
#include "plots/gl/PlotDataImage.h"

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

// The image the plot uploaded, rebuilt from the plot's encoded rows.
[[nodiscard]] PlotDataImage dataImageOf (const OpenGLPlot& plot);

// Opens a FrequencyMagnitudeDisplay in a window of the (virtual) desktop,
// set up as the product editor sets it up, and reads its frames back.
// Message thread; needs an X display.
class DisplayHarness
{
public:
    struct Frame
    {
        juce::Image pixels;           // the plot's OpenGL output, top row first
        LineShaderUniforms uniforms;  // what the line program drew it with
    };

    DisplayHarness (int width, int height, float scale);
    ~DisplayHarness();

    FrequencyMagnitudeDisplay& display() noexcept { return *content; }

    // A filter curve (12 dB/oct below 120 Hz) and an input spectrum falling
    // 4.5 dB per octave with a narrow peak at 60 Hz, moved by inputShiftDb,
    // on 256 frequencies from 2 Hz to 24 kHz; DC levels as given.
    void feedSyntheticCurves (double inputShiftDb = 0.0, double inputDc = -50.0, double outputDc = -70.0);
    // The same curves into any display (the editor's, for the picture set).
    static void feedSyntheticCurves (FrequencyMagnitudeDisplay& display, double inputShiftDb = 0.0,
                                     double inputDc = -50.0, double outputDc = -70.0);
    static std::vector<double> syntheticFrequencies();
    static double syntheticFilterDb (double hz);
    static double syntheticInputDb (double hz, int index);

    // Puts the window on the desktop (the first frame does it too).
    void show();

    // Resizes the window and the display in it.
    void setSize (int width, int height);

    // Moves the window to the bottom right corner of the screen, away from
    // where the other test programs on a shared X server put theirs (a window
    // passing over this one makes JUCE draw a frame).
    void moveToCorner();

    // Asks for frames until one that started after this call has been read
    // back; nothing when none came within the time limit.
    [[nodiscard]] std::optional<Frame> renderFrame();

    // Waits, without asking for frames, until a frame drawn with uniforms that
    // pass the test has been read back.
    [[nodiscard]] std::optional<Frame> waitForFrame (const std::function<bool (const LineShaderUniforms&)>& isWanted);

    // The window as the X server shows it (plot, rulers, captions, logo),
    // after two more frames unless told not to wait for them; null when the
    // screen cannot be read.
    [[nodiscard]] juce::Image captureScreen (bool afterFrames = true);

    // Software OpenGL on a busy machine can take a while for a frame, and a
    // display's fades many times as long as at rest; the limits only guard
    // against a hang, as bases for the suite's hang bound
    // (tests/common/WaitLimits.h).
    static constexpr int frameLimitMs = 30000;
    static constexpr int restLimitMs = 120000;

    // Frames the plot has rendered so far.
    [[nodiscard]] int renderedFrames() const;

    // Runs the message loop until the plot has rendered no frame for quietMs
    // (animations have settled); the frame count then, or nothing when it
    // never came to rest within the limit (see PlotRest::waitFor).
    [[nodiscard]] std::optional<int> waitForRest (int quietMs = 400, int limitMs = restLimitMs);

    // The uniforms of the last frame read back.
    [[nodiscard]] LineShaderUniforms lastUniforms() const;
    // The uniforms of every frame read back since the plot had rendered the
    // given number of frames, in order.
    [[nodiscard]] std::vector<LineShaderUniforms> uniformsSince (int frameCount) const;

    // Runs this test program again with OpenGL held to 2.1 (as a driver
    // without 3.3 offers it), for the one named test; its exit status.
    static int runWithOpenGL21 (const char* testName);

private:
    [[nodiscard]] std::optional<Frame> nextFrame();

    std::unique_ptr<juce::Component> window;
    std::unique_ptr<FrequencyMagnitudeDisplay> content;

    struct Shared;
    std::shared_ptr<Shared> shared;
};
