/*
 * Tests the parts of the OpenGL plot that need no context: ValueFollower easing, MagnitudePlot's
 * frame timing and follower targets, GridGeometry's line lists and ShaderFile's splitting of
 * shader sources. frameStep turns two millisecond ticks into a step in seconds, and stepFollowers
 * moves every follower by that step. followerTargets derives a frame's targets from the layer
 * alphas, mouse and handles in a PlotFrameState.
 */
#include "plots/gl/GridGeometry.h"
#include "plots/gl/MagnitudePlot.h"
#include "plots/gl/ShaderFile.h"

#include <gtest/gtest.h>

#include <cmath>

TEST (ValueFollower, StepsTakeTheSameTimeAtAnyFrameRate)
{
    struct Case
    {
        double c, dt, expected;
    };

    // From 0 towards 1. A 60 Hz frame moves c^(1/3) of the distance; other
    // frame lengths move what the same time in 60 Hz frames would.
    const Case cases[] = {
        { 0.0005, 1.0 / 60.0, std::cbrt (0.0005) },
        { 0.1, 1.0 / 60.0, std::cbrt (0.1) },
        { 0.005, 1.0 / 30.0, 1.0 - std::pow (1.0 - std::cbrt (0.005), 2.0) },
        { 0.0005, 0.04, 1.0 - std::pow (1.0 - std::cbrt (0.0005), 2.4) },
        { 0.1, 0.0, 0.0 }, // two frames in one millisecond
    };

    // With c = 0.1 a 60 Hz frame covers cbrt (0.1) = 0.464 of the gap. A 30 Hz frame counts as two
    // such frames and 0.04 s as 2.4 frames, hence the powers 2 and 2.4.
    for (const auto& c : cases)
    {
        ValueFollower f;
        f.rate = ValueFollower::rateFor (c.c);
        f.target = 1.0;
        f.step (c.dt);
        EXPECT_NEAR (f.value, c.expected, 1e-9) << c.c << " " << c.dt;
    }

    // One second is one second, in 6 or in 600 frames.
    for (int frames : { 6, 60, 600 })
    {
        ValueFollower f;
        f.rate = ValueFollower::rateFor (0.0005);
        f.target = 1.0;

        for (int i = 0; i < frames; ++i)
            f.step (1.0 / frames);

        // Sixty 60 Hz frames at cbrt (0.0005) = 0.0794 leave 0.9206^60, about 0.007, of the gap.
        // The value ends near 0.993 whatever the frame count.
        EXPECT_NEAR (f.value, 1.0 - std::pow (1.0 - std::cbrt (0.0005), 60.0), 1e-9) << frames;
    }

    ValueFollower near;
    near.target = 0.000005;
    // Starting from 0, a gap of 0.000005 is below the threshold, so the follower counts as still
    // and the next step sets it to the target.
    EXPECT_FALSE (near.isMoving());
    near.step (0.04);
    EXPECT_DOUBLE_EQ (near.value, 0.000005) << "within the threshold it snaps";

    ValueFollower angle;
    angle.angleMode = true;
    angle.value = 3.0;
    angle.target = -3.0; // 0.28 rad away across pi
    angle.rate = ValueFollower::rateFor (0.1);
    angle.step (1.0 / 60.0);
    // In angle mode the follower takes the shorter way, 2 pi - 6 = 0.283 rad upward through pi.
    // The value therefore rises to about 3.131 instead of falling towards -3.
    EXPECT_NEAR (angle.value, 3.0 + (2.0 * 3.14159265358979323846 - 6.0) * std::cbrt (0.1), 1e-9);
}

TEST (MagnitudePlotAnimation, ZeroFrameTimeMovesNothingAfterTheFirstFrame)
{
    std::array<ValueFollower, MagnitudePlot::numFollowers> followers {};

    for (auto& f : followers)
    {
        f.rate = ValueFollower::rateFor (0.0005);
        f.target = 1.0;
    }

    // The last argument marks the first frame; without it a zero step leaves every value at 0.
    MagnitudePlot::stepFollowers (followers, 0.0, false);
    EXPECT_DOUBLE_EQ (followers[0].value, 0.0) << "two frames in one millisecond";

    MagnitudePlot::stepFollowers (followers, 0.0, true);
    EXPECT_DOUBLE_EQ (followers[0].value, 1.0) << "the first frame starts at the targets";
}

