/*
 * Tests how PlotLayer maps levels to y and resamples a log-frequency curve into one screen sample
 * per column. The cases also cover how it refuses bad or unchanged tables, stores knots and
 * slopes, caps bound layers at 1024 samples, and notifies listeners of changes and presentation
 * changes, last added first. The DisplayLayer fixture sets up an 800 by 340 layer with the -160 to
 * 10 dB and 6 to 2000 Hz ranges and a monotone spline. It counts notices through
 * RecordingLayerListener, so tests can tell which calls resample. Alpha, insets and listener order
 * are checked on plain layers.
 */
#include "plots/layers/PlotLayer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
// Counts and orders the notifications of a layer.
struct RecordingLayerListener : PlotLayer::Listener
{
    // order may be null, in which case only the counts are kept; id is what this listener appends.
    explicit RecordingLayerListener (std::vector<int>* orderToUse = nullptr, int idToUse = 0) : order (orderToUse), id (idToUse) {}

    void layerChanged (PlotLayer&) override
    {
        // changes counts layerChanged notices, which follow a new curve or line style;
        // presentation notices are counted separately.
        ++changes;

        if (order != nullptr)
            order->push_back (id);
    }

    void layerPresentationChanged (PlotLayer&) override { ++presentationChanges; }

    int changes = 0, presentationChanges = 0;
    // Not owned; the vector must outlive every notice this listener records.
    std::vector<int>* order;
    int id;
};

// A layer set up as the analyser display sets up its three layers.
struct DisplayLayer : ::testing::Test
{
    void SetUp() override
    {
        // A width of 800 gives 800 screen samples, one per column, under the 1024 cap of a bound
        // layer.
        layer.setBounds (0, 0, 800, 340);
        layer.setRange (-160.0f, 10.0f, 6.0f, 2000.0f);
        layer.setCentred (false);
        layer.setInverted (true);
        layer.setValueOffset (-10.0f);
        layer.setSlopeMode (CurveSpline::monotone);
        layer.setGlBound (true);
        // The listener is added last, so notices from the setup calls above are not counted.
        layer.addListener (&listener);
    }

    void setCurve (const std::vector<double>& x, const std::vector<double>& y)
    {
        layer.setCurve (x.data(), y.data(), (int) x.size());
    }

    // Returns n frequencies with equal ratios from from to to inclusive; n must be at least 2,
    // since the step divides by n - 1.
    static std::vector<double> logSpaced (double from, double to, int n)
    {
        std::vector<double> x ((size_t) n);

        for (int i = 0; i < n; ++i)
            x[(size_t) i] = from * std::pow (to / from, (double) i / (n - 1));

        return x;
    }

    PlotLayer layer;
    RecordingLayerListener listener;
};
} // namespace

TEST_F (DisplayLayer, ValueToYPutsTenDecibelsOnTheTopEdge)
{
    struct Case
    {
        float value, y;
    };

    // y = (10 - v) * 340 / 170
    const Case cases[] = { { 10.0f, 0.0f }, { 0.0f, 20.0f }, { -160.0f, 340.0f }, { -75.0f, 170.0f }, { 20.0f, -20.0f } };

    // 170 dB over 340 pixels is 2 pixels per dB: -75 lands in the middle at 170, and 20 lies above
    // the top at -20, unclamped.
    for (const auto& c : cases)
        EXPECT_NEAR (layer.valueToY (c.value), c.y, 1e-4f) << c.value;
}

