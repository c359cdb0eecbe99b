/*
 * Checks FrequencyMagnitudeDisplay, which places the logo, rulers, correlation title and layers
 * over one plot, and passes ranges, scale, curves, dimming, visibility and correlation on to them.
 * The fixture configures a display the way the editor does: levels from -160 to 10 dB and
 * frequencies from 6 to 2000 Hz. Results are read back through getters and the plot's copied frame
 * state instead of by drawing. Each test calls setUp first, because the layout is computed for the
 * size and scale given there.
 */
#include "plots/display/FrequencyMagnitudeDisplay.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// Counts layerChanged calls, so a test can tell whether a setter reached a layer's listeners at
// all.
struct CountingListener : PlotLayer::Listener
{
    void layerChanged (PlotLayer&) override { ++changes; }
    int changes = 0;
};

// A display as the editor sets it up, never put on screen.
struct Display : ::testing::Test
{
    void setUp (float scale, int width, int height)
    {
        // The arguments are the lowest and highest level in dB, then the lowest and highest
        // frequency in Hz. The 170 dB span is what the row arithmetic in the tests divides by.
        display.setRanges (-160.0f, 10.0f, 6.0f, 2000.0f);
        display.setScale (scale);
        display.setSize (width, height);
    }

    // Runs before the fixture's display member is destroyed, so the plot's OpenGL context is
    // released while the plot still exists.
    void TearDown() override { display.getPlot().shutdownOpenGL(); }

    FrequencyMagnitudeDisplay display;
};
} // namespace

