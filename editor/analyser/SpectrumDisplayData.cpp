/*
 * Turns analyser frames into a log-frequency display curve in decibels. buildFrequencyTable lays
 * out the display points and the band around each, then resets every per-point state. pushSpectrum
 * turns one frame into bin powers, averages them over each band by trapezoids and notes the DC
 * value. advance, once per display tick, steps each band's one-pole smoother and the DC marker.
 * getCurve reads the smoothed powers, optionally smooths them across frequency, converts them to
 * dB and adds the weighting.
 */
#include "editor/analyser/SpectrumDisplayData.h"

#include "dsp/analyser/LevelConstants.h"

#include <algorithm>
#include <cmath>
#include <complex>

namespace
{
// First-order low-pass by the bilinear transform at the normalised frequency
// t; from t = 0.5 on it passes everything.
void designSmoother (double t, double& b0, double& b1, double& c2)
{
    // Example t = 0.25: k = 1, so b0 = b1 = 0.5 and c2 = 0. c2 enters the output sum with a plus
    // sign. A NaN t takes the pass-through branch.
    if (t < 0.5)
    {
        const double k = 1.0 / std::tan (M_PI * t);
        b0 = b1 = 1.0 / (1.0 + k);
        c2 = -(1.0 - k) / (1.0 + k);
    }
    else
    {
        b0 = 1.0;
        b1 = 0.0;
        c2 = 0.0;
    }
}

// Time constants of the tilt curve, in seconds.
constexpr double tiltT1 = 3180.0e-6;
constexpr double tiltT2 = 318.0e-6;
constexpr double tiltT3 = 75.0e-6;

// |D(s) / N(s)|^2 of the tilt at s = j 2 pi f.
double tiltSquaredMagnitude (double frequency)
{
    // This is D over N, so the tilt is the inverse of the N/D response. N is 0 at s = 0, which is
    // why tiltDecibels rejects frequencies at or below 0.
    const std::complex<double> s (0.0, 2.0 * M_PI * frequency);
    const auto numerator = s * (1.0 + s * tiltT2);
    const auto denominator = 1.0 + s * (tiltT1 + tiltT3) + s * s * (tiltT1 * tiltT3);
    return std::norm (denominator) / std::norm (numerator);
}
} // namespace

SpectrumDisplayData::SpectrumDisplayData() = default;

double SpectrumDisplayData::tiltDecibels (double frequency)
{
    if (! (frequency > 0.0))
        return LevelConstants::floorDecibels;

    // Computed once, this reference makes the tilt 0 dB at 1 kHz.
    static const double reference = tiltSquaredMagnitude (1000.0);
    const double squared = tiltSquaredMagnitude (frequency) / reference;

    // The negated test also sends NaN to the floor.
    if (! (squared >= LevelConstants::doubleFloorGain))
        return LevelConstants::floorDecibels;

    return 10.0 * std::log10 (squared);
}