TEST_F (DisplayLayer, ResamplingFollowsTheCurveAndDropsToTheFloorBeyondItsLastKnot)
{
    // Flat at -20 dB from 3 Hz to 1000 Hz; the axis runs on to 2000 Hz.
    const auto x = logSpaced (3.0, 1000.0, 300);
    // The 300 knots end at 1000 Hz, short of the axis end at 2000 Hz.
    setCurve (x, std::vector<double> (x.size(), -20.0));

    ASSERT_EQ (layer.getNumScreenSamples(), 800);
    // On the log axis, perUnit is about 137.7 columns per natural-log unit, which puts 1000 Hz
    // near column 704, the last column inside the curve.
    const float perUnit = 800.0f / (std::log (2000.0f) - std::log (6.0f));
    const int lastInside = (int) std::floor ((std::log (1000.0f) - std::log (6.0f)) * perUnit);

    // Staying two columns from that edge keeps these samples off the step from the curve down to
    // the floor.
    for (int k : { 0, 100, 400, lastInside - 2 })
        EXPECT_NEAR (layer.getScreenSample (k), layer.valueToY (-20.0f), 1e-3f) << k;

    // Past the last knot the sample is the floor: the y of -160, which is 340.
    for (int k : { lastInside + 2, 750, 799 })
        EXPECT_NEAR (layer.getScreenSample (k), layer.valueToY (-160.0f), 1e-3f) << "beyond the last knot, sample " << k;
}

TEST_F (DisplayLayer, APeakNarrowerThanAColumnKeepsItsHeight)
{
    const float perUnit = 800.0f / (std::log (2000.0f) - std::log (6.0f));
    const int column = 500;
    // One knot 0.3 columns right of the column's position, between flat knots.
    const double peakLog = std::log (6.0) + (column + 0.3) / perUnit;
    // The outer knots at 5 and 2100 Hz lie outside the axis, and the peak's neighbours are 0.01
    // column away. A spline read at column 500's own position would be near -100, so a sample of
    // -12 shows the sample takes the maximum over the column.
    std::vector<double> x { 5.0, std::exp (peakLog - 0.01 / perUnit), std::exp (peakLog), std::exp (peakLog + 0.01 / perUnit), 2100.0 };
    std::vector<double> y { -100.0, -100.0, -12.0, -100.0, -100.0 };
    setCurve (x, y);

    EXPECT_NEAR (layer.getScreenSample (column), layer.valueToY (-12.0f), 1e-3f);
    // Three columns away the column no longer reaches the peak; the 0.5-pixel tolerance allows for
    // the curve near it.
    EXPECT_NEAR (layer.getScreenSample (column - 3), layer.valueToY (-100.0f), 0.5f);
}

TEST_F (DisplayLayer, ARefusedCurveChangesNothing)
{
    const auto x = logSpaced (3.0, 3000.0, 64);
    std::vector<double> y (x.size(), -30.0);
    // The raised value at index 10, together with the other frequencies of the bad tables, makes
    // any wrongly accepted table show in the samples.
    y[10] = -5.0;
    setCurve (x, y);

    const auto samples = layer.getScreenSamples();
    const auto spline = layer.getSpline();
    const int changes = listener.changes;

    const double nan = std::numeric_limits<double>::quiet_NaN();
    const auto otherX = logSpaced (4.0, 4000.0, 64);

    struct Case
    {
        const char* what;
        int index;
        double xValue, yValue;
    };

    // One bad entry anywhere refuses the whole table: a NaN or a magnitude of 200000 as a value,
    // or a frequency that is NaN, zero or 10^7.
    const Case cases[] = {
        { "NaN value", 5, otherX[5], nan },
        { "value of 200000", 5, otherX[5], 200000.0 },
        { "value of -200000", 5, otherX[5], -200000.0 },
        { "frequency of 10^7", 63, 1.0e7, -30.0 },
        { "NaN frequency", 3, nan, -30.0 },
        { "frequency 0", 0, 0.0, -30.0 },
    };

    for (const auto& c : cases)
    {
        auto badX = otherX;
        std::vector<double> badY (otherX.size(), -40.0);
        badX[(size_t) c.index] = c.xValue;
        badY[(size_t) c.index] = c.yValue;
        layer.setCurve (badX.data(), badY.data(), (int) badX.size());

        // A refusal leaves the screen samples, the spline's knots, values and slopes, and the
        // change count as they were.
        EXPECT_EQ (layer.getScreenSamples(), samples) << c.what;
        EXPECT_EQ (layer.getSpline().knots, spline.knots) << c.what;
        EXPECT_EQ (layer.getSpline().values, spline.values) << c.what;
        EXPECT_EQ (layer.getSpline().slopes, spline.slopes) << c.what;
        EXPECT_EQ (listener.changes, changes) << c.what;
    }

    // Null tables with a nonzero count are refused like bad values.
    layer.setCurve (nullptr, nullptr, 5);
    EXPECT_EQ (layer.getScreenSamples(), samples) << "null tables";
}