TEST_F (Display, LayoutAtEachScale)
{
    struct Case
    {
        float scale;
        juce::Rectangle<int> logo, frequencyRuler, levelRuler, correlationTitle;
        PlotInsets plotInsets, inputInsets;
    };

    constexpr int W = 1000, H = 600;
    // Pixel sizes are scaled and rounded. At 1.25 the 150 by 148 logo becomes 188 by 185 and the
    // 24 px ruler band becomes 30 px; at 1.5 they become 225 by 222 and 36.
    const Case cases[] = {
        { 1.0f, { 2, H - 148, 150, 148 }, { 0, H - 156, W, 24 }, { 4, 0, 52, H }, { W - 78, H - 156, 60, 24 },
          { 30, 30, 30, 50, 46, 60, 10, 150 }, { 60, 100, 0, 50, 36, 36, 0, 154 } },
        { 1.25f, { 3, H - 185, 188, 185 }, { 0, H - 195, W, 30 }, { 5, 0, 65, H }, { W - 98, H - 195, 75, 30 },
          { 38, 38, 38, 63, 58, 75, 13, 188 }, { 75, 125, 0, 63, 45, 45, 0, 193 } },
        { 1.5f, { 3, H - 222, 225, 222 }, { 0, H - 234, W, 36 }, { 6, 0, 78, H }, { W - 117, H - 234, 90, 36 },
          { 45, 45, 45, 75, 69, 90, 15, 225 }, { 90, 150, 0, 75, 54, 54, 0, 231 } },
    };

    for (const auto& c : cases)
    {
        setUp (c.scale, W, H);
        EXPECT_EQ (display.getPlot().getBounds(), juce::Rectangle<int> (0, 0, W, H));
        EXPECT_EQ (display.getPlot().getPlotArea(), juce::Rectangle<int> (0, 0, W, H));
        EXPECT_EQ (display.getLogo().getBounds(), c.logo) << c.scale;
        EXPECT_EQ (display.getFrequencyRuler().getBounds(), c.frequencyRuler) << c.scale;
        EXPECT_EQ (display.getLevelRuler().getBounds(), c.levelRuler) << c.scale;
        EXPECT_EQ (display.getCorrelationTitle().getBounds(), c.correlationTitle) << c.scale;
        EXPECT_EQ (display.getPlot().getInsets(), c.plotInsets) << c.scale;
        EXPECT_EQ (display.getInputLayer().getInsets(), c.inputInsets) << c.scale;
        EXPECT_EQ (display.getOutputLayer().getInsets(), c.inputInsets) << c.scale;
        EXPECT_FLOAT_EQ (display.getLogo().getScale(), c.scale);
        EXPECT_FLOAT_EQ (display.getPlot().getScale(), c.scale);
        EXPECT_FLOAT_EQ (display.getFilterLayer().getLineThickness(), c.scale * 1.25f);
        EXPECT_FLOAT_EQ (display.getInputLayer().getLineThickness(), c.scale * 0.9f);

        // Correlation bars from the 0 dB row down to the bottom band, with the
        // scale beside them from 10 px above the top row.
        const float zeroRow = H - 170.0f / 170.0f * H + 10.0f / 170.0f * H;
        // With H = 600 the 0 dB row lies 10 / 170 of the height below the top, at 35.29 px. At
        // scale 1 this length is therefore 600 - 150 - 35.29 = 414.71.
        const float barBottom = (H - (float) scaledPixels (150, c.scale)) - zeroRow;
        const auto bar = display.getPlot().getCorrelationBar();
        EXPECT_NEAR (bar[0], zeroRow, 1e-3f);
        EXPECT_NEAR (bar[1], barBottom, 1e-3f);
        const int t10 = scaledPixels (10, c.scale), t20 = scaledPixels (20, c.scale);
        EXPECT_EQ (display.getCorrelationRuler().getBounds(),
                   juce::Rectangle<int> (W - scaledPixels (66, c.scale), (int) (zeroRow - (float) t10), scaledPixels (72, c.scale),
                                         (int) ((float) t20 + barBottom - zeroRow))) << c.scale;
    }

    // Divides at 200 Hz and 20 kHz across the width, DC range at -60 dB.
    const auto state = display.getPlot().copyFrameState();
    // log(200 / 6) / log(2000 / 6) is 0.6037, so the lower divide lands near x = 604. 20 kHz lies
    // above the 2000 Hz top and gives about 1396, right of the plot. The state is the one left by
    // the last setUp, and these positions do not depend on the scale.
    EXPECT_NEAR (state.lowerDivideX, std::log (200.0f / 6.0f) / std::log (2000.0f / 6.0f) * W, 1e-2f);
    EXPECT_NEAR (state.upperDivideX, std::log (20000.0f / 6.0f) / std::log (2000.0f / 6.0f) * W, 1e-2f);
    // -60 dB lies 100 of the 170 dB above the floor, so the row is 600 - 352.94 = 247.06.
    EXPECT_NEAR (state.dcRangeY, H - 100.0f / 170.0f * H, 1e-3f);
}

TEST_F (Display, ANarrowPlotSharesItsSideInsets)
{
    setUp (1.0f, 90, 400);
    // At 90 px wide the test expects each side inset to be 90 - 53 = 37 px, the same on the left
    // and the right.
    EXPECT_EQ (display.getPlot().getInsets().left, 90 - 106 / 2);
    EXPECT_EQ (display.getPlot().getInsets().right, 90 - 106 / 2);
}

