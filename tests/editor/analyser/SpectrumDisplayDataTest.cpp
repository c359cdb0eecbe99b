#include "editor/analyser/SpectrumDisplayData.h"

#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <functional>
#include <vector>

namespace
{
// A spectrum in the analyser's layout with both channels set to sqrt(power).
std::vector<double> makeSpectrum (double spacing, double top, const std::function<double (double)>& powerAt)
{
    std::vector<double> frequencies;

    for (double f = 0.0; f <= top + 1.0e-9; f += spacing)
        frequencies.push_back (f);

    std::vector<double> spectrum (frequencies);

    for (double f : frequencies)
    {
        const double re = std::sqrt (powerAt (f));
        spectrum.insert (spectrum.end(), { re, 0.0, re, 0.0 });
    }

    return spectrum;
}

// The editor's setup: 6 ... 2000 Hz for 2 Hz bins, first channel.
class DisplayData : public ::testing::Test
{
protected:
    void SetUp() override
    {
        data.setSmoothing (25.0, 0.0);
        data.buildFrequencyTable (6.0, 2000.0, 2.0);
        data.setChannel (1);
    }

    std::vector<double> curveFor (const std::vector<double>& spectrum)
    {
        data.pushSpectrum (spectrum);
        data.advance();
        std::vector<double> curve;
        data.getCurve (curve);
        return curve;
    }