// A filter curve republished unchanged, or a spectrum at rest, arrives every
// frame: only a table that differs is resampled and passed on.
TEST_F (DisplayLayer, OnlyADifferentCurveIsResampled)
{
    const auto x = logSpaced (3.0, 3000.0, 64);
    std::vector<double> y (x.size(), -30.0);
    setCurve (x, y);
    const int changes = listener.changes;

    setCurve (x, y);
    EXPECT_EQ (listener.changes, changes) << "the same table";

    // One value changed by 1 dB gives a notice.
    y[20] = -29.0;
    setCurve (x, y);
    EXPECT_EQ (listener.changes, changes + 1) << "another value";

    // The same values over frequencies up to 3100 Hz give another notice.
    setCurve (logSpaced (3.0, 3100.0, 64), y);
    EXPECT_EQ (listener.changes, changes + 2) << "other frequencies";
}

TEST_F (DisplayLayer, NewKnotsWithTheSameValuesGetNewSlopes)
{
    const std::vector<double> y { -80.0, -20.0, -60.0, -10.0, -50.0 };
    setCurve ({ 10.0, 20.0, 40.0, 80.0, 160.0 }, y);
    const std::vector<double> newX { 10.0, 12.0, 100.0, 110.0, 1000.0 };
    // The same five values over new frequencies must not keep the old slopes.
    setCurve (newX, y);

    CurveSpline expected;
    expected.resize (5);

    for (size_t i = 0; i < 5; ++i)
    {
        // Knots are the natural logs of the frequencies, and values are the levels unchanged.
        expected.knots[i] = std::log (newX[i]);
        expected.values[i] = y[i];
    }

    // The layer must hold exactly the slopes computed from the new knots with its monotone mode.
    expected.computeSlopes (CurveSpline::monotone);

    for (size_t i = 0; i < 5; ++i)
        EXPECT_DOUBLE_EQ (layer.getSpline().slopes[i], expected.slopes[i]) << i;
}

TEST_F (DisplayLayer, CurvesOfFewerThanTwoPointsLieOnTheFloor)
{
    // A count of 1 and then of 0 both leave every sample on the floor, the y of -160, across all
    // 800 columns.
    for (int count : { 1, 0 })
    {
        const double x[] = { 100.0 };
        const double y[] = { -10.0 };
        layer.setCurve (x, y, count);

        ASSERT_EQ (layer.getNumScreenSamples(), 800) << count;

        for (int k : { 0, 400, 799 })
            EXPECT_FLOAT_EQ (layer.getScreenSample (k), layer.valueToY (-160.0f)) << "count " << count << " sample " << k;
    }
}

TEST (PlotLayer, BoundLayersKeepAtMost1024Samples)
{
    struct Case
    {
        int width;
        bool bound;
        int samples;
    };

    // A bound layer keeps the smaller of its width and 1024 samples, an unbound one keeps its full
    // width, and a width of 0 gives none.
    const Case cases[] = { { 1500, true, 1024 }, { 1500, false, 1500 }, { 640, true, 640 }, { 0, true, 0 } };
    const double x[] = { 10.0, 100.0, 1000.0 };
    const double y[] = { -10.0, -20.0, -30.0 };

    for (const auto& c : cases)
    {
        PlotLayer layer;
        layer.setGlBound (c.bound);
        // The bounds are set before the curve, so the curve is sampled at this width.
        layer.setBounds (0, 0, c.width, 200);
        layer.setCurve (x, y, 3);
        EXPECT_EQ (layer.getNumScreenSamples(), c.samples) << c.width << (c.bound ? " bound" : "");
    }
}

