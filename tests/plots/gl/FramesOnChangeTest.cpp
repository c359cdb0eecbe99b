#include "plots/display/AnalyserOffNotice.h"
#include "tests/common/MessagePump.h"
#include "tests/plots/support/DisplayHarness.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

// The plot renders a frame only when what it shows has changed, and as many
// as the change needs: one for new curves, the frames of a fade while it
// moves, none at rest. Frames are counted where the plot renders them.

namespace
{
constexpr int width = 900, height = 560;

std::vector<double> shiftedInput (double db)
{
    const auto x = DisplayHarness::syntheticFrequencies();
    std::vector<double> y (x.size());

    for (size_t i = 0; i < x.size(); ++i)
        y[i] = DisplayHarness::syntheticInputDb (x[i], (int) i) + db;

    return y;
}

std::vector<double> syntheticFilter()
{
    const auto x = DisplayHarness::syntheticFrequencies();
    std::vector<double> y (x.size());

    for (size_t i = 0; i < x.size(); ++i)
        y[i] = DisplayHarness::syntheticFilterDb (x[i]);

    return y;
}

struct FramesOnChange : ::testing::Test
{
    void SetUp() override
    {
        harness = std::make_unique<DisplayHarness> (width, height, 1.0f);
        harness->feedSyntheticCurves();
        harness->display().setOutputSpectrumShown (true);
        harness->display().setCorrelation (0.5f, -0.5f);
        ASSERT_TRUE (harness->renderFrame().has_value()) << "no frame was rendered";
        ASSERT_EQ (harness->display().getPlot().getGlState(), OpenGLPlot::GlState::ready);
        ASSERT_TRUE (harness->waitForRest().has_value()) << "the display never came to rest";
    }

    void TearDown() override { harness.reset(); }

    // Makes the change, waits until the plot rests again and gives the
    // frames it took.
    int framesFor (const std::function<void()>& change)
    {
        const int before = harness->renderedFrames();
        change();
        const auto after = harness->waitForRest();
        EXPECT_TRUE (after.has_value()) << "no rest after the change";
        return after.value_or (before) - before;
    }

    // The synthetic curves with the input spectrum moved by a number of dB.
    void setCurves (double inputShiftDb, double inputDc = -50.0, double outputDc = -70.0)
    {
        const auto x = DisplayHarness::syntheticFrequencies();
        const auto filter = syntheticFilter();
        const auto input = shiftedInput (inputShiftDb);
        const double dc[] = { inputDc, outputDc };
        harness->display().setCurves (x.data(), filter.data(), input.data(), (int) x.size(), dc);
    }

    std::unique_ptr<DisplayHarness> harness;
};
} // namespace

TEST_F (FramesOnChange, ADisplayAtRestRendersNothing)
{
    EXPECT_EQ (harness->framesDuring (1000), 0);

    // The editor re-applies its settings every frame; unchanged they change nothing.
    auto& display = harness->display();
    EXPECT_EQ (framesFor ([&] {
                   for (int i = 0; i < 20; ++i)
                   {
                       display.setRanges (display.getYMin(), display.getYMax(), display.getXMin(), display.getXMax());
                       display.setNyquistFrequency (display.getNyquistFrequency());
                       display.refreshLayerStyles();
                       display.setDimmed (false);
                       display.getPlot().setFollowerSpeeds (false, false);
                       display.getPlot().setPlainBackground (false, false);
                       setCurves (0.0);
                       MessagePump::run (10);
                   }
               }),
               0);
}

TEST_F (FramesOnChange, NewCurvesBringOneFrameAndTheSameCurvesNone)
{
    const auto pixelBefore = harness->display().getPlot().getDataPixel (300, 1);

    EXPECT_EQ (framesFor ([this] { setCurves (0.0); }), 0) << "the same curves again";
    EXPECT_EQ (framesFor ([this] { setCurves (3.0); }), 1) << "a new input spectrum (and so a new output one)";
    EXPECT_NE (harness->display().getPlot().getDataPixel (300, 1), pixelBefore);
    EXPECT_EQ (framesFor ([this] { setCurves (3.0); }), 0) << "that spectrum again";
}

