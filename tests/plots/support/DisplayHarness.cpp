#include "tests/plots/support/DisplayHarness.h"
#include "tests/common/MessagePump.h"
#include "tests/common/ScreenGrab.h"
#include "tests/common/TestInChild.h"
#include "tests/plots/support/PlotRest.h"
#include "unshipped/gl/FramebufferImage.h"

#include <cmath>
#include <mutex>

// Filled on the render thread by the frame callback, read on the message thread.
struct DisplayHarness::Shared
{
    std::mutex lock;
    int frames = 0;
    Frame last;
    // Every frame's uniforms, with the plot's frame count after it.
    std::vector<std::pair<int, LineShaderUniforms>> all;
};

DisplayHarness::DisplayHarness (int width, int height, float scale)
    : shared (std::make_shared<Shared>())
{
    window = std::make_unique<juce::Component>();
    window->setOpaque (true);
    content = std::make_unique<FrequencyMagnitudeDisplay>();
    window->addAndMakeVisible (*content);

    // As the product editor sets it up.
    content->setRanges (-160.0f, 10.0f, 6.0f, 2000.0f);
    content->setScale (scale);
    content->getPlot().setPlainBackground (false, true);
    content->setNyquistFrequency (22050.0f);

    content->getPlot().setFrameCallback ([state = shared, &plot = content->getPlot()] (const LineShaderUniforms& uniforms)
    {
        const auto image = FramebufferImage::read ((int) uniforms.resolution[0], (int) uniforms.resolution[1]);

        const std::lock_guard<std::mutex> guard (state->lock);
        state->last = { image, uniforms };
        state->all.emplace_back (plot.getRenderedFrameCount(), uniforms);
        ++state->frames;
    });

    window->setBounds (0, 0, width, height);
    content->setBounds (window->getLocalBounds());
}

DisplayHarness::~DisplayHarness()
{
    content->getPlot().setFrameCallback ({});
    window->removeFromDesktop();
    content.reset();
    window.reset();
}

std::vector<double> DisplayHarness::syntheticFrequencies()
{
    std::vector<double> x (256);

    for (size_t i = 0; i < x.size(); ++i)
        x[i] = 2.0 * std::pow (12000.0, (double) i / 255.0);

    return x;
}

double DisplayHarness::syntheticFilterDb (double hz)
{
    return -10.0 * std::log10 (1.0 + std::pow (120.0 / hz, 4.0));
}

double DisplayHarness::syntheticInputDb (double hz, int index)
{
    const double peak = 18.0 * std::exp (-std::pow (std::log2 (hz / 60.0) * 12.0, 2.0));
    return std::max (-150.0, -38.0 - 4.5 * std::log2 (hz / 100.0) + peak + 2.0 * std::sin (index * 0.7));
}

void DisplayHarness::feedSyntheticCurves (double inputShiftDb, double inputDc, double outputDc)
{
    feedSyntheticCurves (*content, inputShiftDb, inputDc, outputDc);
}

void DisplayHarness::feedSyntheticCurves (FrequencyMagnitudeDisplay& display, double inputShiftDb, double inputDc,
                                          double outputDc)
{
    const auto x = syntheticFrequencies();
    std::vector<double> filter (x.size()), input (x.size());

    for (size_t i = 0; i < x.size(); ++i)
    {
        filter[i] = syntheticFilterDb (x[i]);
        input[i] = syntheticInputDb (x[i], (int) i) + inputShiftDb;
    }

    const double dc[] = { inputDc, outputDc };
    display.setCurves (x.data(), filter.data(), input.data(), (int) x.size(), dc);
}

void DisplayHarness::show()
{
    if (! window->isOnDesktop())
    {
        window->addToDesktop (0);
        window->setVisible (true);
    }
}

void DisplayHarness::moveToCorner()
{
    PlotRest::moveToCorner (*window);
}

void DisplayHarness::setSize (int width, int height)
{
    window->setSize (width, height);
    content->setBounds (window->getLocalBounds());
}

std::optional<DisplayHarness::Frame> DisplayHarness::nextFrame()
{
    show();

    int before = 0;

    {
        const std::lock_guard<std::mutex> guard (shared->lock);
        before = shared->frames;
    }

    content->getPlot().repaintPlot();

    const bool arrived = MessagePump::runUntil ([this, before]
    {
        const std::lock_guard<std::mutex> guard (shared->lock);
        return shared->frames > before;
    }, frameLimitMs);

    if (! arrived)
        return std::nullopt;

    const std::lock_guard<std::mutex> guard (shared->lock);
    return shared->last;
}

std::optional<DisplayHarness::Frame> DisplayHarness::waitForFrame (const std::function<bool (const LineShaderUniforms&)>& isWanted)
{
    const bool arrived = MessagePump::runUntil ([this, &isWanted]
    {
        const std::lock_guard<std::mutex> guard (shared->lock);
        return shared->frames > 0 && isWanted (shared->last.uniforms);
    }, frameLimitMs);

    if (! arrived)
        return std::nullopt;

    const std::lock_guard<std::mutex> guard (shared->lock);
    return shared->last;
}

std::optional<DisplayHarness::Frame> DisplayHarness::renderFrame()
{
    // A frame already under way when the state changed may show the old state;
    // the one after it cannot.
    if (! nextFrame())
        return std::nullopt;

    return nextFrame();
}

juce::Image DisplayHarness::captureScreen (bool afterFrames)
{
    if (afterFrames && (! renderFrame() || ! renderFrame()))
        return {};

    return ScreenGrab::read (content->getScreenBounds());
}

int DisplayHarness::renderedFrames() const
{
    return content->getPlot().getRenderedFrameCount();
}

std::optional<int> DisplayHarness::waitForRest (int quietMs, int limitMs)
{
    show();
    return PlotRest::waitFor (content->getPlot(), quietMs, limitMs);
}

LineShaderUniforms DisplayHarness::lastUniforms() const
{
    const std::lock_guard<std::mutex> guard (shared->lock);
    return shared->last.uniforms;
}

std::vector<LineShaderUniforms> DisplayHarness::uniformsSince (int frameCount) const
{
    const std::lock_guard<std::mutex> guard (shared->lock);
    std::vector<LineShaderUniforms> since;

    for (const auto& [count, uniforms] : shared->all)
        if (count > frameCount)
            since.push_back (uniforms);

    return since;
}

int DisplayHarness::runWithOpenGL21 (const char* testName)
{
    // A hang is a failure too: the child gets the suite's hang bound for a
    // whole test (a base of four minutes; tests/common/WaitLimits.h).
    return TestInChild::run (testName, { { "MESA_GL_VERSION_OVERRIDE=2.1", "MESA_GLSL_VERSION_OVERRIDE=120" }, { "MESA_GL" } },
                             240);
}

PlotDataImage dataImageOf (const OpenGLPlot& plot)
{
    PlotDataImage image;

    for (int row = 0; row < PlotDataImage::rows; ++row)
        for (int column = 0; column < PlotDataImage::width; ++column)
            image.setPixel (column, row, plot.getDataPixel (column, row));

    return image;
}
