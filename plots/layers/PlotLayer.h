#pragma once

#include "plots/layers/CurveSpline.h"
#include "plots/layers/PlotInsets.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

// The common part of a curve layer: its level and frequency ranges, the value
// mapping flags, the DC level and its presentation (shown, dimmed). All
// operations run on the message thread.
class PlotLayerBase : public juce::Component
{
public:
    PlotLayerBase();
    ~PlotLayerBase() override = default;

    // Level range first, then frequency range (Hz); recomputes the layer.
    virtual void setRange (float newYMin, float newYMax, float newXMin, float newXMax);
    virtual void recompute() {}
    // Recomputes, then repaints the whole component when asked.
    virtual void update (bool repaintAll);

    virtual void setCentred (bool shouldBeCentred) { centred = shouldBeCentred; }
    virtual void setValueOffset (float offset) { valueOffset = offset; }
    virtual void setUserValue (float value) { userValue = value; }
    virtual float getUserValue() { return userValue; }
    virtual void setInverted (bool shouldBeInverted) { inverted = shouldBeInverted; }
    // Dimmed layers have alpha 0.3 (software drawing) and effective alpha 0.4.
    virtual void setDimmed (bool shouldBeDimmed);
    // The alpha the OpenGL plot draws the layer with: 0 when hidden, 0.4 when
    // shown and dimmed, else 1.
    virtual float getEffectiveAlpha() const;

    void setShown (bool shouldBeShown);
    [[nodiscard]] bool isShown() const noexcept { return shown; }
    [[nodiscard]] bool isDimmed() const noexcept { return dimmed; }
    [[nodiscard]] float getAlpha() const noexcept { return alpha; }

    // The DC level in value units (-1000 at construction, far off any range).
    void setDcLevel (float level);
    [[nodiscard]] float getDcLevel() const noexcept { return dcLevel; }

    [[nodiscard]] float getYMin() const noexcept { return yMin; }
    [[nodiscard]] float getYMax() const noexcept { return yMax; }
    [[nodiscard]] float getXMin() const noexcept { return xMin; }
    [[nodiscard]] float getXMax() const noexcept { return xMax; }

protected:
    // Called after a change of what the OpenGL plot draws the layer with
    // (shown, dimmed, DC level, line style).
    virtual void presentationChanged() {}

    float dcLevel = -1000.0f;
    float yMin = -12.0f, yMax = 12.0f;
    float xMin = 9.0f, xMax = 44000.0f;
    float logXMin = 0.0f, logXMax = 0.0f;
    bool inverted = true;
    float valueOffset = 0.0f;
    float userValue = 0.0f;
    bool centred = true;
    bool dimmed = false;
    float alpha = 1.0f;
    bool shown = false;
};

// The rectangle a plot may draw a layer's curve in, in pixels; an empty
// extent (all 0) draws nothing.
struct LayerExtent
{
    int minY = 9999999, maxY = -9999999, firstX = 9999999, lastX = 0;

    bool operator== (const LayerExtent&) const = default;
};

// A curve of the plot: a (frequency, value) table interpolated with a cubic
// Hermite spline on a logarithmic frequency axis and resampled to one pixel
// row per screen sample, keeping narrow peaks. All operations run on the
// message thread.
class PlotLayer : public PlotLayerBase
{
public:
    // Listeners are called from the last added to the first; for a layer bound
    // to an OpenGL plot at once on the calling thread, otherwise later on the
    // message thread.
    class Listener
    {
    public:
        virtual ~Listener() = default;
        // The screen samples changed.
        virtual void layerChanged (PlotLayer&) {}
        // The fitted edge-fade widths changed.
        virtual void layerEdgesChanged (PlotLayer&) {}
        // The insets changed.
        virtual void layerInsetsChanged (PlotLayer&) {}
        // Shown, dimmed, DC level or line style changed.
        virtual void layerPresentationChanged (PlotLayer&) {}
    };

    PlotLayer();
    ~PlotLayer() override;

    void addListener (Listener* listener);
    void removeListener (Listener* listener);

    // A new curve of count points, frequencies in Hz ascending. A curve with a
    // value of magnitude 200000 or more, a frequency of 10^7 or more, a
    // frequency at or below 0 or a NaN is ignored, changing nothing.
    void setCurve (const double* x, const double* y, int count);