TEST_F (Display, RepeatedRangesChangeNothing)
{
    setUp (1.0f, 800, 500);
    const double x[] = { 10.0, 100.0, 1000.0 };
    const double y[] = { -10.0, -20.0, -30.0 };
    // The curves are set before the listener and the handle list attach, so only the setRanges
    // calls below can register.
    display.setCurves (x, y, y, 3, nullptr);

    CountingListener filter;
    display.getFilterLayer().addListener (&filter);
    BandHandleList handles;
    display.getPlot().setHandleList (&handles);

    display.setRanges (-160.0f, 10.0f, 6.0f, 2000.0f);
    EXPECT_EQ (filter.changes, 0) << "the same four values: no layer update";
    // 10 Hz is what the fresh list reports, not the 6 Hz of the ranges, which shows that the
    // repeated values were not passed on.
    EXPECT_FLOAT_EQ (handles.getLowestFrequency(), 10.0f) << "nor a handle update";

    display.setRanges (-120.0f, 10.0f, 6.0f, 2000.0f);
    EXPECT_EQ (filter.changes, 1);
    EXPECT_FLOAT_EQ (handles.getLowestFrequency(), 6.0f);
    EXPECT_FLOAT_EQ (handles.getLevelBoundA(), -120.0f);
    EXPECT_FLOAT_EQ (handles.getLevelOffset(), -10.0f);
    EXPECT_FLOAT_EQ (display.getLevelRuler().getYMin(), -120.0f);
    EXPECT_FLOAT_EQ (display.getFrequencyRuler().getYMin(), -120.0f);
    EXPECT_FLOAT_EQ (display.getPlot().getLevelMin(), -120.0f);
    EXPECT_FLOAT_EQ (display.getInputLayer().getYMin(), -120.0f);

    // Both are locals that end with this test body, while the display lives on until TearDown, so
    // they are detached first.
    display.getFilterLayer().removeListener (&filter);
    display.getPlot().setHandleList (nullptr);
}

TEST_F (Display, DimmingFadesTheScalesAndTheLayers)
{
    setUp (1.0f, 800, 500);
    display.setOutputSpectrumShown (true);

    // Dimming a second time must give the same alphas as dimming once.
    for (int round = 0; round < 2; ++round)
    {
        display.setDimmed (true);
        // The rulers and title fade to 0.3 while the plot and logo stay at 1. The layers report
        // 0.4 for drawing even though their own alpha is 0.3.
        EXPECT_NEAR (display.getFrequencyRuler().getAlpha(), 0.3f, 0.005f) << "component alpha is kept in 8 bits";
        EXPECT_NEAR (display.getLevelRuler().getAlpha(), 0.3f, 0.005f) << "component alpha is kept in 8 bits";
        EXPECT_NEAR (display.getCorrelationRuler().getAlpha(), 0.3f, 0.005f) << "component alpha is kept in 8 bits";
        EXPECT_NEAR (display.getCorrelationTitle().getAlpha(), 0.3f, 0.005f) << "component alpha is kept in 8 bits";
        EXPECT_NEAR (display.getPlot().getAlpha(), 1.0f, 0.005f) << "component alpha is kept in 8 bits";
        EXPECT_NEAR (display.getLogo().getAlpha(), 1.0f, 0.005f) << "component alpha is kept in 8 bits";

        for (auto* layer : { &display.getFilterLayer(), &display.getInputLayer(), &display.getOutputLayer() })
        {
            EXPECT_TRUE (layer->isDimmed());
            EXPECT_FLOAT_EQ (layer->getAlpha(), 0.3f);
            EXPECT_FLOAT_EQ (layer->getEffectiveAlpha(), 0.4f);
        }
    }

    // The plot draws with what the layers tell it.
    const auto rows = display.getPlot().copyFrameState().rows;
    // Rows 0 and 2 belong to the filter and output layers; the output row is visible only because
    // setOutputSpectrumShown (true) was called above.
    EXPECT_FLOAT_EQ (rows[0].alpha, 0.4f);
    EXPECT_FLOAT_EQ (rows[2].alpha, 0.4f);

    display.setDimmed (false);
    EXPECT_NEAR (display.getLevelRuler().getAlpha(), 1.0f, 0.005f) << "component alpha is kept in 8 bits";
    EXPECT_FLOAT_EQ (display.getPlot().copyFrameState().rows[1].alpha, 1.0f);
}

