#include "plots/display/AnalyserOffNotice.h"
#include "plots/gl/MagnitudePlot.h"
#include "tests/common/MessagePump.h"
#include "tests/common/WaitLimits.h"
#include "tests/plots/support/DisplayHarness.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <iostream>
#include <limits>
#include <string>

// The plot renders a frame only when what it shows has changed, and as many
// as the change needs: one for new curves, the frames of a fade while it
// moves, none at rest. Frames are counted where the plot renders them.
//
// Test programs share one virtual X server, and another program's window
// passing over this one makes JUCE draw a frame as well. So a count is taken
// up to five times and the smallest one judged (the plot's own frames come
// every time, a passing window only now and then), and rest means a quiet
// stretch that comes within a time limit. The window sits in a corner where
// few others pass.

namespace
{
constexpr int restingWidth = 640, restingHeight = 400;

struct FramesOnChange : ::testing::Test
{
    void SetUp() override
    {
        harness = std::make_unique<DisplayHarness> (restingWidth, restingHeight, 1.0f);
        harness->moveToCorner();
        harness->feedSyntheticCurves();
        harness->display().setOutputSpectrumShown (true);
        harness->display().setCorrelation (0.5f, -0.5f);
        ASSERT_TRUE (harness->renderFrame().has_value()) << "no frame was rendered";
        ASSERT_EQ (harness->display().getPlot().getGlState(), OpenGLPlot::GlState::ready);
        ASSERT_TRUE (harness->waitForRest().has_value()) << "the display never came to rest";
    }

    void TearDown() override { harness.reset(); }

    // Makes the change, waits until the plot rests again and gives the
    // frames it took. A change that must bring frames has the first of them
    // waited for before any quiet stretch counts (on a busy machine a frame
    // may come later than the stretch is long).
    // A change whose frames lead somewhere (a fade to its target) names
    // where: that is waited for as well, since the render thread of a busy
    // machine may pause longer than a quiet stretch between two frames.
    int framesFor (const std::function<void()>& change, bool bringsAFrame = false,
                   const std::function<bool()>& arrived = {})
    {
        const int before = harness->renderedFrames();
        change();

        if (bringsAFrame)
        {
            EXPECT_TRUE (MessagePump::runUntil ([&] { return harness->renderedFrames() > before; }))
                << "no frame after the change";
        }

        if (arrived)
            EXPECT_TRUE (MessagePump::runUntil (arrived)) << "the change never arrived";

        const auto after = harness->waitForRest();
        EXPECT_TRUE (after.has_value()) << "no rest after the change";
        return after.value_or (before) - before;
    }

    // The fewest frames the change (given the try, 0 to 4) took, trying until
    // it took no more than enough (a change that is enough with a frame
    // brings at least one).
    int fewestFramesFor (const std::function<void (int)>& change, int enough)
    {
        int fewest = std::numeric_limits<int>::max();

        for (int attempt = 0; attempt < tries && fewest > enough; ++attempt)
            fewest = std::min (fewest, framesFor ([&] { change (attempt); }, enough > 0));

        return fewest;
    }

    // A quiet half second comes (nothing keeps rendering).
    bool rests() { return harness->waitForRest (500).has_value(); }

    // The synthetic curves with the input spectrum moved by a number of dB.
    void setCurves (double inputShiftDb, double inputDc = -50.0, double outputDc = -70.0)
    {
        harness->feedSyntheticCurves (inputShiftDb, inputDc, outputDc);
    }

    static constexpr int tries = 5;
    std::unique_ptr<DisplayHarness> harness;
};
} // namespace

TEST_F (FramesOnChange, ADisplayAtRestRendersNothing)
{
    EXPECT_TRUE (harness->waitForRest (1000).has_value()) << "a quiet second";

    // The editor re-applies its settings every frame; unchanged they change nothing.
    auto& display = harness->display();
    const auto reapply = [&] (int) {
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
    };

    EXPECT_EQ (fewestFramesFor (reapply, 0), 0);
}

TEST_F (FramesOnChange, NewCurvesBringOneFrameAndTheSameCurvesNone)
{
    const auto pixelBefore = harness->display().getPlot().getDataPixel (300, 1);

    EXPECT_EQ (fewestFramesFor ([this] (int) { setCurves (0.0); }, 0), 0) << "the same curves again";
    EXPECT_EQ (fewestFramesFor ([this] (int attempt) { setCurves (attempt % 2 == 0 ? 3.0 : 0.0); }, 1), 1)
        << "a new input spectrum (and so a new output one)";

    framesFor ([this] { setCurves (3.0); });
    EXPECT_NE (harness->display().getPlot().getDataPixel (300, 1), pixelBefore);
    EXPECT_EQ (fewestFramesFor ([this] (int) { setCurves (3.0); }, 0), 0) << "that spectrum again";
}