void SpectrumDisplayData::buildFrequencyTable (double minimum, double maximum, double newBinWidth)
{
    frequencies.clear();
    bands.clear();
    logWidths.clear();
    binWidth = newBinWidth;

    // Otherwise the tables stay empty, and every later per-point loop does nothing.
    if (minimum > 0.0 && maximum > minimum)
    {
        const double e = std::log (minimum);
        const double range = std::log (maximum) - e;
        const double logStep = range / 1024.0;

        // At the bottom, where the analyser's bins lie farther apart than
        // the logarithmic steps, the bins themselves are the best points.
        if (newBinWidth > 0.0)
        {
            // Example min 20, max 20000, bin width 10: logStep = ln(1000)/1024 ≈ 0.00675, and
            // ln((k + 1)/k) stays above it up to k = 147. So bins 20, 30, … 1470 Hz are kept, and
            // the logarithmic points take over from there.
            for (int64_t k = 1;; ++k)
            {
                const double f = static_cast<double> (k) * newBinWidth;

                if (f < minimum)
                    continue;

                if (static_cast<double> (k + 1) * newBinWidth > maximum
                    || ! (std::log (static_cast<double> (k + 1) / static_cast<double> (k)) > logStep))
                    break;

                frequencies.push_back (f);
            }
        }

        // The index is found with the step range/1024, while the points use range/1023. So every
        // logarithmic point lies above the last bin.
        const int first = frequencies.empty() ? 0 : static_cast<int> (std::ceil ((std::log (frequencies.back()) - e) / logStep));

        for (int j = first; j <= 1023; ++j)
            frequencies.push_back (std::exp (e + j * range / 1023.0));
    }

    const size_t n = frequencies.size();
    bands.resize (n);
    logWidths.resize (n);

    for (size_t i = 0; i < n; ++i)
    {
        const double f = frequencies[i];
        // Band edges are geometric means of neighbours. At each end the missing neighbour mirrors
        // the inner spacing (f²/f[1]). Example f0 = 20, f1 = 30: below ≈ 13.3 and the band ≈
        // [16.3, 24.5]. A lone point gets a zero-width band with log width 0.
        const double below = i > 0 ? frequencies[i - 1] : (n > 1 ? f * f / frequencies[1] : f);
        const double above = i + 1 < n ? frequencies[i + 1] : (n > 1 ? f * f / frequencies[n - 2] : f);
        bands[i] = { std::sqrt (below * f), std::sqrt (f * above) };
        logWidths[i] = std::log (bands[i].second / bands[i].first);
    }

    bandPowers.assign (n, 0.0);
    // Every state restarts from 0 with the coefficients last stored by setSmoothing.
    smoothingStates.assign (n, SmoothingState { b0, b1, c2, 0.0, 0.0 });
    weightingCurve.assign (n, 0.0);
    computeWeightingCurve();
    resetDcLevel();
}

void SpectrumDisplayData::resetDcLevel()
{
    // The window holds round(2 × binWidth) values, e.g. 20 for a bin width of 10.
    dcWindow.resize (static_cast<unsigned> (std::max (0.0, std::floor (2.0 * binWidth + 0.5))), 0.0);
    dcWindow.reset();
    dcCount = 0;
    dcInput = LevelConstants::floorDecibels;
    // This is the smoother's steady state for a constant floor input, (b0 + b1)·x / (1 − c2), so
    // the marker starts settled.
    dcLevel = (b0d + b1d) * LevelConstants::floorDecibels / (1.0 - c2d);
}

void SpectrumDisplayData::setSmoothing (double tickRate, double timeConstant)
{
    if (timeConstant <= 0.0)
    {
        b0 = 1.0;
        b1 = 0.0;
        c2 = 0.0;
        smoothingBypassed = true;
    }
    else
    {
        // The corner is 1/(2πτ) Hz over the tick rate. Example τ = 0.1 s at 60 ticks/s: about 1.59
        // Hz, so t ≈ 0.0265.
        designSmoother (1.0 / (2.0 * M_PI * timeConstant) / tickRate, b0, b1, c2);
        smoothingBypassed = false;
    }

    for (auto& state : smoothingStates)
    {
        state.b0 = b0;
        state.b1 = b1;
        state.c2 = c2;
    }

    // The DC marker moves more calmly than the curve: 1/pi Hz.
    designSmoother ((1.0 / M_PI) / tickRate, b0d, b1d, c2d);
}

void SpectrumDisplayData::setSmoothingMode (int mode)
{
    smoothingMode = mode;
}

void SpectrumDisplayData::setWeighting (int mode, double slope, double reference)
{
    // Repeating the same settings does not recompute. Turning weighting off leaves the old curve
    // in place, and getCurve then ignores it.
    if (mode == weightingMode && slope == weightingSlope && reference == weightingReference)
        return;

    weightingMode = mode;
    weightingSlope = slope;
    weightingReference = reference;
    weightingEnabled = (mode != 0 || slope != 0.0);

    if (weightingEnabled)
        computeWeightingCurve();
}