TEST (MagnitudePlotAnimation, AFrameStepsTheTimeSinceTheLastFrameUpToTheLongestStep)
{
    struct Case
    {
        const char* what;
        juce::uint32 now, last;
        double step;
    };

    // Times are unsigned milliseconds, so 5 minus 0xfffffff0 wraps to 21 and gives 0.021 s. Gaps
    // of 50 ms and more are expected to come out as longestFrameStep.
    const Case cases[] = {
        { "a frame of a running animation", 1030, 1000, 0.030 },
        { "two frames in one millisecond", 1000, 1000, 0.0 },
        { "as long as the longest step", 1050, 1000, MagnitudePlot::longestFrameStep },
        { "the first frame after a rest of seconds", 9000, 1000, MagnitudePlot::longestFrameStep },
        { "across the counter's wrap", 5, 0xfffffff0u, 0.021 },
    };

    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ (MagnitudePlot::frameStep (c.now, c.last), c.step) << c.what;
}

TEST (MagnitudePlotAnimation, FollowerTargetsOfAFrame)
{
    PlotFrameState frame;
    frame.width = 800;
    frame.height = 600;
    frame.layerCount = 3;

    struct Case
    {
        const char* what;
        float filter, input, output;
        double targetInput;
    };

    const Case cases[] = {
        { "both spectra shown", 1.0f, 1.0f, 1.0f, 0.5 },
        { "input only", 1.0f, 1.0f, 0.0f, 1.0 },
        { "dimmed", 0.4f, 0.4f, 0.4f, 0.4 },
        { "output dimmed", 1.0f, 1.0f, 0.4f, 1.0 },
    };

    for (const auto& c : cases)
    {
        frame.rows[0].alpha = c.filter;
        frame.rows[1].alpha = c.input;
        frame.rows[2].alpha = c.output;
        // Targets 0 to 2 follow the three row alphas, except that in these cases the input target
        // halves when input and output are both at 1. Target 3 is the crosshair, and 4 to 6 are
        // handle targets, kept from the given array when there are no handles.
        const auto targets = MagnitudePlot::followerTargets (frame, { 0.25, 0.5, 0.75 });
        EXPECT_NEAR (targets[0], c.filter, 1e-6) << c.what;
        EXPECT_NEAR (targets[1], c.targetInput, 1e-6) << c.what;
        EXPECT_NEAR (targets[2], c.output, 1e-6) << c.what;
        EXPECT_EQ (targets[4], 0.25) << "no handles: handle targets stay";
        EXPECT_EQ (targets[6], 0.75);
    }

    // The crosshair needs the flag, the mouse above the bottom band and no
    // dragged handle.
    frame.mouse = { 100.0f, 100.0f };
    EXPECT_EQ (MagnitudePlot::followerTargets (frame, {})[3], 0.0);
    frame.crosshairEnabled = true;
    EXPECT_EQ (MagnitudePlot::followerTargets (frame, {})[3], 1.0);
    // At 140 px above the bottom of the 600 px frame, the mouse already counts as being in the
    // band.
    frame.mouse = { 100.0f, 600.0f - 140.0f };
    EXPECT_EQ (MagnitudePlot::followerTargets (frame, {})[3], 0.0);
    frame.mouse = { 100.0f, 100.0f };
    PlotFrameState::Handle handle;
    handle.style[BandHandle::enabledByte] = 1;
    handle.dragged = true;
    handle.hovered = true;
    frame.handles.push_back (handle);
    // An enabled handle that is dragged and hovered turns the crosshair off and sets all three
    // handle targets to 1.
    const auto withHandle = MagnitudePlot::followerTargets (frame, {});
    EXPECT_EQ (withHandle[3], 0.0);
    EXPECT_EQ (withHandle[4], 1.0);
    EXPECT_EQ (withHandle[5], 1.0);
    EXPECT_EQ (withHandle[6], 1.0);
}

