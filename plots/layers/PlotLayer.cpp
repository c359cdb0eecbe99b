/*
 * Turns a frequency and value table into one screen sample per pixel column and draws it or hands
 * it on. setCurve checks the table, stores the logarithms of the frequencies as spline knots and
 * rebuilds the slopes; recompute then resamples the spline across the logarithmic frequency range
 * through valueToY, and either repaints (software) or raises the flag an OpenGL plot reads through
 * takeChanged. The style, inset and edge-fade setters store their request, fit it to the current
 * width and report the kind of change to listeners, at once when GL bound and through the message
 * queue otherwise. Plot only gives its layers their size.
 */
#include "plots/layers/PlotLayer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

//==============================================================================
PlotLayerBase::PlotLayerBase()
{
    // The layer is drawn through a cached image, so unchanged layers are not re-rendered each time
    // the plot repaints.
    setBufferedToImage (true);
    // During construction this call reaches only the base class, whose recompute does nothing.
    PlotLayerBase::setRange (-12.0f, 12.0f, 9.0f, 44000.0f);
}

void PlotLayerBase::setRange (float newYMin, float newYMax, float newXMin, float newXMax)
{
    yMin = newYMin;
    yMax = newYMax;
    xMin = newXMin;
    xMax = newXMax;
    // The logarithms are cached for resample; xMin must be above 0 for them to be finite.
    logXMin = std::log (xMin);
    logXMax = std::log (xMax);
    recompute();
}

void PlotLayerBase::update (bool repaintAll)
{
    recompute();

    if (repaintAll)
        repaint();
}

void PlotLayerBase::setDimmed (bool shouldBeDimmed)
{
    const bool changed = dimmed != shouldBeDimmed;
    dimmed = shouldBeDimmed;
    // alpha is set on every call, but listeners hear only of a real change.
    alpha = dimmed ? 0.3f : 1.0f;

    if (changed)
        presentationChanged();
}

float PlotLayerBase::getEffectiveAlpha() const
{
    return (shown ? 1.0f : 0.0f) * (dimmed ? 0.4f : 1.0f);
}

void PlotLayerBase::setShown (bool shouldBeShown)
{
    if (shown == shouldBeShown)
        return;

    shown = shouldBeShown;
    presentationChanged();
}

void PlotLayerBase::setDcLevel (float level)
{
    if (dcLevel == level)
        return;

    dcLevel = level;
    presentationChanged();
}

//==============================================================================
PlotLayer::PlotLayer() = default;

PlotLayer::~PlotLayer() = default;

void PlotLayer::addListener (Listener* listener)
{
    listeners.addIfNotAlreadyThere (listener);
}

void PlotLayer::removeListener (Listener* listener)
{
    listeners.removeAllInstancesOf (listener);
}

bool PlotLayer::acceptsCurve (const double* x, const double* y, int count) const
{
    // Null tables are refused only when points are expected; an empty curve with null pointers
    // passes.
    if (count > 0 && (x == nullptr || y == nullptr))
        return false;

    for (int i = 0; i < count; ++i)
    {
        // Written so that a NaN fails every comparison and is refused.
        if (! (std::abs (y[i]) < 200000.0) || ! (std::abs (x[i]) < 10000000.0) || ! (x[i] > 0.0))
            return false;
    }

    return true;
}

bool PlotLayer::takeFrequencies (const double* x, int count)
{
    const auto n = (size_t) count;

    // Returns false for the same table again, so the knots and slopes are kept.
    if (frequencyTable.size() == n && (n == 0 || std::equal (x, x + n, frequencyTable.begin())))
        return false;

    frequencyTable.assign (x, x + n);
    // Resizing the spline here also sizes values to count, which the memcmp and memcpy in setCurve
    // depend on.
    spline.resize (count);

    for (size_t i = 0; i < n; ++i)
        spline.knots[i] = std::log (x[i]);

    return true;
}