TEST_F (FramesOnChange, MovesFinerThanTheSamplesBringNoFrame)
{
    // The correlation mean and the DC marker settle in their last bits for a
    // while after the music stops; that is no change of the picture.
    EXPECT_EQ (framesFor ([this] { harness->display().setCorrelation (0.5f + 1.0e-6f, -0.5f); }), 0);
    EXPECT_EQ (framesFor ([this] { setCurves (0.0, -50.0 + 1.0e-5); }), 0);

    // Small steps add up: the picture never lags by more than 1/512 pixel.
    // (Here 1/4000 dB is about 1/1200 pixel, so every third step shows.)
    int frames = 0;

    for (int step = 1; step <= 9; ++step)
        frames += framesFor ([this, step] { setCurves (0.0, -50.0 + 0.00025 * step); });

    EXPECT_EQ (frames, 3);

    // A DC mark far below the plot looks the same wherever it is.
    const double input = -50.0 + 0.00025 * 9;
    EXPECT_EQ (framesFor ([&] { setCurves (0.0, input, -500.0); }), 1) << "the output mark leaves the plot";
    EXPECT_EQ (framesFor ([&] { setCurves (0.0, input, -700.0); }), 0) << "and moves on below it";

    // Moves that show do bring their frame.
    EXPECT_EQ (framesFor ([this] { harness->display().setCorrelation (0.25f, -0.5f); }), 1);
    EXPECT_EQ (framesFor ([this] { setCurves (0.0, -49.0, -700.0); }), 1);
}

TEST_F (FramesOnChange, AFadeRendersUntilItHasSettled)
{
    const int frames = framesFor ([this] { harness->display().setInputSpectrumShown (false); });
    EXPECT_GT (frames, 1) << "a fade takes several frames";
    EXPECT_EQ (harness->lastUniforms().lineAlpha[1], 0.0f) << "the last frame shows it settled";
    EXPECT_EQ (harness->framesDuring (500), 0);
}

TEST_F (FramesOnChange, AResizeOrAScaleChangeRendersTheNewLayout)
{
    EXPECT_GE (framesFor ([this] { harness->setSize (700, 480); }), 1);
    EXPECT_EQ (harness->lastUniforms().resolution[0], 700.0f);
    EXPECT_EQ (harness->lastUniforms().resolution[1], 480.0f);
    EXPECT_EQ (harness->framesDuring (500), 0);

    EXPECT_GE (framesFor ([this] { harness->display().setScale (1.25f); }), 1);
    EXPECT_FLOAT_EQ (harness->lastUniforms().fftLineThickness[0], 0.9f * 1.25f) << "the lines drawn at the new scale";
    EXPECT_EQ (harness->framesDuring (500), 0);
}

TEST_F (FramesOnChange, ARepaintedChildComponentBringsAFrame)
{
    // The rulers and the other children are painted over each frame by JUCE.
    EXPECT_GE (framesFor ([this] { harness->display().getLevelRuler().setCursorMarker (-23.0f, true); }), 1);
    EXPECT_EQ (harness->framesDuring (500), 0);
}

// Without OpenGL 3.3 the display says why it is empty, draws that once and
// then rests whatever data arrives.
TEST (FramesWithoutCoreProfile, ShowTheNoticeOnceAndRest)
{
    const char* override = std::getenv ("MESA_GL_VERSION_OVERRIDE");

    if (override == nullptr || std::string (override) != "2.1")
    {
        EXPECT_EQ (DisplayHarness::runWithOpenGL21 ("FramesWithoutCoreProfile.ShowTheNoticeOnceAndRest"), 0);
        return;
    }

    DisplayHarness harness (width, height, 1.0f);
    harness.feedSyntheticCurves();
    harness.show();

    const auto& notice = harness.display().getAnalyserOffNotice();
    ASSERT_TRUE (MessagePump::runUntil ([&] { return notice.isVisible(); }, DisplayHarness::frameLimitMs))
        << "no notice";
    EXPECT_EQ (harness.display().getPlot().getGlState(), OpenGLPlot::GlState::unsupported);
    EXPECT_STREQ (AnalyserOffNotice::text, "OpenGL 3.3 is not available: the analyser is off");
    EXPECT_EQ (notice.getParentComponent(), &harness.display().getPlot());
    EXPECT_TRUE (notice.getBounds().intersects (harness.display().getPlot().getLocalBounds()));

    ASSERT_TRUE (harness.waitForRest().has_value());
    EXPECT_GE (harness.renderedFrames(), 1) << "the static picture was drawn";

    // Curves, layer styles and correlation values change nothing that is drawn.
    const int before = harness.renderedFrames();

    for (int i = 0; i < 20; ++i)
    {
        harness.feedSyntheticCurves();
        harness.display().setCorrelation (0.05f * (float) i, -0.5f);
        harness.display().setOutputSpectrumShown (i % 2 == 0);
        MessagePump::run (10);
    }

    MessagePump::run (300);
    EXPECT_EQ (harness.renderedFrames() - before, 0);
}
