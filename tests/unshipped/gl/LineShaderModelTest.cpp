#include "unshipped/gl/LineShaderModel.h"
#include "plots/gl/OpenGLPlot.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
constexpr float W = 800.0f, H = 600.0f;

// A frame of three flat curves: the filter at row 100, the input spectrum at
// 300, the output spectrum at 400, all layers fully drawn, no divides.
struct ShaderFrame : ::testing::Test
{
    void SetUp() override
    {
        for (int column = 0; column < 800; ++column)
        {
            image.setPixel (column, 0, PlotDataImage::encodeSample (100.0f));
            image.setPixel (column, 1, PlotDataImage::encodeSample (300.0f));
            image.setPixel (column, 2, PlotDataImage::encodeSample (400.0f));
        }

        u.resolution = { W, H };
        u.dataTexResolution = { 800.0f, 3.0f, 1024.0f, 4.0f };
        u.dividePos = { 0.0f, 100000.0f, 0.0f };
        u.divideColBelow = toVec4 (OpenGLPlot::linear (juce::Colour (0xff99ffc1)));
        u.divideColAbove = toVec4 (OpenGLPlot::linear (juce::Colour (0xffff7c8e)));
        u.mainLineColour = toVec4 (OpenGLPlot::linear (juce::Colour (0xff99ccff)));
        u.mainLineThickness = { 1.25f, 12.5f };
        u.fftLineColour = toVec4 (OpenGLPlot::linear (juce::Colour (0xffcce5ff)));
        u.fftLineThickness = { 1.0f, 3.0f };
        u.maskH = { 0.0f, W, 0.0f, W };
        u.maskV = { 0.0f, H, 0.0f, H };
        u.lineAlpha = { 1.0f, 1.0f, 1.0f };
        u.mousePosAndAlpha = { -100.0f, -100.0f, 0.0f };
        u.dcLevel = { 10000.0f, 10000.0f };
        u.plotMinY = { 90.0f, 290.0f, 390.0f };
        u.plotMaxY = { 110.0f, 310.0f, 410.0f };
        u.plotMinX = { 0.0f, 0.0f, 0.0f };
        u.plotMaxX = { W, W, W };
        u.backgroundColour = { 0.02f, 0.02f, 0.02f, 0.0f };
    }

    static LineShaderUniforms::Vec4 toVec4 (const std::array<float, 4>& c) { return { c[0], c[1], c[2], c[3] }; }

    [[nodiscard]] LineShaderModel::Colour at (float x, float y) const { return LineShaderModel::shade (u, image, x, y); }

    static void expectColour (const LineShaderModel::Colour& c, juce::Colour expected, float alpha, const char* what)
    {
        EXPECT_NEAR (c[0], expected.getFloatRed(), 0.01f) << what;
        EXPECT_NEAR (c[1], expected.getFloatGreen(), 0.01f) << what;
        EXPECT_NEAR (c[2], expected.getFloatBlue(), 0.01f) << what;
        EXPECT_NEAR (c[3], alpha, 0.01f) << what;
    }

    PlotDataImage image;
    LineShaderUniforms u;
};
} // namespace

TEST (LineShaderModel, RampsRiseFallAndStep)
{
    using LineShaderModel::ss;
    EXPECT_FLOAT_EQ (ss (0.0f, 2.0f, 1.0f), 0.5f);
    EXPECT_FLOAT_EQ (ss (0.0f, 2.0f, -1.0f), 0.0f);
    EXPECT_FLOAT_EQ (ss (4.0f, 1.0f, 0.5f), 1.0f) << "falling ramps are defined";
    EXPECT_FLOAT_EQ (ss (4.0f, 1.0f, 5.0f), 0.0f);
    EXPECT_FLOAT_EQ (ss (4.0f, 1.0f, 2.5f), 0.5f);
    EXPECT_FLOAT_EQ (ss (3.0f, 3.0f, 2.9f), 0.0f) << "equal edges: a step";
    EXPECT_FLOAT_EQ (ss (3.0f, 3.0f, 3.0f), 1.0f);
}

TEST (LineShaderModel, SampleCodesDecodeToPixelRows)
{
    EXPECT_FLOAT_EQ (PlotDataImage::decodeSample (0xff000000), -200.0f) << "code 0 lies far above the plot";

    for (float bottom : { 300.0f, 340.0f, 600.0f, 1080.0f })
        EXPECT_FLOAT_EQ (PlotDataImage::decodeSample (PlotDataImage::encodeSample (bottom)), bottom) << "the bottom edge decodes exactly";
}