void PlotLayer::setCurve (const double* x, const double* y, int count)
{
    count = std::max (0, count);

    // A refused curve leaves the knots, values and slopes of the last one in place.
    if (! acceptsCurve (x, y, count))
        return;

    // takeFrequencies must run before the value compare, since it sizes the values table to count.
    const bool knotsChanged = takeFrequencies (x, count);
    const auto bytes = (size_t) count * sizeof (double);
    // The first accepted curve always counts as changed, even when its values match the
    // zero-filled table.
    const bool valuesChanged = noData || (count > 0 && std::memcmp (spline.values.data(), y, bytes) != 0);

    if (valuesChanged && count > 0)
        std::memcpy (spline.values.data(), y, bytes);

    // The same table again (a filter curve republished, a spectrum at rest)
    // leaves the screen samples as they are.
    if (! knotsChanged && ! valuesChanged)
        return;

    // New knots with unchanged values still need new slopes.
    spline.computeSlopes (slopeMode);

    if (noData)
    {
        noData = false;

        // The layer only becomes visible with its first curve, and only when it already has a
        // parent.
        if (getParentComponent() != nullptr)
            setVisible (true);
    }

    recompute();
}

void PlotLayer::setLineStyle (float thickness, juce::Colour colour)
{
    // Returns early only when the line is already on, nothing differs and no earlier style change
    // is waiting; recompute clears lineStyleChanged.
    if (lineOn && thickness == lineThickness && colour == lineColour && ! lineStyleChanged)
        return;

    lineThickness = thickness;
    lineColour = colour;
    lineOn = true;
    lineStyleChanged = true;
    presentationChanged();
    // update(false) recomputes the samples; recompute itself repaints a software layer.
    update (false);
}

void PlotLayer::setFillStyle (bool on, juce::Colour colour)
{
    if (fillOn == on && colour == fillColour && ! fillStyleChanged)
        return;

    fillOn = on;
    fillColour = colour;
    fillStyleChanged = true;
    update (false);
}

void PlotLayer::setInsets (int fadeLeft, int fadeRight, int fadeTop, int fadeBottom,
                           int left, int right, int top, int bottom)
{
    const PlotInsets requested { fadeLeft, fadeRight, fadeTop, fadeBottom, left, right, top, bottom };

    // The request is compared with the stored, already fitted insets.
    if (requested == insets)
        return;

    // Fitted against the current width, so a later resize does not refit them.
    insets = requested.fittedTo (getWidth());

    if (edgeFadeOn)
    {
        refreshEdgeFade();
        notify (Notification::edges);
    }

    insetsChanged = true;
    recompute();
    notify (Notification::insets);
}

void PlotLayer::setEdgeFade (bool on, juce::Colour colour, int fadeLeft, int fadeRight, int startLeft, int startRight)
{
    edgeFadeOn = on;
    edgeFadeColour = colour;
    edgeFadeWidthLeft = fadeLeft;
    edgeFadeWidthRight = fadeRight;
    fadeStartLeft = startLeft;
    fadeStartRight = startRight;
    fitEdgeFade();
    edgeFadeChanged = true;
    notify (Notification::edges);
}

void PlotLayer::refreshEdgeFade()
{
    fitEdgeFade();
}

void PlotLayer::fitEdgeFade()
{
    const int requested = edgeFadeWidthLeft + edgeFadeWidthRight;
    const int sum = requested + fadeStartLeft + fadeStartRight;
    // Half of any excess width is taken from each fade. Example: width 100, fades 40 and 40,
    // starts 20 and 20 give sum 120 and shrink -10, so each fade becomes 30 and the ratio 60 / 80
    // = 0.75.
    const int shrink = std::min (0, getWidth() - sum) / 2;
    // A fade that would shrink below 1 pixel becomes 0.
    const auto fit = [shrink] (int width) { return width + shrink < 1 ? 0 : width + shrink; };

    fittedFadeLeft = fit (edgeFadeWidthLeft);
    fittedFadeRight = fit (edgeFadeWidthRight);
    const int fitted = fittedFadeLeft + fittedFadeRight;
    edgeFadeRatio = (fitted == requested || requested == 0) ? 1.0f : (float) fitted / (float) requested;
}