TEST (GridGeometry, LineCountsForTheUsedRanges)
{
    struct Case
    {
        const char* what;
        float fMin, fMax, lMin, lMax;
        size_t frequencyLines, levelLines;
    };

    const Case cases[] = {
        // 30..100 every 10 Hz, 200..39900 every 100 Hz; 10 and 20 Hz are not in the plot.
        { "plot defaults", 20.0f, 40000.0f, -100.0f, 10.0f, 8 + 398, 11 },
        // The product: 10 Hz lies inside, 20 Hz is the dashed line; 200..1900 Hz.
        { "product ranges", 6.0f, 2000.0f, -160.0f, 10.0f, 9 + 18, 17 },
        // Limits off the decade grid: 10 down to -90 dB.
        { "odd level limits", 20.0f, 40000.0f, -95.0f, 12.0f, 8 + 398, 11 },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (GridGeometry::frequencyLines (c.fMin, c.fMax, 1000, 600, 1.0f).size(), c.frequencyLines) << c.what;
        EXPECT_EQ (GridGeometry::levelLines (c.lMin, c.lMax, 1000, 600).size(), c.levelLines) << c.what;
    }

    const auto odd = GridGeometry::levelLines (-95.0f, 12.0f, 1000, 600);
    const auto yOf = [] (float level) { return 600.0f - (level + 95.0f) / 107.0f * 600.0f - 1.0f; };
    // Lines run from the top: the first is at 10 dB and the last at -90 dB, each placed 1 px above
    // its level's row in the 107 dB span.
    EXPECT_FLOAT_EQ (odd.front().y0, yOf (10.0f));
    EXPECT_FLOAT_EQ (odd.back().y0, yOf (-90.0f));
}

TEST (GridGeometry, FrequencyLinesSitOnWholeColumnsAboveTheRulerBand)
{
    struct Case
    {
        float scale;
        int bottom;
    };

    for (const auto& c : { Case { 1.0f, 600 - 130 }, Case { 1.25f, 600 - 163 }, Case { 1.5f, 600 - 195 } })
    {
        const auto lines = GridGeometry::frequencyLines (6.0f, 2000.0f, 1000, 600, c.scale);
        ASSERT_FALSE (lines.empty());
        const auto& first = lines.front(); // 10 Hz
        // 10 Hz sits at 0.0879 of the 1000 px width, which is 87.9 px; this is truncated to 87 and
        // shifted to 86.5.
        const float x = std::trunc (std::log (10.0f / 6.0f) / std::log (2000.0f / 6.0f) * 1000.0f) - 0.5f;
        EXPECT_FLOAT_EQ (first.x0, x);
        EXPECT_FLOAT_EQ (first.y1, (float) c.bottom) << c.scale;

        const auto dashes = GridGeometry::dashedLine (6.0f, 2000.0f, 1000, 600, c.scale);
        // At scale 1 the dashes repeat every 4 px with 2 px drawn, so the 470 px above the band
        // need ceil (117.5) = 118 dashes.
        EXPECT_EQ (dashes.size(), (size_t) std::ceil ((float) c.bottom / (4.0f * c.scale))) << c.scale;
        EXPECT_FLOAT_EQ (dashes[1].y0 - dashes[0].y0, 4.0f * c.scale);
        EXPECT_FLOAT_EQ (dashes[0].y1 - dashes[0].y0, 2.0f * c.scale);
    }
}

TEST (ShaderFile, SplitsAtTheMarkersAndDropsThem)
{
    // The text before the vertex marker and both marker lines are dropped, and the line breaks
    // inside each part are kept as written.
    const auto file = ShaderFile::split ("// head\r\n#vertex___\r\nvoid v();\r\n#fragment___\r\nvoid f();\r\nint x;\r\n");
    EXPECT_EQ (file.vertexSource, "void v();\r\n");
    EXPECT_EQ (file.fragmentSource, "void f();\r\nint x;\r\n\n") << "the empty last line is a line too";

    for (const char* name : { "LineShader_shader", "RulerShader_shader" })
    {
        const auto shader = ShaderFile::fromResource (name);
        EXPECT_TRUE (shader.vertexSource.trimStart().startsWith ("#version 330")) << name;
        EXPECT_TRUE (shader.fragmentSource.trimStart().startsWith ("#version 330")) << name;
        EXPECT_FALSE (shader.fragmentSource.contains ("#fragment___")) << name;
        // A single quote would keep the splitter from breaking lines up to the next one.
        EXPECT_FALSE (shader.vertexSource.containsChar ('\'') || shader.fragmentSource.containsChar ('\'')) << name;
    }

    // The handle shader resource is expected to yield no vertex source.
    EXPECT_TRUE (ShaderFile::fromResource ("HandleShader_shader").vertexSource.isEmpty());
}