void SpectrumDisplayData::computeWeightingCurve()
{
    weightingCurve.resize (frequencies.size());

    for (size_t i = 0; i < frequencies.size(); ++i)
    {
        const double f = frequencies[i];

        // Outside tilt mode the slope is in dB per octave from the reference: slope 3 with
        // reference 1000 gives +6 dB at 4000 Hz.
        if (weightingMode == weightingTilt)
            weightingCurve[i] = tiltDecibels (f);
        else
            weightingCurve[i] = (std::log (f) - std::log (weightingReference)) * weightingSlope / std::log (2.0);
    }
}

void SpectrumDisplayData::pushSpectrum (const std::vector<double>& spectrum)
{
    // The frame is n frequencies followed by four values per point. Elements past a multiple of
    // five are ignored.
    const size_t n = spectrum.size() / 5;

    if (n == 0)
        return;

    const double* pointFrequencies = spectrum.data();
    const double* values = spectrum.data() + n;
    // Channel 2 reads the second pair of each point's values, and every other channel reads the
    // first.
    const size_t valueOffset = channel == 2 ? 2 : 0;

    // A DC point at the end stands apart from the curve; at the start it is
    // the curve's first point as well.
    size_t first = 0;
    size_t count = n;
    const double* dcPoint = nullptr;

    if (pointFrequencies[n - 1] == 0.0)
    {
        dcPoint = values + 4 * (n - 1);
        count = n - 1;
    }
    else if (pointFrequencies[0] == 0.0)
    {
        dcPoint = values;
    }

    if (dcPoint != nullptr)
    {
        // The first value of the pair is kept with its sign. advance later takes the magnitude of
        // the window's mean.
        const double dc = dcPoint[valueOffset];
        dcWindow.push (dc);
        ++dcCount;
    }

    binPowers.resize (count);

    for (size_t k = 0; k < count; ++k)
    {
        const double re = values[4 * (first + k) + valueOffset];
        const double im = values[4 * (first + k) + valueOffset + 1];
        binPowers[k] = re * re + im * im;
    }

    computeBandMeans (first, count, pointFrequencies);
}

void SpectrumDisplayData::computeBandMeans (size_t firstPoint, size_t numPoints, const double* pointFrequencies)
{
    const double* f = pointFrequencies + firstPoint;
    const double* y = binPowers.data();
    const auto count = static_cast<int64_t> (numPoints);

    auto valueAt = [&] (int64_t left, int64_t right, double x)
    {
        if (left < 0 || right >= count)
            return 0.0;

        const double span = f[right] - f[left];
        return span > 0.0 ? y[left] + (y[right] - y[left]) * (x - f[left]) / span : y[left];
    };

    // Bands ascend, so m only moves forward, and one pass over all bands is linear in points plus
    // bands.
    int64_t m = -1; // the last point below the band, moving forward only

    for (size_t i = 0; i < bands.size(); ++i)
    {
        const double low = bands[i].first;
        const double high = bands[i].second;

        while (m + 1 < count && f[m + 1] < low)
            ++m;

        int64_t last = m;

        while (last + 1 < count && f[last + 1] <= high)
            ++last;

        double mean = 0.0;

        if (m < 0 && last < 0)
        {
            mean = 0.0; // the band lies entirely below the first point
        }
        else if (last == m)
        {
            // With no point inside the band, the mean of a straight line is the mean of its end
            // values. Example: points at 10 and 20 Hz with powers 1 and 3, band [12, 18]: (1.4 +
            // 2.6)/2 = 2.
            mean = 0.5 * (valueAt (m, m + 1, low) + valueAt (m, m + 1, high));
        }
        else if (high > low)
        {
            const int64_t firstInside = m + 1;
            double area = 0.0;

            for (int64_t k = firstInside; k < last; ++k)
                area += 0.5 * (y[k] + y[k + 1]) * (f[k + 1] - f[k]);

            // An edge piece is added only where a point lies beyond that edge. Otherwise the area
            // stops at the outermost point but is still divided by the full band width.
            if (m >= 0)
                area += 0.5 * (valueAt (m, firstInside, low) + y[firstInside]) * (f[firstInside] - low);

            if (last + 1 < count)
                area += 0.5 * (y[last] + valueAt (last, last + 1, high)) * (high - f[last]);

            mean = area / (high - low);
        }
        else
        {
            // A zero-width band takes the value at its single point.
            mean = y[last];
        }

        bandPowers[i] = mean;
    }
}

