#pragma once

#include "dsp/filters/SlidingWindow.h"

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

// The editor's side of the analyser: turns the analyser's spectra, which
// arrive irregularly on a fine linear frequency grid, into a steady curve in
// dB on a frequency table made for display.
//
// Each display frequency stands for a band (geometric midpoints to its
// neighbours); the band's mean power is taken over the piecewise-linear curve
// through the spectrum's points, smoothed over time once per display tick,
// optionally smoothed across frequency by a fraction of an octave, converted
// to dB and optionally tilted. Message thread only.
class SpectrumDisplayData
{
public:
    struct SmoothingState
    {
        double b0 = 1.0, b1 = 0.0, c2 = 0.0;
        double lastInput = 0.0;
        double output = 0.0;
    };

    enum WeightingMode
    {
        weightingSlopeOnly = 0,
        weightingTilt = 4
    };

    SpectrumDisplayData();

    // Builds the display table from minimum to maximum Hz for an analyser of
    // the given bin spacing (0: purely logarithmic), resets the time
    // smoothing to zero power and the DC level to the floor.
    void buildFrequencyTable (double minimum, double maximum, double binWidth);

    // Time smoothing per display tick: a first-order low-pass on power at
    // 1 / (2 pi timeConstant) Hz; timeConstant <= 0 bypasses it. The DC level
    // is always smoothed at 1/pi Hz.
    void setSmoothing (double tickRate, double timeConstant);

    // 0 none, 1 one octave, 2 one third, 3 one sixth, 4 one twelfth.
    void setSmoothingMode (int mode);

    // weightingTilt is the low-end tilt; otherwise a slope in dB per octave
    // around the reference frequency (nothing at a slope of 0).
    void setWeighting (int mode, double slope, double reference);

    // Which complex value of each spectrum point is read: 1 the first, 2 the
    // second.
    void setChannel (int channelToUse) noexcept { channel = channelToUse; }

    // One spectrum: n frequencies, then n points of (re, im, re, im). An
    // empty vector is ignored.
    void pushSpectrum (const std::vector<double>& spectrum);

    // One display tick of time smoothing.
    void advance();

    // One dB value per display frequency.
    void getCurve (std::vector<double>& out) const;

    // The smoothed DC level in dB.
    double getDcLevel() const noexcept { return dcLevel; }
    // The level in dB the smoothed one is heading for: the latest measured.
    double getDcHeading() const noexcept { return dcInput; }

    const std::vector<double>& getFrequencies() const noexcept { return frequencies; }
    const std::vector<std::pair<double, double>>& getBands() const noexcept { return bands; }
    const std::vector<double>& getBandPowers() const noexcept { return bandPowers; }
    const std::vector<double>& getWeightingCurve() const noexcept { return weightingCurve; }

    // The tilt in dB at a frequency: the inverse of a RIAA-like playback
    // curve's shape, 0 dB at 1000 Hz, rising towards the low end.
    static double tiltDecibels (double frequency);

private:
    void computeWeightingCurve();
    void computeBandMeans (std::size_t firstPoint, std::size_t numPoints, const double* pointFrequencies);
    void resetDcLevel();
    static void smoothFractionalOctave (std::vector<double>& values, const std::vector<double>& widths,
                                        double width, std::vector<std::pair<double, double>>& scratch);

    std::vector<double> frequencies;
    std::vector<std::pair<double, double>> bands;
    double binWidth = 0.0;
    std::vector<double> binPowers;
    std::vector<double> bandPowers;
    std::vector<SmoothingState> smoothingStates;
    double b0 = 1.0, b1 = 0.0, c2 = 0.0;
    int32_t channel = 1;
    bool smoothingBypassed = false;
    bool weightingEnabled = false;
    int32_t weightingMode = 0;
    double weightingSlope = 0.0;
    double weightingReference = 1000.0;
    std::vector<double> weightingCurve;
    int32_t smoothingMode = 0;
    std::vector<double> logWidths;
    SlidingWindow dcWindow;
    uint32_t dcCount = 0;
    double dcInput = -210.0;
    double dcLevel = -210.0;
    double b0d = 1.0, b1d = 0.0, c2d = 0.0;
    mutable std::vector<std::pair<double, double>> smoothingWindow;
};