    SpectrumDisplayData data;
};

TEST_F (DisplayData, FrequencyTableIsLinearBinsThenLogarithmic)
{
    // Reference values: tools/reference/spectrum_display_data.py.
    const auto& f = data.getFrequencies();
    ASSERT_EQ (f.size(), 480u);
    EXPECT_DOUBLE_EQ (f[0], 6.0);
    EXPECT_DOUBLE_EQ (f[1], 8.0);
    EXPECT_DOUBLE_EQ (f[172], 350.0);
    EXPECT_NEAR (f[173], 351.872976, 1.0e-5);
    EXPECT_NEAR (f[479], 2000.0, 1.0e-9);

    // The bands tile the range: each ends where the next begins.
    const auto& bands = data.getBands();
    // The first band's missing lower neighbour is mirrored: 6^2 / 8 = 4.5 Hz.
    EXPECT_DOUBLE_EQ (bands[0].first, std::sqrt (6.0 * 4.5));

    for (size_t i = 0; i + 1 < f.size(); ++i)
    {
        ASSERT_LT (f[i], f[i + 1]);
        ASSERT_DOUBLE_EQ (bands[i].second, bands[i + 1].first);
        ASSERT_LT (bands[i].first, f[i]);
        ASSERT_GT (bands[i].second, f[i]);
    }

    // Without a bin width: 1024 logarithmic points.
    SpectrumDisplayData logOnly;
    logOnly.buildFrequencyTable (6.0, 2000.0, 0.0);
    const auto& g = logOnly.getFrequencies();
    ASSERT_EQ (g.size(), 1024u);
    EXPECT_NEAR (g.front(), 6.0, 1.0e-12);
    EXPECT_NEAR (g.back(), 2000.0, 1.0e-9);
    EXPECT_NEAR (g[1] / g[0], g[1000] / g[999], 1.0e-12);
}

TEST (SpectrumDisplayData, TiltCurveValues)
{
    // |D/N| of the RIAA-shaped tilt normalised at 1 kHz (tools/reference/spectrum_display_data.py).
    const struct { double hz, decibels; } cases[] = {
        { 6.0, 24.587340 }, { 20.0, 14.705252 }, { 50.0, 9.074934 }, { 100.0, 6.911540 },
        { 500.0, 3.372997 }, { 1000.0, 0.0 },    { 2000.0, -3.432059 },
    };

    for (const auto& c : cases)
        EXPECT_NEAR (SpectrumDisplayData::tiltDecibels (c.hz), c.decibels, 0.01) << c.hz;
}

TEST_F (DisplayData, TiltLiftsTheCurveButNeverTheFloor)
{
    data.setWeighting (SpectrumDisplayData::weightingTilt, 0.0, 1000.0);

    const auto flat = curveFor (makeSpectrum (2.0, 4000.0, [] (double) { return 1.0; }));
    EXPECT_NEAR (flat.front(), 24.587, 0.01); // 6 Hz
    EXPECT_NEAR (flat[7], 14.705, 0.01);       // 20 Hz
    EXPECT_NEAR (flat.back(), -3.432, 0.01);   // 2000 Hz

    const auto silent = curveFor (makeSpectrum (2.0, 4000.0, [] (double) { return 0.0; }));

    for (double value : silent)
        ASSERT_EQ (value, -210.0);

    // Off again: flat at 0 dB.
    data.setWeighting (0, 0.0, 1000.0);
    for (double value : curveFor (makeSpectrum (2.0, 4000.0, [] (double) { return 1.0; })))
        ASSERT_NEAR (value, 0.0, 1.0e-9);
}

TEST_F (DisplayData, BandMeansIntegrateThePiecewiseLinearSpectrum)
{
    // Power rising linearly with frequency: the mean over a band is the
    // value at the band's arithmetic centre.
    data.pushSpectrum (makeSpectrum (2.0, 4000.0, [] (double f) { return f; }));
    const auto& bands = data.getBands();
    const auto& means = data.getBandPowers();

    for (size_t i = 0; i < bands.size(); ++i)
        ASSERT_NEAR (means[i], 0.5 * (bands[i].first + bands[i].second), 1.0e-9 * bands[i].second) << i;

    // Points only above the display range: nothing shows.
    for (double value : curveFor (makeSpectrum (2.0, 8000.0, [] (double f) { return f > 2500.0 ? 1.0 : 0.0; })))
        ASSERT_EQ (value, -210.0);

    std::vector<double> onlyHigh;
    for (double f = 2100.0; f < 3000.0; f += 2.0)
        onlyHigh.push_back (f);
    onlyHigh.resize (onlyHigh.size() * 5, 1.0);

    for (double value : curveFor (onlyHigh))
        ASSERT_EQ (value, -210.0);

    // Points that end inside the range leave the rest at the floor.
    const auto shortSpectrum = curveFor (makeSpectrum (2.0, 1000.0, [] (double) { return 1.0; }));
    EXPECT_NEAR (shortSpectrum[100], 0.0, 1.0e-9);
    EXPECT_EQ (shortSpectrum.back(), -210.0);

    // An empty spectrum changes nothing.
    const auto before = data.getBandPowers();
    data.pushSpectrum ({});
    EXPECT_EQ (data.getBandPowers(), before);
}

TEST (SpectrumDisplayData, TimeSmoothingCoefficientsPerFrameRate)
{
    // First-order bilinear low-pass at 1 / (2 pi 0.05 s); tools/reference/spectrum_display_data.py:
    // 25 fps: b0 = b1 = 0.2971571786890621, c2 = 0.40568564262187584
    // 100 fps: b0 = b1 = 0.09118559528373989, c2 = 0.8176288094325203
    const struct { double fps, b0, c2; } cases[] = {
        { 25.0, 0.2971571786890621, 0.40568564262187584 },
        { 100.0, 0.09118559528373989, 0.8176288094325203 },
    };

    for (const auto& c : cases)
    {
        SpectrumDisplayData data;
        data.buildFrequencyTable (6.0, 2000.0, 2.0);
        data.setSmoothing (c.fps, 0.05);
        data.pushSpectrum (makeSpectrum (2.0, 4000.0, [] (double) { return 1.0; }));

        // The step response of y = b0 x + b1 x1 + c2 y1 to x = 1.
        std::vector<double> curve;
        data.advance();
        data.getCurve (curve);
        const double first = std::pow (10.0, curve[200] / 10.0);
        data.advance();
        data.getCurve (curve);
        const double second = std::pow (10.0, curve[200] / 10.0);

        EXPECT_NEAR (first, c.b0, 1.0e-9) << c.fps;
        EXPECT_NEAR ((second - 2.0 * first) / first, c.c2, 1.0e-7) << c.fps;
    }

    // Time constant 0: the band powers pass unchanged.
    SpectrumDisplayData bypassed;
    bypassed.buildFrequencyTable (6.0, 2000.0, 2.0);
    bypassed.setSmoothing (25.0, 0.0);
    bypassed.pushSpectrum (makeSpectrum (2.0, 4000.0, [] (double f) { return f; }));
    bypassed.advance();
    std::vector<double> curve;
    bypassed.getCurve (curve);

    for (size_t i = 0; i < curve.size(); ++i)
        ASSERT_NEAR (curve[i], 10.0 * std::log10 (bypassed.getBandPowers()[i]), 1.0e-9);
}

TEST_F (DisplayData, FractionalOctaveSmoothingSpreadsAPeakByItsWidth)
{
    auto peaked = makeSpectrum (2.0, 4000.0, [] (double f) { return f == 1000.0 || f == 6.0 ? 1.0e6 : 1.0; });

    const auto raw = curveFor (peaked);
    data.setSmoothingMode (2); // a third of an octave
    std::vector<double> smooth;
    data.getCurve (smooth);

    const auto& f = data.getFrequencies();

    for (size_t i = 0; i < f.size(); ++i)
    {
        const double octaves = std::abs (std::log2 (f[i] / 1000.0));

        if (octaves < 1.0 / 12.0)
        {
            EXPECT_GT (smooth[i], 10.0) << f[i]; // within the window on both sides
        }
        else if (octaves > 0.5 && f[i] > 20.0)
        {
            EXPECT_NEAR (smooth[i], 0.0, 1.0e-6) << f[i]; // beyond its reach
        }
    }

    // The peak itself is spread out, so it drops.
    size_t peak = 10;
    for (size_t i = 10; i < f.size(); ++i)
        if (raw[i] > raw[peak])
            peak = i;
    EXPECT_LT (smooth[peak], raw[peak] - 10.0);

    // 6 and 8 Hz stand for bands wider than a third of an octave: unchanged.
    EXPECT_DOUBLE_EQ (smooth[0], raw[0]);
    EXPECT_DOUBLE_EQ (smooth[1], raw[1]);
}

TEST_F (DisplayData, DcLevelFollowsTheMeanOfTheLastDcValues)
{
    data.setSmoothing (25.0, 0.05);
    EXPECT_NEAR (data.getDcLevel(), -210.0, 1.0e-9);

    // DC as the last point: it is left out of the curve.
    auto spectrum = makeSpectrum (2.0, 4000.0, [] (double) { return 1.0e-6; });
    const size_t n = spectrum.size() / 5;
    std::rotate (spectrum.begin(), spectrum.begin() + 1, spectrum.begin() + (long) n);
    std::rotate (spectrum.begin() + (long) n, spectrum.begin() + (long) n + 4, spectrum.end());
    spectrum[n + 4 * (n - 1)] = 0.1; // -20 dB

    // A window of 4 values needs more than 2 before it counts.
    data.pushSpectrum (spectrum);
    data.pushSpectrum (spectrum);
    data.advance();
    EXPECT_NEAR (data.getDcLevel(), -210.0, 1.0e-9);

    for (int tick = 0; tick < 400; ++tick)
    {
        data.pushSpectrum (spectrum);
        data.advance();
    }

    EXPECT_NEAR (data.getDcLevel(), -20.0, 0.01);

    std::vector<double> curve;
    data.getCurve (curve);
    EXPECT_NEAR (curve.front(), -60.0, 1.0e-6);

    // A rebuild resets it to the floor.
    data.buildFrequencyTable (6.0, 2000.0, 2.0);
    EXPECT_NEAR (data.getDcLevel(), -210.0, 1.0e-9);
}
} // namespace