float PlotLayer::valueToY (float value) const
{
    const auto height = (float) getHeight();
    float t = (value + valueOffset) * height / (yMax - yMin);

    // Centring is applied before inversion, so an inverted layer negates the centred value.
    if (centred)
        t = height * 0.5f - t;

    if (inverted)
        t = -t;

    return t;
}

float PlotLayer::getScreenSample (int index) const
{
    return juce::isPositiveAndBelow (index, (int) screenSamples.size()) ? screenSamples[(size_t) index] : 0.0f;
}

bool PlotLayer::takeChanged (bool clear)
{
    const bool changed = dataChanged;

    if (clear)
        dataChanged = false;

    return changed;
}

int PlotLayer::screenSampleCount() const
{
    const int width = std::max (0, getWidth());
    // A GL-bound layer is capped at 1024 samples, so wider layers skip software painting, which
    // needs one sample per column.
    return glBound ? std::min (width, 1024) : width;
}

float PlotLayer::sampleValue (double u, double halfWindow, int& knot) const
{
    const int knots = spline.size();

    // Too few knots to make a curve from: the layer lies on its floor.
    if (knots < 2)
        return yMin;

    if (! peakWindow)
    {
        knot = spline.nearestKnot (u, knot);
        return (float) spline.values[(size_t) knot];
    }

    // The knot index carries over between calls; since u only grows it moves forward only.
    while (knot < knots - 1 && spline.knots[(size_t) knot + 1] <= u)
        ++knot;

    // At or beyond the last knot there is no interval left, so the sample falls to the floor.
    if (knot == knots - 1)
        return yMin;

    return (float) spline.windowMaximum (u, halfWindow, knot);
}

void PlotLayer::resample()
{
    const auto n = screenSamples.size();
    // Samples per unit of log frequency. Example: 1024 samples over 9 to 44000 Hz, ln(44000 / 9)
    // being about 8.49, give about 120.6.
    const float samplesPerUnit = (float) n / (logXMax - logXMin);
    // The window reaches 0.4 of a sample's width on each side, so a peak between two sample points
    // still raises the nearer one.
    const double halfWindow = 0.4 / samplesPerUnit;
    int knot = 0;

    for (size_t k = 0; k < n; ++k)
    {
        const float u = (float) k / samplesPerUnit + logXMin;
        screenSamples[k] = valueToY (sampleValue (u, halfWindow, knot));
    }
}

void PlotLayer::recompute()
{
    if (noData)
        return;

    const auto n = (size_t) screenSampleCount();
    screenSamples.resize (n);
    previousSamples.resize (n);
    resample();
    notify (Notification::samples);

    // An OpenGL plot polls dataChanged through takeChanged instead of receiving a repaint.
    if (glBound)
        dataChanged = true;
    else
        repaint();

    // The change flags are cleared only after the samples and notifications are done.
    previousSamples = screenSamples;
    lineStyleChanged = false;
    fillStyleChanged = false;
    insetsChanged = false;
}

void PlotLayer::update (bool repaintAll)
{
    // previousSamples start at the layer's height; when there is data, recompute then replaces
    // them with the new samples.
    previousSamples.assign ((size_t) screenSampleCount(), (float) getHeight());
    PlotLayerBase::update (repaintAll);
}

void PlotLayer::presentationChanged()
{
    notify (Notification::presentation);
}

void PlotLayer::notify (Notification kind)
{
    if (glBound)
    {
        notifyNow (kind);
        return;
    }

    // The SafePointer drops the notification when the layer has been deleted before the message
    // runs.
    juce::MessageManager::callAsync ([layer = juce::Component::SafePointer<PlotLayer> (this), kind]
    {
        if (layer != nullptr)
            layer->notifyNow (kind);
    });
}

