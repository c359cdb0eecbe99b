/*
 * Checks how plot samples pack into opaque 32-bit pixels and how PlotDataImage::extentOf turns
 * screen samples into a layer's vertical and horizontal extent. It also checks how a MagnitudePlot
 * that never gets a GL context lays its layers into data rows, carries their presentation into its
 * frame state, and keeps inset, background and follower settings. The pure PlotDataImage cases run
 * without a plot. The fixture tests attach PlotLayer objects, feed them four-point curves and read
 * the encoded rows back. Every test that builds a plot calls shutdownOpenGL before it ends.
 */
#include "plots/gl/MagnitudePlot.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

TEST (PlotDataImage, SamplesEncodeAsFixedPointRows)
{
    struct Case
    {
        float y;
        std::uint32_t pixel;
    };

    // The low 24 bits hold (y + 200) * 512, clamped to 0 below and to 2^23 above, under a top byte
    // of 0xff. For example, 0.5 gives 200.5 * 512 = 102656, and a NaN encodes like the floor.
    const Case cases[] = {
        { -200.0f, 0xff000000 },
        { -250.0f, 0xff000000 },
        { 0.0f, 0xff000000 | 102400 },          // 200 * 512
        { 0.5f, 0xff000000 | 102656 },
        { 16184.0f, 0xff800000 },               // 2^23: red 128, green 0, blue 0
        { 1.0e9f, 0xff800000 },
        { std::numeric_limits<float>::quiet_NaN(), 0xff000000 },
    };

    // The round-trip values below are all whole multiples of 1/512 (17.001953125 is 17 + 1/512),
    // so each one should come back within half a step.
    for (const auto& c : cases)
        EXPECT_EQ (PlotDataImage::encodeSample (c.y), c.pixel) << c.y;

    // Round trip to 1/512 pixel.
    for (float y : { -199.0f, -3.25f, 0.0f, 17.001953125f, 339.0f, 1234.5f })
        EXPECT_NEAR (PlotDataImage::decodeSample (PlotDataImage::encodeSample (y)), y, 1.0f / 1024.0f) << y;
}

TEST (PlotDataImage, ExtentsOfTypicalAndDegenerateLayers)
{
    struct Case
    {
        const char* what;
        std::vector<float> samples;
        int width, height;
        float scale;
        LayerExtent extent;
    };

    // Samples past the 300-pixel height count as below the bottom. When all of them are below,
    // minY and maxY are still 500 ∓ 8 but both columns are 0. In the leading case, maxY of 408
    // shows that a below-bottom 400 still widens the extent. No samples give an all-zero extent.
    const Case cases[] = {
        // Margin int (8.5 * scale): 8 at 1.0, 12 at 1.5. Columns scale by width / n.
        { "flat line", std::vector<float> (100, 50.0f), 200, 300, 1.0f, { 42, 58, 0, 201 } }, // last x at most width + 1
        { "flat line at 1.5", std::vector<float> (100, 50.0f), 200, 300, 1.5f, { 38, 62, 0, 201 } },
        { "leading samples below the bottom", { 400, 400, 400, 100, 120, 400 }, 60, 300, 1.0f, { 92, 408, 12, 48 } },
        { "all below the bottom", std::vector<float> (10, 500.0f), 100, 300, 1.0f, { 492, 508, 0, 0 } },
        { "no samples", {}, 100, 300, 1.0f, { 0, 0, 0, 0 } },
        { "a NaN counts as below", { 10.0f, std::numeric_limits<float>::quiet_NaN() }, 100, 300, 1.0f, { 2, 309, 0, 8 } },
    };

    for (const auto& c : cases)
    {
        // extentOf gets the raw samples with the area's width, height and scale, and each field is
        // compared separately so a failure names it.
        const auto e = PlotDataImage::extentOf (c.samples, c.width, c.height, c.scale);
        EXPECT_EQ (e.minY, c.extent.minY) << c.what;
        EXPECT_EQ (e.maxY, c.extent.maxY) << c.what;
        EXPECT_EQ (e.firstX, c.extent.firstX) << c.what;
        EXPECT_EQ (e.lastX, c.extent.lastX) << c.what;
    }
}

namespace
{
// A magnitude plot that is never shown (so it never gets a GL context), with
// one layer laid out over its whole area.
struct OffscreenPlot : ::testing::Test
{
    // The layer spans -160 to 10 dB over 6 to 2000 Hz and is not centred, so the expected rows
    // below use y = (10 - level) * 300 / 170.
    void SetUp() override
    {
        plot.setPlotArea ({ 0, 0, 1500, 300 });
        plot.setSize (1500, 300);
        layer.setRange (-160.0f, 10.0f, 6.0f, 2000.0f);
        layer.setCentred (false);
        layer.setValueOffset (-10.0f);
        // The layer is shown here but not yet added to the plot; each test adds it itself.
        layer.setShown (true);
    }

    // Four equal points from 3 Hz to 3000 Hz reach past both ends of the 6 to 2000 Hz axis, so the
    // tested columns all see the same level.
    void feed (PlotLayer& target, double level)
    {
        const double x[] = { 3.0, 30.0, 300.0, 3000.0 };
        const double y[] = { level, level, level, level };
        target.setCurve (x, y, 4);
    }

    MagnitudePlot plot;
    PlotLayer layer;
};
} // namespace