TEST_F (FramesOnChange, MovesFinerThanTheSamplesBringNoFrame)
{
    auto& display = harness->display();

    // The correlation mean and the DC marker settle in their last bits for a
    // while after the music stops; that is no change of the picture.
    EXPECT_EQ (fewestFramesFor ([&] (int) { display.setCorrelation (0.5f + 1.0e-6f, -0.5f); }, 0), 0);
    EXPECT_EQ (fewestFramesFor ([this] (int) { setCurves (0.0, -50.0 + 1.0e-5); }, 0), 0);

    // Small steps add up: the picture never lags by more than 1/512 pixel.
    // (Here 1/4000 dB is well below 1/512 pixel: not every step shows.)
    const auto steps = [&] (int attempt) {
        int frames = 0;

        for (int step = 1; step <= 9; ++step)
        {
            const double dc = -50.0 + 0.1 * attempt + 0.00025 * step;
            frames += framesFor ([&] { setCurves (0.0, dc); });
            const float now = display.getInputLayer().valueToY ((float) dc);
            EXPECT_LT (std::abs (harness->lastUniforms().dcLevel[0] - now), 1.0f / 512.0f) << "step " << step;
        }

        return frames;
    };

    int fewest = std::numeric_limits<int>::max();

    for (int attempt = 0; attempt < 3 && fewest >= 9; ++attempt)
        fewest = std::min (fewest, steps (attempt));

    EXPECT_GE (fewest, 1);
    EXPECT_LT (fewest, 9);

    // A DC mark far below the plot looks the same wherever it is.
    const auto moveBelow = [this] (int) {
        EXPECT_GE (framesFor ([this] { setCurves (0.0, -50.0, -500.0); }, true), 1) << "the output mark leaves the plot";
        return framesFor ([this] { setCurves (0.0, -50.0, -700.0); });
    };
    int fewestBelow = std::numeric_limits<int>::max();

    for (int attempt = 0; attempt < tries && fewestBelow > 0; ++attempt)
    {
        setCurves (0.0, -50.0, -70.0);
        ASSERT_TRUE (rests());
        fewestBelow = std::min (fewestBelow, moveBelow (attempt));
    }

    EXPECT_EQ (fewestBelow, 0) << "moving on below it";

    // Moves that show do bring their frame.
    EXPECT_EQ (fewestFramesFor ([&] (int attempt) { display.setCorrelation (attempt % 2 == 0 ? 0.25f : 0.5f, -0.5f); }, 1), 1);
    EXPECT_EQ (fewestFramesFor ([this] (int attempt) { setCurves (0.0, attempt % 2 == 0 ? -49.0 : -50.0, -700.0); }, 1), 1);
}

TEST_F (FramesOnChange, AFadeRendersUntilItHasSettled)
{
    const int frames = framesFor ([this] { harness->display().setInputSpectrumShown (false); }, true,
                                  [this] { return harness->lastUniforms().lineAlpha[1] == 0.0f; });
    EXPECT_GT (frames, 1) << "a fade takes several frames";
    EXPECT_EQ (harness->lastUniforms().lineAlpha[1], 0.0f) << "the last frame shows it settled";
    EXPECT_TRUE (rests());
}