TEST_F (Display, CurvesReachTheLayers)
{
    setUp (1.0f, 800, 500);
    EXPECT_TRUE (display.isInputShown());
    EXPECT_FALSE (display.isOutputShown());
    // A hidden output layer reports an effective alpha of 0 instead of being removed.
    EXPECT_FLOAT_EQ (display.getOutputLayer().getEffectiveAlpha(), 0.0f);

    const double x[] = { 10.0, 100.0, 1000.0, 1900.0 };
    const double filter[] = { -40.0, -6.0, 0.0, 0.0 };
    const double input[] = { -50.0, -60.0, -70.0, -80.0 };
    const double dc[] = { -45.0, -90.0 };
    display.setCurves (x, filter, input, 4, dc);

    // The output is filter plus input point by point: -40 + -50 = -90 and -6 + -60 = -66.
    EXPECT_EQ (display.getOutputValues(), (juce::Array<double> { -90.0, -66.0, -70.0, -80.0 })) << "filter + input";
    // The two DC values go to the input and output layers, in that order.
    EXPECT_FLOAT_EQ (display.getInputLayer().getDcLevel(), -45.0f);
    EXPECT_FLOAT_EQ (display.getOutputLayer().getDcLevel(), -90.0f);
    EXPECT_TRUE (display.getOutputLayer().hasData()) << "the output spectrum is fed while hidden";

    // The input layer at 1000 Hz: -70 dB at y = (10 + 70) * 500 / 170.
    const int column = (int) std::round (std::log (1000.0f / 6.0f) / std::log (2000.0f / 6.0f) * 800.0f);
    // The column is round (0.8807 * 800) = 705, and the expected y of 235.3 px allows one pixel of
    // rounding.
    EXPECT_NEAR (display.getInputLayer().getScreenSample (column), 80.0f * 500.0f / 170.0f, 1.0f);

    display.setCurves (x, filter, input, 4, nullptr);
    // Without DC values both layers fall back to -1000 dB.
    EXPECT_FLOAT_EQ (display.getInputLayer().getDcLevel(), -1000.0f);
    EXPECT_FLOAT_EQ (display.getOutputLayer().getDcLevel(), -1000.0f);

    display.setCurves (x, filter, nullptr, 4, nullptr);
    EXPECT_TRUE (display.getOutputValues().isEmpty()) << "a missing table makes empty curves";

    display.setCurves (x, filter, input, 0, nullptr);
    EXPECT_TRUE (display.getOutputValues().isEmpty());
    // The floor is the -160 dB level minimum, mapped through the layer's own valueToY.
    EXPECT_FLOAT_EQ (display.getInputLayer().getScreenSample (column), display.getInputLayer().valueToY (-160.0f)) << "an empty curve lies on the floor";
}

TEST_F (Display, NyquistFrequencyReachesTheRulerAndThePlot)
{
    setUp (1.0f, 800, 500);
    display.setNyquistFrequency (24000.0f);
    EXPECT_FLOAT_EQ (display.getFrequencyRuler().getNyquistFrequency(), 24000.0f);
    EXPECT_FLOAT_EQ (display.getPlot().getMaximumFrequency(), 24000.0f);
    EXPECT_FLOAT_EQ (display.getNyquistFrequency(), 24000.0f);
}

TEST_F (Display, ShownAndCorrelationReachThePlot)
{
    setUp (1.0f, 800, 500);
    display.setInputSpectrumShown (false);
    EXPECT_FLOAT_EQ (display.getPlot().copyFrameState().rows[1].alpha, 0.0f);
    display.setOutputSpectrumShown (true);
    EXPECT_FLOAT_EQ (display.getPlot().copyFrameState().rows[2].alpha, 1.0f);

    display.setCorrelation (0.25f, -0.75f);
    // The two correlation values land in bar entries 2 and 3, after the two geometry entries
    // checked in the layout test.
    EXPECT_FLOAT_EQ (display.getPlot().getCorrelationBar()[2], 0.25f);
    EXPECT_FLOAT_EQ (display.getPlot().getCorrelationBar()[3], -0.75f);
}
