#pragma once

#include "plots/display/AnalyserOffNotice.h"
#include "plots/display/Logo.h"
#include "plots/gl/MagnitudePlot.h"
#include "plots/rulers/CorrelationParts.h"
#include "plots/rulers/Ruler.h"

#include <memory>

// The analyser view of the product editor: the filter curve, the input
// spectrum and the spectrum after the filter over a logarithmic frequency
// axis and a decibel axis, with the frequency and level rulers, the
// correlation scale and caption and the logo. It composes one MagnitudePlot
// (its only child; the rulers, correlation parts and logo are children of the
// plot, painted over each frame) and owns the three curve layers.
//
// Every operation runs on the message thread. The editor drives it from its
// frame tick; setters compare before they change anything, so calling them
// every frame costs nothing when nothing changed.
class FrequencyMagnitudeDisplay : public ScalableComponent, public juce::ChangeBroadcaster
{
public:
    FrequencyMagnitudeDisplay();
    ~FrequencyMagnitudeDisplay() override;

    void paint (juce::Graphics&) override {}
    void resized() override;

    // Level range (dB) first, then frequency range (Hz). The editor sets
    // (-160, 10, 6, 2000).
    void setRanges (float levelMin, float levelMax, float frequencyMin, float frequencyMax);
    // Applies line and fill styles, the dimmed state and the shown flags.
    void refreshLayerStyles();
    // The UI scale factor (1.0, 1.25 or 1.5), passed on to every part; the
    // display is the only writer of its parts' scale. Always applied, even
    // when unchanged, so the layer styles are refreshed.
    void setScale (float newScale, bool force = false) override;
    // Half the sample rate; a change lays the display out again.
    void setNyquistFrequency (float hz);
    // Dims the rulers and the correlation parts and dims every layer.
    void setDimmed (bool shouldBeDimmed);
    void setInputSpectrumShown (bool shown);
    void setOutputSpectrumShown (bool shown);
    // count points each: frequencies in Hz ascending, the filter response and
    // the input spectrum in dB; dcLevels is null or the DC levels (dB) of the
    // input and the output spectrum. The output layer gets filter + input.
    void setCurves (const double* frequencies, const double* filterDb, const double* inputDb, int count,
                    const double* dcLevels);
    // The stereo correlation of the input and the output, each -1 .. +1.
    void setCorrelation (float input, float output);

    [[nodiscard]] MagnitudePlot& getPlot() noexcept { return plot; }
    [[nodiscard]] HorizontalRuler& getFrequencyRuler() noexcept { return frequencyRuler; }
    [[nodiscard]] VerticalRuler& getLevelRuler() noexcept { return levelRuler; }
    [[nodiscard]] CorrelationRuler& getCorrelationRuler() noexcept { return correlationRuler; }
    [[nodiscard]] CorrelationTitle& getCorrelationTitle() noexcept { return correlationTitle; }
    [[nodiscard]] Logo& getLogo() noexcept { return logo; }
    // Shown while the plot's OpenGL context cannot draw the curves.
    [[nodiscard]] AnalyserOffNotice& getAnalyserOffNotice() noexcept { return analyserOffNotice; }
    [[nodiscard]] PlotLayer& getFilterLayer() noexcept { return *filterLayer; }
    [[nodiscard]] PlotLayer& getInputLayer() noexcept { return *inputLayer; }
    [[nodiscard]] PlotLayer& getOutputLayer() noexcept { return *outputLayer; }
    [[nodiscard]] const juce::Array<double>& getOutputValues() const noexcept { return outputValues; }

    [[nodiscard]] bool isInputShown() const noexcept { return inputShown; }
    [[nodiscard]] bool isOutputShown() const noexcept { return outputShown; }
    [[nodiscard]] bool isDimmed() const noexcept { return dimmed; }
    [[nodiscard]] float getNyquistFrequency() const noexcept { return nyquistFrequency; }
    [[nodiscard]] float getXMin() const noexcept { return xMin; }
    [[nodiscard]] float getXMax() const noexcept { return xMax; }
    [[nodiscard]] float getYMin() const noexcept { return yMin; }
    [[nodiscard]] float getYMax() const noexcept { return yMax; }

    // The accent colour with half its saturation, and that with alpha * 0.21.
    static constexpr juce::uint32 spectrumLineColour = 0xffcce5ff;
    static constexpr juce::uint32 spectrumFillColour = 0x36cce5ff;

private:
    // The plot takes the scale, the layer styles are refreshed and the
    // display is laid out again, after its parts have the new scale.
    void scaleChanged() override;

    [[nodiscard]] int T (double n) const { return scaledPixels (n, scale); }
    [[nodiscard]] float xOf (float hz, float width) const;
    [[nodiscard]] float yOf (float db, float height) const;
    void configureLayer (PlotLayer& layer, bool fill);
    void layOutParts (int width, int height, float zeroRow, float barBottom);

    std::unique_ptr<PlotLayer> filterLayer, inputLayer, outputLayer;
    MagnitudePlot plot;
    float nyquistFrequency = 0.0f;
    juce::Array<double> outputValues;
    bool inputShown = true, outputShown = false;
    float xMin = 2.0f, xMax = 1000.0f;
    float yMin = -180.0f, yMax = 10.0f;
    bool dimmed = false;
    HorizontalRuler frequencyRuler;
    VerticalRuler levelRuler;
    CorrelationRuler correlationRuler;
    CorrelationTitle correlationTitle;
    Logo logo;
    AnalyserOffNotice analyserOffNotice;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FrequencyMagnitudeDisplay)
};