// A fade that starts at rest (the last frame seconds ago) steps frame by
// frame as one that starts while new curves keep the frames coming: no frame
// steps longer than the plot's longest frame step.
TEST_F (FramesOnChange, AFadeStartedAtRestStepsAsOneWhilePlaying)
{
    // The fewest steps a fade from 1 to 0 can take with that longest step.
    ValueFollower fastest;
    fastest.rate = harness->display().getPlot().getFollowerRates()[2];
    fastest.value = 1.0;
    const double firstStepAtMost = fastest.fractionMoved (MagnitudePlot::longestFrameStep);
    int fewestSteps = 0;

    while (! fastest.hasArrived())
    {
        fastest.step (MagnitudePlot::longestFrameStep);
        ++fewestSteps;
    }

    // The output spectrum's alpha in each frame of a fade out (or in).
    const auto fade = [this] (bool show, bool playing) {
        const int before = harness->renderedFrames();
        harness->display().setOutputSpectrumShown (show);

        if (playing)
        {
            const auto deadline = std::chrono::steady_clock::now() + WaitLimits::hang();

            for (int i = 0; harness->lastUniforms().lineAlpha[2] != (show ? 1.0f : 0.0f)
                                && std::chrono::steady_clock::now() < deadline;
                 ++i)
            {
                setCurves (i % 2 == 0 ? 0.5 : 0.0);
                MessagePump::run (10);
            }
        }

        // The fade reaching its target is the event waited for: a quiet
        // stretch alone comes early on a busy machine, whose render thread
        // may pause longer than the stretch between two frames of the fade.
        EXPECT_TRUE (MessagePump::runUntil ([&] { return harness->lastUniforms().lineAlpha[2] == (show ? 1.0f : 0.0f); }))
            << "the fade never reached its target";
        EXPECT_TRUE (harness->waitForRest().has_value());
        std::vector<float> alphas;

        for (const auto& u : harness->uniformsSince (before))
            if (alphas.empty() || u.lineAlpha[2] != alphas.back())
                alphas.push_back (u.lineAlpha[2]);

        return alphas;
    };

    struct Case
    {
        const char* what;
        bool playing;
    };

    // A rest of 400 ms is eight longest steps: unclamped, a first frame after
    // it would move a fade 86 % of the way.
    for (const auto& c : { Case { "at rest", false }, Case { "while playing", true } })
    {
        ASSERT_TRUE (harness->waitForRest().has_value()) << c.what;
        const auto out = fade (false, c.playing);
        ASSERT_FALSE (out.empty()) << c.what;
        EXPECT_EQ (out.back(), 0.0f) << c.what << ": the fade ends at its target";
        EXPECT_GE (out.front(), 1.0 - firstStepAtMost - 1.0e-6) << c.what << ": the first step is one frame's";
        EXPECT_GE ((int) out.size(), fewestSteps) << c.what;
        std::cout << "[ fade out " << c.what << ": " << out.size() << " steps, at least " << fewestSteps << " ]"
                  << std::endl;

        ASSERT_TRUE (harness->waitForRest().has_value()) << c.what;
        const auto in = fade (true, c.playing);
        ASSERT_FALSE (in.empty()) << c.what;
        EXPECT_EQ (in.back(), 1.0f) << c.what;
        EXPECT_LE (in.front(), firstStepAtMost + 1.0e-6) << c.what << ": the first step is one frame's";
        EXPECT_GE ((int) in.size(), fewestSteps) << c.what;
    }
}

TEST_F (FramesOnChange, AResizeOrAScaleChangeRendersTheNewLayout)
{
    EXPECT_GE (framesFor ([this] { harness->setSize (600, 360); }, true), 1);
    EXPECT_EQ (harness->lastUniforms().resolution[0], 600.0f);
    EXPECT_EQ (harness->lastUniforms().resolution[1], 360.0f);
    EXPECT_TRUE (rests());

    EXPECT_GE (framesFor ([this] { harness->display().setScale (1.25f); }, true), 1);
    EXPECT_FLOAT_EQ (harness->lastUniforms().fftLineThickness[0], 0.9f * 1.25f) << "the lines drawn at the new scale";
    EXPECT_TRUE (rests());
}

TEST_F (FramesOnChange, ARepaintedChildComponentBringsAFrame)
{
    // The rulers and the other children are painted over each frame by JUCE.
    EXPECT_GE (framesFor ([this] { harness->display().getLevelRuler().setCursorMarker (-23.0f, true); }, true), 1);
    EXPECT_TRUE (rests());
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

    DisplayHarness harness (restingWidth, restingHeight, 1.0f);
    harness.moveToCorner();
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
    int fewest = std::numeric_limits<int>::max();

    for (int attempt = 0; attempt < 5 && fewest > 0; ++attempt)
    {
        const int before = harness.renderedFrames();

        for (int i = 0; i < 20; ++i)
        {
            harness.feedSyntheticCurves();
            harness.display().setCorrelation (0.05f * (float) i, -0.5f);
            harness.display().setOutputSpectrumShown (i % 2 == 0);
            MessagePump::run (10);
        }

        MessagePump::run (300);
        fewest = std::min (fewest, harness.renderedFrames() - before);
    }

    EXPECT_EQ (fewest, 0);
}
