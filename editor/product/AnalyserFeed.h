#pragma once

#include "dsp/engine/FilterCurveParams.h"
#include "dsp/filters/SlidingPairWindow.h"
#include "editor/analyser/SpectrumDisplayData.h"

#include <optional>
#include <vector>

class DataInterface;
class FrequencyMagnitudeDisplay;

/**
    The product editor's per-frame reading of what the processor published
    through its data interface: the bypassed state, the side spectrum, the
    filter curve, the dynamic gain and the correlation pair. It turns them into
    the display's curves, DC markers and correlation values and raises the
    requests for the next frame. Nothing here asks the processor for anything
    but through the request bits; the audio thread answers between chunks.

    Message thread only. Curves are updated in place; a vector is resized only
    when the number of display frequencies changes.
*/
class AnalyserFeed
{
public:
    // The frame rate the editor runs at, and the display's frequency span.
    static constexpr int framesPerSecond = 100;
    static constexpr double lowestFrequency = 6.0, highestFrequency = 2000.0;
    static constexpr double lowEndStep = 2.0;          // Hz between the lowest display points
    static constexpr double smoothingTime = 0.05;      // s
    static constexpr double correlationSeconds = 2.0;  // length of the correlation mean
    static constexpr double emptyCurveDb = -200.0;     // level of a curve with nothing in it
    static constexpr double noMarkerDb = -1000.0;      // DC marker level that draws no marker
    // Within this many pixels of the level it is heading for, the DC marker
    // is drawn there (see dcMarkerLevel).
    static constexpr float dcSettlePixels = 0.25f;

    // The switches of the processor that decide what is read and drawn.
    struct Switches
    {
        bool analyserIn = true;
        bool analyserOut = false;
        bool dynamic = false;
        bool bypass = false;       // the bypass parameter
        float mixNormalised = 0.0f;
        bool freeze = false;       // a mouse press holds the curves
    };

    // What one frame produced for the controls beside the display.
    struct FrameResult
    {
        bool curvesDrawn = false;
        // The mix knob's meter top (0 .. 1) when it changes this frame.
        std::optional<float> meterTop;
    };

    AnalyserFeed();

    // Takes the answers of the last requests (applying a remote link's
    // replies first) and the processor's bypassed state when it came.
    void takeReplies (DataInterface& data);
    [[nodiscard]] bool isProcessorBypassed() const noexcept { return bypassed; }

    // The low-end tilt of the analyser ("Stylus: Vertical") or flat.
    void setTilt (bool on);
    // The analyser smoothing menu value: 0 "Raw", 1 "1/12 oct", 2 "1/3 oct".
    [[nodiscard]] static int smoothingModeFor (int menuValue) noexcept;

    // Rebuilds the display tables when the sample rate differs from the last
    // build, or when forced (the smoothing changed); true when rebuilt.
    bool rebuildTables (double sampleRate, int smoothingMenuValue, bool force);

    // Spectrum, input curve, filter curve, layers, meter and correlation of
    // one frame, from the answers that are ready.
    FrameResult feed (DataInterface& data, const Switches& switches, FrequencyMagnitudeDisplay& display);

    // Raises the requests for the next frame: bypassed, the spectrum (only
    // while a spectrum is shown), the filter curve, the dynamic gain (only
    // while Dynamic is on) and the correlation.
    static void requestNext (DataInterface& data, const Switches& switches);

    // (0, 0) for x = 0, (0, 0.5) for 3 dB, full from 6 dB on: the dB of x + 1
    // clamped to 0 .. 6 dB, over 6.
    [[nodiscard]] static float meterTopForGain (double x) noexcept;
    // The output layer's DC offset: none while bypassed or with the mix at its
    // top, else the dB of what the mix leaves of the low side.
    [[nodiscard]] static double mixOffsetDb (bool bypass, float mixNormalised) noexcept;

    [[nodiscard]] const SpectrumDisplayData& getSpectrumData() const noexcept { return spectrumData; }
    [[nodiscard]] const std::vector<double>& getFilterCurveDb() const noexcept { return filterCurveDb; }
    [[nodiscard]] const std::vector<double>& getInputCurveDb() const noexcept { return inputCurveDb; }
    [[nodiscard]] const FilterCurveParams& getFilterCurve() const noexcept { return filterCurve; }
    [[nodiscard]] SlidingPairWindow::Pair getCorrelationMean() const noexcept { return correlationWindow.getMean(); }
    [[nodiscard]] double getLastSampleRate() const noexcept { return lastSampleRate; }

private:
    [[nodiscard]] size_t displayPointCount() const noexcept { return spectrumData.getFrequencies().size(); }
    static void fitCurve (std::vector<double>& curve, size_t count);
    bool readInputCurve (DataInterface& data, const Switches& switches);
    bool readFilterCurve (DataInterface& data);
    void drawCurves (const Switches& switches, FrequencyMagnitudeDisplay& display);
    [[nodiscard]] double dcMarkerLevel (FrequencyMagnitudeDisplay& display) const;
    [[nodiscard]] std::optional<float> readMeter (DataInterface& data, const Switches& switches) const;
    void readCorrelation (DataInterface& data, FrequencyMagnitudeDisplay& display);

    bool bypassed = false;
    double lastSampleRate = 0.0;
    std::vector<double> filterCurveDb;
    SpectrumDisplayData spectrumData;
    std::vector<double> inputCurveDb;
    SlidingPairWindow correlationWindow;
    FilterCurveParams filterCurve;
    std::vector<double> spectrumScratch;
};
