/*
 * Builds the analyser view and keeps its parts in step with the editor's settings. The constructor
 * gives the plot the three curve layers and the rulers, correlation parts, logo and hidden notice
 * as children. resized sets the plot's bounds and geometry first, then places the parts from the
 * rows it computed, then applies the layer styles and the insets. The setters store their state
 * and pass it to the rulers, the plot, the handle list and the layers. setCurves gives the output
 * layer the sum of the filter and input tables.
 */
#include "plots/display/FrequencyMagnitudeDisplay.h"

#include "plots/AxisMapping.h"
#include "widgets/style/Palette.h"

FrequencyMagnitudeDisplay::FrequencyMagnitudeDisplay()
{
    // The filter layer is configured without a fill and the two spectra with one; configureLayer
    // also adds each layer to the plot.
    filterLayer = std::make_unique<PlotLayer>();
    inputLayer = std::make_unique<PlotLayer>();
    outputLayer = std::make_unique<PlotLayer>();
    configureLayer (*filterLayer, false);
    configureLayer (*inputLayer, true);
    configureLayer (*outputLayer, true);

    // The plot takes no clicks itself but passes them on to its children.
    plot.setInterceptsMouseClicks (false, true);
    addAndMakeVisible (plot);

    for (auto* part : std::initializer_list<juce::Component*> { &frequencyRuler, &levelRuler, &correlationRuler,
                                                                &correlationTitle, &logo })
        plot.addAndMakeVisible (part);

    // The notice is scaled along with the others, but it is added to the plot hidden, below.
    for (auto* part : std::initializer_list<ScalableComponent*> { &frequencyRuler, &levelRuler, &correlationRuler,
                                                                  &correlationTitle, &logo, &analyserOffNotice })
        scalePart (*part);

    correlationRuler.setInterceptsMouseClicks (false, false);
    correlationTitle.setInterceptsMouseClicks (false, false);
    setInterceptsMouseClicks (false, true);

    // An empty display would look like silence: without OpenGL 3.3 it says so.
    plot.addChildComponent (analyserOffNotice);
    // Runs on each state change the plot reports; only the unsupported state shows the notice, and
    // any other state hides it again.
    plot.onGlStateChanged = [this] (OpenGLPlot::GlState state) {
        analyserOffNotice.setVisible (state == OpenGLPlot::GlState::unsupported);
    };
}

FrequencyMagnitudeDisplay::~FrequencyMagnitudeDisplay()
{
    // Frames stop before any part they draw or paint goes away.
    plot.shutdownOpenGL();
}

// Each layer starts with the display's current ranges and an offset of -10, the same offset
// setRanges gives the handles; refreshLayerStyles later replaces the spectra's shown flag with
// inputShown and outputShown.
void FrequencyMagnitudeDisplay::configureLayer (PlotLayer& layer, bool fill)
{
    layer.setRange (yMin, yMax, xMin, xMax);
    layer.setCentred (false);
    layer.setInverted (true);
    layer.setValueOffset (-10.0f);
    layer.setSlopeMode (CurveSpline::monotone);
    layer.setPeakWindow (true);
    layer.setFillStyle (fill, juce::Colour (spectrumFillColour));
    layer.setBufferedToImage (false);
    plot.addLayer (&layer);
    layer.setShown (true);
}

float FrequencyMagnitudeDisplay::xOf (float hz, float width) const
{
    return mapLogarithmic (hz, xMin, xMax, width);
}

float FrequencyMagnitudeDisplay::yOf (float db, float height) const
{
    // Subtracting from the height turns the mapped level into a row counted down from the top
    // edge.
    return height - mapLinear (db, yMin, yMax, height);
}

void FrequencyMagnitudeDisplay::resized()
{
    // The plot must have its bounds before its height is read and before buildGeometry runs, since
    // the 0 dB row and the correlation bar rows come from that height.
    const int w = getWidth(), h = getHeight();

    plot.setPlotArea ({ T (0), T (0), w - T (0), h - T (0) });
    plot.setBounds (0, 0, w, h);
    plot.buildGeometry();

    const auto plotHeight = (float) plot.getHeight();
    const float zeroRow = yOf (0.0f, plotHeight);
    const float barBottom = (plotHeight - (float) T (150)) - zeroRow;
    plot.setCorrelationBarRows (zeroRow, barBottom);
    // The dividers sit at 200 Hz and 20 kHz across the width and at -60 dB down the height, all
    // placed with the current ranges.
    plot.setDividePositions (xOf (200.0f, (float) w), xOf (20000.0f, (float) w), yOf (-60.0f, (float) h));

    // The parts are placed after the rows above are known, because the correlation ruler's bounds
    // come from them.
    layOutParts (w, h, zeroRow, barBottom);
    refreshLayerStyles();

    // The plot fits left and right into its width itself when they do not fit.
    plot.setInsets (T (30), T (30), T (30), T (50), T (46), T (60), T (10), T (150));
    filterLayer->setInsets (T (100), T (100), T (0), T (50), T (26), T (26), T (0), T (154));
    inputLayer->setInsets (T (60), T (100), T (0), T (50), T (36), T (36), T (0), T (154));
    outputLayer->setInsets (T (60), T (100), T (0), T (50), T (36), T (36), T (0), T (154));
}