void PlotLayer::notifyNow (Notification kind)
{
    // From the last added to the first; a listener may remove itself meanwhile.
    for (int i = listeners.size(); --i >= 0;)
    {
        // Earlier listeners may have removed several entries, leaving i past the end, so such
        // slots are skipped.
        if (i >= listeners.size())
            continue;

        auto* listener = listeners.getUnchecked (i);

        switch (kind)
        {
            case Notification::samples:      listener->layerChanged (*this); break;
            case Notification::edges:        listener->layerEdgesChanged (*this); break;
            case Notification::insets:       listener->layerInsetsChanged (*this); break;
            case Notification::presentation: listener->layerPresentationChanged (*this); break;
        }
    }
}

void PlotLayer::paint (juce::Graphics& g)
{
    const int width = getWidth();

    // Nothing is drawn without data or when the sample count differs from the width, as in a
    // GL-bound layer wider than 1024 pixels.
    if (noData || (int) screenSamples.size() != width || width < 2)
        return;

    juce::Path line;
    // The curve is drawn one pixel above its samples.
    line.startNewSubPath (0.0f, screenSamples[0] - 1.0f);

    for (int x = 1; x < width; ++x)
        line.lineTo ((float) x, screenSamples[(size_t) x] - 1.0f);

    const auto w = (float) width;
    // Converts a pixel position to a gradient position clamped to 0..1; e.g. 30 pixels of a 200
    // wide layer give 0.15.
    const auto proportion = [w] (int pixels) { return juce::jlimit (0.0, 1.0, (double) pixels / (double) w); };

    if (fillOn)
    {
        juce::Path fill (line);
        // The fill closes the curve down to the bottom edge of the layer.
        fill.lineTo (w - 1.0f, (float) getHeight());
        fill.lineTo (0.0f, (float) getHeight());
        fill.closeSubPath();

        // The fill is transparent at the insets and reaches full colour where each inset fade
        // ends.
        juce::ColourGradient gradient (fillColour.withAlpha (0.0f), (float) insets.left, 0.0f,
                                       fillColour.withAlpha (0.0f), w - (float) insets.right, 0.0f, false);
        gradient.addColour (proportion (insets.left + insets.fadeLeft), fillColour);
        gradient.addColour (proportion (width - insets.right - insets.fadeRight), fillColour);
        g.setGradientFill (gradient);
        g.fillPath (fill);
    }

    if (lineOn)
    {
        juce::Path stroke;
        juce::PathStrokeType (lineThickness, juce::PathStrokeType::mitered, juce::PathStrokeType::butt)
            .createStrokedPath (stroke, line);

        const auto edge = edgeFadeOn ? edgeFadeColour : lineColour;
        juce::ColourGradient gradient (edge.withAlpha (0.0f), 0.0f, 0.0f, edge.withAlpha (0.0f), w, 0.0f, false);
        gradient.addColour (proportion (insets.left), edge.withAlpha (0.0f));
        // The line reaches its full colour at whichever ends later, the inset fade or the fitted
        // edge fade; the right side uses whichever starts earlier.
        gradient.addColour (proportion (std::max (insets.left + insets.fadeLeft, fadeStartLeft + fittedFadeLeft)), lineColour);
        gradient.addColour (proportion (std::min (width - insets.right - insets.fadeRight, width - fadeStartRight - fittedFadeRight)), lineColour);
        gradient.addColour (proportion (width - insets.right), edge.withAlpha (0.0f));
        g.setGradientFill (gradient);
        g.fillPath (stroke);
    }
}

//==============================================================================
void Plot::resized()
{
    // Each layer covers the plot's full local area, so all layers share one coordinate space.
    for (auto* layer : layers)
        layer->setBounds (getLocalBounds());
}