    void setLineStyle (float thickness, juce::Colour colour);
    void setFillStyle (bool on, juce::Colour colour);
    void setInsets (int fadeLeft, int fadeRight, int fadeTop, int fadeBottom,
                    int left, int right, int top, int bottom);
    void setEdgeFade (bool on, juce::Colour colour, int fadeLeft, int fadeRight, int fadeStartLeft, int fadeStartRight);
    void refreshEdgeFade();

    // The pixel row of a value (0 at the top of the layer).
    [[nodiscard]] float valueToY (float value) const;

    [[nodiscard]] int getNumScreenSamples() const noexcept { return (int) screenSamples.size(); }
    [[nodiscard]] float getScreenSample (int index) const;
    void copyScreenSamples (std::vector<float>& target) const { target = screenSamples; }
    [[nodiscard]] const std::vector<float>& getScreenSamples() const noexcept { return screenSamples; }

    // Whether the screen samples changed since the flag was last cleared.
    bool takeChanged (bool clear);

    // Set by the OpenGL plot that draws the layer: limits it to 1024 screen
    // samples and makes its notifications synchronous.
    void setGlBound (bool bound) { glBound = bound; }
    [[nodiscard]] bool isGlBound() const noexcept { return glBound; }

    void setSlopeMode (int mode) { slopeMode = mode; }
    void setPeakWindow (bool on) { peakWindow = on; }

    // Written by the OpenGL plot when it encodes the layer.
    void setExtent (const LayerExtent& e) { extent = e; }
    [[nodiscard]] const LayerExtent& getExtent() const noexcept { return extent; }

    [[nodiscard]] bool hasData() const noexcept { return ! noData; }
    [[nodiscard]] juce::Colour getLineColour() const noexcept { return lineColour; }
    [[nodiscard]] float getLineThickness() const noexcept { return lineThickness; }
    [[nodiscard]] bool isLineOn() const noexcept { return lineOn; }
    [[nodiscard]] juce::Colour getFillColour() const noexcept { return fillColour; }
    [[nodiscard]] bool isFillOn() const noexcept { return fillOn; }
    [[nodiscard]] const PlotInsets& getInsets() const noexcept { return insets; }
    [[nodiscard]] int getFittedEdgeFadeLeft() const noexcept { return fittedFadeLeft; }
    [[nodiscard]] int getFittedEdgeFadeRight() const noexcept { return fittedFadeRight; }
    [[nodiscard]] float getEdgeFadeRatio() const noexcept { return edgeFadeRatio; }
    [[nodiscard]] const CurveSpline& getSpline() const noexcept { return spline; }

    void recompute() override;
    void update (bool repaintAll) override;
    void paint (juce::Graphics&) override;

protected:
    void presentationChanged() override;

private:
    enum class Notification { samples, edges, insets, presentation };

    [[nodiscard]] bool acceptsCurve (const double* x, const double* y, int count) const;
    bool takeFrequencies (const double* x, int count);
    void resample();
    [[nodiscard]] float sampleValue (double u, double halfWindow, int& knot) const;
    void notify (Notification kind);
    void notifyNow (Notification kind);
    void fitEdgeFade();
    [[nodiscard]] int screenSampleCount() const;

    PlotInsets insets;
    bool insetsChanged = false, edgeFadeChanged = false;
    bool edgeFadeOn = false;
    juce::Colour edgeFadeColour;
    int edgeFadeWidthLeft = 0, edgeFadeWidthRight = 0;
    int fadeStartLeft = 0, fadeStartRight = 0;
    int fittedFadeLeft = 0, fittedFadeRight = 0;
    float edgeFadeRatio = 1.0f;

    bool glBound = false;
    LayerExtent extent;
    juce::Array<Listener*> listeners;

    bool dataChanged = true;
    std::vector<float> screenSamples;
    std::vector<float> previousSamples;
    bool noData = true;

    bool lineStyleChanged = false, fillStyleChanged = false;
    bool fillOn = false;
    juce::Colour fillColour { 0xff008000 };
    bool lineOn = true;
    juce::Colour lineColour { 0xffff0000 };
    float lineThickness = 2.0f;

    std::vector<double> frequencyTable;
    CurveSpline spline;
    int slopeMode = 0;
    bool peakWindow = true;

    JUCE_DECLARE_NON_COPYABLE (PlotLayer)
};

// A software container for curve layers: gives each layer its own full size.
// Message thread.
class Plot : public juce::Component
{
public:
    void addLayer (PlotLayerBase* layer) { layers.addIfNotAlreadyThere (layer); }
    void resized() override;
    void paint (juce::Graphics&) override {}

private:
    juce::Array<PlotLayerBase*> layers;
};
