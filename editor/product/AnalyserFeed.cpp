#include "editor/product/AnalyserFeed.h"

#include "core/processor/DataInterface.h"
#include "plots/display/FrequencyMagnitudeDisplay.h"

#include <cmath>

AnalyserFeed::AnalyserFeed()
{
    correlationWindow.resize ((unsigned) std::ceil (framesPerSecond * correlationSeconds), {});
}

void AnalyserFeed::takeReplies (DataInterface& data)
{
    data.pollReplies();

    if (data.isReady (DataId::bypassed))
        bypassed = (bool) data.getSlot (DataId::bypassed);
}

void AnalyserFeed::setTilt (bool on)
{
    spectrumData.setWeighting (on ? SpectrumDisplayData::weightingTilt : SpectrumDisplayData::weightingSlopeOnly,
                               0.0, 1000.0);
}

int AnalyserFeed::smoothingModeFor (int menuValue) noexcept
{
    switch (menuValue)
    {
        case 1: return 4; // one twelfth of an octave
        case 2: return 2; // one third
        default: return 0;
    }
}

bool AnalyserFeed::rebuildTables (double sampleRate, int smoothingMenuValue, bool force)
{
    if (sampleRate == lastSampleRate && ! force)
        return false;

    lastSampleRate = sampleRate;
    spectrumData.buildFrequencyTable (lowestFrequency, highestFrequency, lowEndStep);
    spectrumData.setChannel (1);
    spectrumData.setSmoothing (framesPerSecond, smoothingTime);
    spectrumData.setSmoothingMode (smoothingModeFor (smoothingMenuValue));
    return true;
}

void AnalyserFeed::fitCurve (std::vector<double>& curve, size_t count)
{
    if (curve.size() != count)
        curve.resize (count, emptyCurveDb);
}

bool AnalyserFeed::readInputCurve (DataInterface& data, const Switches& switches)
{
    if (data.isReady (DataId::spectrum))
    {
        data.readDoubleArray (spectrumScratch);
        spectrumData.pushSpectrum (spectrumScratch);
    }

    if (! switches.analyserIn && ! switches.analyserOut)
    {
        fitCurve (inputCurveDb, displayPointCount());
        return false;
    }

    spectrumData.advance();
    spectrumData.getCurve (inputCurveDb);
    return ! switches.freeze;
}

bool AnalyserFeed::readFilterCurve (DataInterface& data)
{
    const auto count = displayPointCount();

    if (! data.isReady (DataId::filterCurve))
    {
        fitCurve (filterCurveDb, count);
        return false;
    }

    filterCurve.fromVar (data.getSlot (DataId::filterCurve));
    filterCurveDb.resize (count);
    const auto& frequencies = spectrumData.getFrequencies();
    static const double decibelsPerLog = 20.0 / std::log (10.0);

    for (size_t i = 0; i < count; ++i)
        filterCurveDb[i] = decibelsPerLog * std::log (std::max (1.0e-10, filterCurve.getGain (frequencies[i])));

    return true;
}

double AnalyserFeed::mixOffsetDb (bool bypass, float mixNormalised) noexcept
{
    if (bypass || mixNormalised >= 1.0f)
        return noMarkerDb;

    return 20.0 * std::log10 (1.0 - (double) mixNormalised);
}

double AnalyserFeed::dcMarkerLevel (FrequencyMagnitudeDisplay& display) const
{
    // Once no new spectra come (the host stopped), the smoothed DC level
    // glides on towards the last measured one for many seconds, in steps
    // finer than a pixel for most of them: frames that change next to
    // nothing. Close enough, the marker is drawn where it is heading and
    // stays there.
    const double level = spectrumData.getDcLevel(), heading = spectrumData.getDcHeading();
    const auto& layer = display.getInputLayer();
    const float apart = std::abs (layer.valueToY ((float) level) - layer.valueToY ((float) heading));
    return apart < dcSettlePixels ? heading : level;
}

void AnalyserFeed::drawCurves (const Switches& switches, FrequencyMagnitudeDisplay& display)
{
    const double dc = dcMarkerLevel (display);
    const double dcLevels[] = { dc, mixOffsetDb (switches.bypass, switches.mixNormalised) + dc };

    // The filter curve and the spectrum share the display frequencies; a
    // curve that has not arrived yet is flat at the floor.
    const auto count = displayPointCount();
    fitCurve (filterCurveDb, count);
    fitCurve (inputCurveDb, count);
    display.setCurves (spectrumData.getFrequencies().data(), filterCurveDb.data(), inputCurveDb.data(), (int) count,
                       dcLevels);
}

float AnalyserFeed::meterTopForGain (double x) noexcept
{
    const double db = 20.0 * std::log10 (x + 1.0);
    return (float) (juce::jlimit (0.0, 6.0, std::isnan (db) ? 0.0 : db) / 6.0);
}

std::optional<float> AnalyserFeed::readMeter (DataInterface& data, const Switches& switches) const
{
    if (! switches.dynamic)
        return 0.0f;

    if (! data.isReady (DataId::dynamicGain))
        return std::nullopt;

    return meterTopForGain ((double) data.getSlot (DataId::dynamicGain));
}

void AnalyserFeed::readCorrelation (DataInterface& data, FrequencyMagnitudeDisplay& display)
{
    if (! data.isReady (DataId::correlation))
        return;

    const auto& pair = data.getSlot (DataId::correlation);

    if (! pair.isArray() || pair.size() < 2)
        return;

    correlationWindow.push ({ (double) pair[0], (double) pair[1] });
    const auto mean = correlationWindow.getMean();
    display.setCorrelation ((float) mean.first, (float) mean.second);
}

AnalyserFeed::FrameResult AnalyserFeed::feed (DataInterface& data, const Switches& switches,
                                              FrequencyMagnitudeDisplay& display)
{
    FrameResult result;
    bool draw = readInputCurve (data, switches);

    // A new filter curve refreshes every layer, whatever the spectrum did.
    if (readFilterCurve (data))
        draw = ! switches.freeze;

    if (draw)
        drawCurves (switches, display);

    result.curvesDrawn = draw;
    result.meterTop = readMeter (data, switches);
    readCorrelation (data, display);
    return result;
}

void AnalyserFeed::requestNext (DataInterface& data, const Switches& switches)
{
    data.requestData (DataId::bypassed);

    if (switches.analyserIn || switches.analyserOut)
        data.requestData (DataId::spectrum);

    data.requestData (DataId::filterCurve);

    if (switches.dynamic)
        data.requestData (DataId::dynamicGain);

    data.requestData (DataId::correlation);
}