TEST_F (ShaderFrame, TheFilterLineIsDrawnInItsColourAndSkippedWithoutAlpha)
{
    expectColour (at (400.5f, 100.0f), juce::Colour (0xff99ccff), 1.0f, "on the filter line");
    EXPECT_LT (at (400.5f, 100.5f)[3], 1.0f) << "half a pixel off it the core softens";

    // Between the curves nothing is drawn: transparent.
    EXPECT_NEAR (at (400.5f, 200.5f)[3], 0.0f, 1e-6f);

    u.lineAlpha[0] = 0.0f;
    EXPECT_NEAR (at (400.5f, 100.0f)[3], 0.0f, 1e-6f) << "with alpha 0 the main curve is skipped";
}

TEST_F (ShaderFrame, SpectraFillBelowTheirCurves)
{
    const auto above = at (400.5f, 280.5f);
    const auto line = at (400.5f, 300.5f);
    const auto below = at (400.5f, 340.5f);
    const auto farBelow = at (400.5f, 590.5f);

    EXPECT_NEAR (above[3], 0.0f, 1e-6f);
    EXPECT_GT (line[3], 0.7f) << "the line and the fill just under it";
    EXPECT_GT (below[3], 0.05f);
    EXPECT_LT (below[3], line[3]);
    EXPECT_LT (farBelow[3], below[3]) << "the fill fades downwards";
}

TEST_F (ShaderFrame, PixelsNearTheLeftAndRightEdgesFadeOut)
{
    for (float x : { 0.5f, 799.5f })
    {
        const auto c = at (x, 100.0f);
        EXPECT_NEAR (c[3], 0.0f, 1e-6f) << x;
        EXPECT_NEAR (c[0], 0.0f, 1e-6f) << x;
    }

    // Left: 0, 0.07, 0.5, 0.93, 1 over the first five columns.
    EXPECT_LT (at (1.5f, 100.0f)[3], 0.1f);
    EXPECT_NEAR (at (2.5f, 100.0f)[3], 0.5f, 0.01f);
    EXPECT_GT (at (3.5f, 100.0f)[3], 0.9f);
    EXPECT_FLOAT_EQ (at (4.5f, 100.0f)[3], 1.0f) << "from 4 pixels inwards nothing fades";
    EXPECT_NEAR (at (797.5f, 100.0f)[3], 0.5f, 0.01f);
}

TEST_F (ShaderFrame, CorrelationBarsRunFromTheMiddle)
{
    u.correlation = { 100.0f, 500.0f, 1.0f, -1.0f };
    u.lineAlpha = { 0.0f, 1.0f, 1.0f };
    const float x = W - 26.0f + 0.5f;

    const auto upper = at (x, 200.5f);  // in the input bar (+1: middle up to the top)
    const auto lower = at (x, 450.5f);  // in the output bar (-1: middle down to the bottom)
    const auto fftColour = juce::Colour (0xffcce5ff);

    EXPECT_NEAR (upper[3], 0.3f, 0.01f);
    EXPECT_NEAR (upper[0], std::pow (0.3f * std::pow (fftColour.getFloatRed(), 2.2f) + 0.7f * std::pow (0.02f, 1.0f), 1.0f / 2.2f), 0.01f);
    EXPECT_NEAR (lower[3], 0.45f, 0.01f);
    EXPECT_LT (lower[1], lower[0] * 0.8f) << "negative correlation is reddish";

    EXPECT_GT (at (x, 100.5f)[3], 0.9f) << "full at the input's end";
    EXPECT_GT (at (x, 499.5f)[3], 0.9f) << "full at the output's end";
    EXPECT_NEAR (at (W - 40.0f, 200.5f)[3], 0.0f, 1e-6f) << "left of the bar column";

    u.correlation = { 100.0f, 500.0f, 0.0f, 0.0f };
    EXPECT_NEAR (at (x, 200.5f)[3], 0.0f, 1e-6f) << "0 draws only the marker";
    EXPECT_GT (at (x, 300.5f)[3], 0.9f);

    u.correlation = { 100.0f, 0.0f, 1.0f, 1.0f };
    EXPECT_NEAR (at (x, 50.5f)[3], 0.0f, 1e-6f) << "no bars without a bottom row";
}