void SpectrumDisplayData::advance()
{
    for (size_t i = 0; i < smoothingStates.size(); ++i)
    {
        auto& state = smoothingStates[i];
        const double x = bandPowers[i];

        if (smoothingBypassed)
        {
            // Bypass makes the curve follow each frame directly.
            state.lastInput = state.output = x;
        }
        else
        {
            state.output = state.b0 * x + state.b1 * state.lastInput + state.c2 * state.output;
            state.lastInput = x;
        }
    }

    // The DC marker updates only once more than half the window has been filled since
    // resetDcLevel, e.g. after 11 pushes for a window of 20.
    if (dcCount > dcWindow.size() / 2)
    {
        const double magnitude = std::abs (dcWindow.getMean());
        const double level = magnitude < LevelConstants::floorGain ? LevelConstants::floorDecibels
                                                                   : 20.0 * std::log10 (magnitude);
        // Smoothed in dB, in the same form as the band smoothers.
        dcLevel = b0d * level + b1d * dcInput + c2d * dcLevel;
        dcInput = level;
    }
}

void SpectrumDisplayData::smoothFractionalOctave (std::vector<double>& values, const std::vector<double>& widths,
                                                  double width, std::vector<std::pair<double, double>>& window)
{
    // A width-weighted moving mean on a logarithmic frequency axis, run up
    // and then down so that it does not shift the curve.
    auto pass = [&] (auto first, auto last, auto widthOf)
    {
        window.clear();
        size_t oldest = 0;
        double weightedSum = 0.0;
        double widthSum = 0.0;

        for (auto it = first; it != last; ++it)
        {
            const double v = *it;
            const double d = widthOf (it);

            // Points wider than the smoothing width are neither changed nor added to the window.
            if (d >= width)
                continue;

            // The window vector only grows during a pass. oldest marks its first live entry, so
            // nothing is erased.
            window.emplace_back (v * d, d);
            weightedSum += v * d;
            widthSum += d;

            while (widthSum > width && oldest < window.size())
            {
                weightedSum -= window[oldest].first;
                widthSum -= window[oldest].second;
                ++oldest;

                // Subtraction can leave a tiny leftover from rounding, and that leftover is
                // zeroed.
                if (weightedSum <= 1.0e-19)
                    weightedSum = 0.0;
            }

            *it = widthSum > 0.0 ? weightedSum / widthSum : v;
        }
    };

    pass (values.begin(), values.end(),
          [&] (auto it) { return widths[static_cast<size_t> (it - values.begin())]; });
    // The downward pass runs on the values the upward pass left behind, with widths indexed back
    // to their forward positions.
    pass (values.rbegin(), values.rend(),
          [&] (auto it) { return widths[values.size() - 1 - static_cast<size_t> (it - values.rbegin())]; });
}

void SpectrumDisplayData::getCurve (std::vector<double>& out) const
{
    const size_t n = smoothingStates.size();
    out.resize (n);

    for (size_t i = 0; i < n; ++i)
        out[i] = smoothingStates[i].output;

    // Modes 1 to 4 pick octave, third-, sixth- and twelfth-octave widths. Any other mode skips
    // smoothing.
    if (smoothingMode >= 1 && smoothingMode <= 4)
    {
        static const double widths[] = { LevelConstants::logBandwidthOctave,
                                         LevelConstants::logBandwidthThirdOctave,
                                         LevelConstants::logBandwidthSixthOctave,
                                         LevelConstants::logBandwidthTwelfthOctave };
        smoothFractionalOctave (out, logWidths, widths[smoothingMode - 1], smoothingWindow);
    }

    for (auto& value : out)
        value = value < LevelConstants::doubleFloorGain ? LevelConstants::floorDecibels : 10.0 * std::log10 (value);

    // Weighting is added only above the floor, so silent points stay at the floor.
    if (weightingEnabled && ! weightingCurve.empty())
        for (size_t i = 0; i < n && i < weightingCurve.size(); ++i)
            if (out[i] > LevelConstants::floorDecibels)
                out[i] += weightingCurve[i];
}