TEST_F (OffscreenPlot, LayersEncodeIntoTheirRowsUpTo1024Columns)
{
    PlotLayer other;
    other.setRange (-160.0f, 10.0f, 6.0f, 2000.0f);
    other.setCentred (false);
    other.setValueOffset (-10.0f);

    // Adding the same layer twice gives it two rows, so getNumLayers counts additions rather than
    // distinct layers.
    plot.addLayer (&layer);
    plot.addLayer (&other);
    plot.addLayer (&layer); // twice: rows 0 and 2
    plot.resized();
    EXPECT_EQ (plot.getNumLayers(), 3);
    EXPECT_FALSE (layer.isVisible()) << "the plot draws the layer, the layer never paints itself";

    // Level -75 puts rows 0 and 2 at y 150, and level 0 puts row 1 at 300 * 10 / 170, about 17.6.
    feed (layer, -75.0);
    feed (other, 0.0);

    // 1500 columns exceed a bound layer's cap, so each data row holds 1024 points.
    EXPECT_EQ (plot.getPointCount(), 1024) << "1500 columns wide, 1024 samples at most";
    const auto middle = PlotDataImage::encodeSample (150.0f); // (10 + 75) * 300 / 170
    const auto top = PlotDataImage::encodeSample (300.0f * 10.0f / 170.0f);

    for (int column : { 0, 511, 1023 })
    {
        EXPECT_EQ (plot.getDataPixel (column, 0), middle) << column;
        EXPECT_EQ (plot.getDataPixel (column, 1), top) << column;
        EXPECT_EQ (plot.getDataPixel (column, 2), middle) << column;
        // A row past the last layer reads as 0 rather than as the encoded floor, whose top byte is
        // 0xff.
        EXPECT_EQ (plot.getDataPixel (column, 3), 0u) << "no fourth layer";
    }

    // A flat row at 150 has the extent 150 ∓ 8, the scale-1 margin from the extentOf cases, and
    // the layer reports the same extent as its row.
    const auto extent = plot.getRowExtent (0);
    EXPECT_EQ (extent.minY, 150 - 8);
    EXPECT_EQ (extent.maxY, 150 + 8);
    EXPECT_EQ (layer.getExtent(), extent);

    plot.shutdownOpenGL();
}

TEST_F (OffscreenPlot, LayerPresentationReachesTheFrameState)
{
    plot.addLayer (&layer);
    layer.setLineStyle (1.25f, juce::Colour (0xff99ccff));
    layer.setDimmed (true);
    layer.setDcLevel (-60.0f);

    auto row = plot.copyFrameState().rows[0];
    // 0.4 is the effective alpha of a shown, dimmed layer, not its stored alpha, which PlotLayer
    // reports as 0.3.
    EXPECT_FLOAT_EQ (row.alpha, 0.4f);
    EXPECT_EQ (row.lineColour, juce::Colour (0xff99ccff));
    EXPECT_FLOAT_EQ (row.lineThickness, 1.25f);

    layer.setShown (false);
    // Hiding the layer drops its row alpha to 0 in the next copied frame state, with no new curve.
    EXPECT_FLOAT_EQ (plot.copyFrameState().rows[0].alpha, 0.0f);
    plot.shutdownOpenGL();
}

TEST (OpenGLPlotSettings, InsetsRangesBackgroundAndFollowerSpeeds)
{
    MagnitudePlot plot;
    plot.setSize (100, 80);
    // At a width of 100 the side insets of 80 and 60 do not fit and come back as 30 each. The
    // negative first value comes back as a fade of 0, while top and bottom stay 10 and 20.
    plot.setInsets (-3, 5, 6, 7, 80, 60, 10, 20);
    const auto insets = plot.getInsets();
    EXPECT_EQ (insets.left, 30);
    EXPECT_EQ (insets.right, 30);
    EXPECT_EQ (insets.fadeLeft, 0);
    EXPECT_EQ (insets.top, 10);
    EXPECT_EQ (insets.bottom, 20);

    EXPECT_EQ (plot.getBackgroundColour(), juce::Colour (0xff2a2c2f));
    // The first flag switches to the plain background colour; the second flag on its own leaves
    // the default.
    plot.setPlainBackground (true, false);
    EXPECT_EQ (plot.getBackgroundColour(), juce::Colour (0xff232527));
    plot.setPlainBackground (false, true);
    EXPECT_EQ (plot.getBackgroundColour(), juce::Colour (0xff2a2c2f));

    // Each follower coefficient c is checked as the rate -20 * log2(c), so c = 0.1 gives about
    // 66.4 and 0.0005 about 219.3.
    const auto rateOf = [] (double c) { return -20.0 * std::log2 (c); };
    const std::array<double, 7> normal { 0.0005, 0.0005, 0.0005, 0.005, 0.001, 0.005, 0.001 };

    for (size_t i = 0; i < normal.size(); ++i)
        EXPECT_DOUBLE_EQ (plot.getFollowerRates()[i], rateOf (normal[i])) << i;

    // Turning the first speed flag on sets all seven coefficients to 0.1. Switching it off brings
    // the normal table back, checked here at index 3.
    plot.setFollowerSpeeds (true, false);

    for (double rate : plot.getFollowerRates())
        EXPECT_DOUBLE_EQ (rate, rateOf (0.1));

    plot.setFollowerSpeeds (false, false);
    EXPECT_DOUBLE_EQ (plot.getFollowerRates()[3], rateOf (0.005));

    plot.shutdownOpenGL();
}