TEST_F (DisplayLayer, TheSameLineStyleTwiceRecomputesOnce)
{
    setCurve ({ 10.0, 100.0, 1000.0 }, { -10.0, -20.0, -30.0 });
    const int before = listener.changes;

    // A repeated identical style sends no second notice, while a different thickness sends one.
    layer.setLineStyle (1.25f, juce::Colour (0xff99ccff));
    layer.setLineStyle (1.25f, juce::Colour (0xff99ccff));
    EXPECT_EQ (listener.changes, before + 1);

    layer.setLineStyle (1.5f, juce::Colour (0xff99ccff));
    EXPECT_EQ (listener.changes, before + 2);
}

TEST (PlotLayer, EffectiveAlphaAndPresentationNotices)
{
    PlotLayer layer;
    layer.setGlBound (true);
    RecordingLayerListener listener;
    layer.addListener (&listener);

    struct Case
    {
        bool shown, dimmed;
        float effective, alpha;
    };

    // Dimming sets the stored alpha to 0.3, while a shown, dimmed layer has an effective alpha of
    // 0.4; a hidden layer has an effective alpha of 0 whatever its stored alpha.
    const Case cases[] = { { true, false, 1.0f, 1.0f }, { true, true, 0.4f, 0.3f }, { false, true, 0.0f, 0.3f }, { false, false, 0.0f, 1.0f } };

    for (const auto& c : cases)
    {
        layer.setShown (c.shown);
        layer.setDimmed (c.dimmed);
        EXPECT_FLOAT_EQ (layer.getEffectiveAlpha(), c.effective);
        EXPECT_FLOAT_EQ (layer.getAlpha(), c.alpha);
    }

    // Each change of shown or dimmed tells the plot; repeating a value does not.
    const int notices = listener.presentationChanges;
    // After the loop the layer is already hidden and undimmed, so these calls only repeat values.
    layer.setShown (false);
    layer.setDimmed (false);
    EXPECT_EQ (listener.presentationChanges, notices);
    // A new DC level counts as a presentation change.
    layer.setDcLevel (-30.0f);
    EXPECT_EQ (listener.presentationChanges, notices + 1);
}

TEST (PlotLayer, InsetsThatDoNotFitShareTheWidth)
{
    PlotLayer layer;
    layer.setBounds (0, 0, 100, 50);
    // The side insets 80 and 60 need 140 of the 100-pixel width and come back as 30 each. The
    // negative fade becomes 0, and top and bottom stay as given.
    layer.setInsets (-5, 10, 0, 20, 80, 60, 3, 4);
    const auto& insets = layer.getInsets();
    EXPECT_EQ (insets.left, 30);
    EXPECT_EQ (insets.right, 30);
    EXPECT_EQ (insets.fadeLeft, 0);
    EXPECT_EQ (insets.fadeRight, 10);
    EXPECT_EQ (insets.top, 3);
    EXPECT_EQ (insets.bottom, 4);

    // 40 + 60 equals the width of 100, so the insets fit exactly.
    layer.setInsets (0, 0, 0, 0, 40, 60, 0, 0);
    EXPECT_EQ (layer.getInsets().left, 40) << "exactly fitting insets stay";
    EXPECT_EQ (layer.getInsets().right, 60);
}

TEST (PlotLayer, ListenersAreCalledLastAddedFirst)
{
    PlotLayer layer;
    layer.setGlBound (true);
    layer.setBounds (0, 0, 100, 50);
    std::vector<int> order;
    RecordingLayerListener first (&order, 1), second (&order, 2);
    layer.addListener (&first);
    layer.addListener (&second);
    // Adding first a second time is ignored: one curve gives one notice each, with second notified
    // before first.
    layer.addListener (&first);

    const double x[] = { 10.0, 100.0 };
    const double y[] = { -10.0, -20.0 };
    layer.setCurve (x, y, 2);
    EXPECT_EQ (order, (std::vector<int> { 2, 1 }));
}