void FrequencyMagnitudeDisplay::layOutParts (int w, int h, float zeroRow, float barBottom)
{
    logo.setBounds (T (2), h - T (148), T (150), T (148));
    frequencyRuler.setBounds (T (0), h - T (156), w, T (24));
    levelRuler.setBounds (T (4), 0, T (52), h);
    correlationRuler.setBounds (w - T (66), (int) (zeroRow - (float) T (10)), T (72),
                                (int) ((float) T (20) + barBottom - zeroRow));
    correlationTitle.setBounds (w - T (78), h - T (156), T (60), T (24));
    // Centred in the curves' area above the frequency ruler.
    analyserOffNotice.setBounds (0, (h - T (156)) / 2 - T (12), w, T (24));
}

void FrequencyMagnitudeDisplay::setRanges (float newYMin, float newYMax, float newXMin, float newXMax)
{
    if (newYMin == yMin && newYMax == yMax && newXMin == xMin && newXMax == xMax)
        return;

    yMin = newYMin;
    yMax = newYMax;
    xMin = newXMin;
    xMax = newXMax;

    levelRuler.setRange (yMin, yMax, xMin, xMax);
    frequencyRuler.setRange (yMin, yMax, xMin, xMax);
    plot.setRanges (yMin, yMax, xMin, xMax);

    // The handle list may be absent; only when it is present does it get the ranges and the plot
    // repaint. It takes the frequency range before the level range.
    if (auto* handles = plot.getHandleList())
    {
        handles->setRanges (xMin, xMax, yMin, yMax, -10.0f);
        plot.repaintPlot();
    }

    inputLayer->setRange (yMin, yMax, xMin, xMax);
    outputLayer->setRange (yMin, yMax, xMin, xMax);
    filterLayer->setRange (yMin, yMax, xMin, xMax);
}

void FrequencyMagnitudeDisplay::refreshLayerStyles()
{
    filterLayer->setLineStyle (scale * 1.25f, paletteBlue);
    inputLayer->setLineStyle (scale * 0.9f, juce::Colour (spectrumLineColour));
    outputLayer->setLineStyle (scale * 0.9f, juce::Colour (spectrumLineColour));
    outputLayer->setFillStyle (true, juce::Colour (spectrumFillColour));
    inputLayer->setFillStyle (true, juce::Colour (spectrumFillColour));

    for (auto* layer : { filterLayer.get(), inputLayer.get(), outputLayer.get() })
        layer->setDimmed (dimmed);

    inputLayer->setShown (inputShown);
    outputLayer->setShown (outputShown);
}

void FrequencyMagnitudeDisplay::setScale (float newScale, bool)
{
    // The caller's force flag is ignored; true is always passed on.
    ScalableComponent::setScale (newScale, true);
}

void FrequencyMagnitudeDisplay::scaleChanged()
{
    plot.setScale (scale);
    refreshLayerStyles();
    // resized comes last because every scaled pixel size it computes depends on the new scale.
    resized();
}

void FrequencyMagnitudeDisplay::setNyquistFrequency (float hz)
{
    // With the stored ranges this call returns at once. The ruler and the plot get the frequency
    // on every call, but only a changed value lays the display out again.
    setRanges (yMin, yMax, xMin, xMax);
    frequencyRuler.setNyquistFrequency (hz);
    plot.setMaximumFrequency (hz);

    if (hz != nyquistFrequency)
    {
        nyquistFrequency = hz;
        resized();
    }
}

void FrequencyMagnitudeDisplay::setDimmed (bool shouldBeDimmed)
{
    if (shouldBeDimmed == dimmed)
        return;

    dimmed = shouldBeDimmed;
    // Dimmed parts keep 30% alpha; the logo and the notice are not in the list, so their alpha
    // stays as it is.
    const float alpha = dimmed ? 0.3f : 1.0f;

    for (auto* part : std::initializer_list<juce::Component*> { &frequencyRuler, &levelRuler, &correlationRuler, &correlationTitle })
        part->setAlpha (alpha);

    refreshLayerStyles();
}

void FrequencyMagnitudeDisplay::setInputSpectrumShown (bool shown)
{
    // Unlike the other setters this does not compare first, so each call restyles all three
    // layers.
    inputShown = shown;
    refreshLayerStyles();
}

void FrequencyMagnitudeDisplay::setOutputSpectrumShown (bool shown)
{
    outputShown = shown;
    refreshLayerStyles();
}

void FrequencyMagnitudeDisplay::setCurves (const double* frequencies, const double* filterDb, const double* inputDb,
                                           int count, const double* dcLevels)
{
    // Missing tables make an empty curve rather than a read through null.
    if (frequencies == nullptr || filterDb == nullptr || inputDb == nullptr)
        count = 0;

    // A negative count becomes an empty curve.
    count = std::max (0, count);
    filterLayer->setCurve (frequencies, filterDb, count);
    inputLayer->setCurve (frequencies, inputDb, count);
    inputLayer->setVisible (inputShown);

    // clearQuick keeps the allocation, so repeated calls with the same count do not allocate
    // again.
    outputValues.clearQuick();
    outputValues.ensureStorageAllocated (count);

    // Adding decibels applies the filter's gain to the input: a filter at -6 dB over an input at
    // -40 dB gives -46 dB.
    for (int i = 0; i < count; ++i)
        outputValues.add (filterDb[i] + inputDb[i]);

    outputLayer->setCurve (frequencies, outputValues.getRawDataPointer(), count);

    // Without dcLevels both bars get -1000 dB, far below the -160 dB floor the editor sets.
    inputLayer->setDcLevel (dcLevels != nullptr ? (float) dcLevels[0] : -1000.0f);
    outputLayer->setDcLevel (dcLevels != nullptr ? (float) dcLevels[1] : -1000.0f);
}

void FrequencyMagnitudeDisplay::setCorrelation (float input, float output)
{
    plot.setCorrelation (input, output);
}
