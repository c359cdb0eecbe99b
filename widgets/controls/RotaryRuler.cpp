/*
 * Everything is drawn inside ringBounds, which resized derives from the component size,
 * maxDiameter, margin and scale. paint returns early while that square is empty. Otherwise it
 * draws the tick ring, then the end and value markers, then the optional track. The tick width
 * depends on the ring's unscaled width, and the tick fade is a horizontal gradient across
 * ringBounds.
 */
#include "widgets/controls/RotaryRuler.h"

#include <algorithm>

namespace
{
// Path::addPieSegment takes radians measured clockwise from 12 o'clock.
float radians (float degrees) { return degrees * juce::MathConstants<float>::pi / 180.0f; }

void addTick (juce::Path& path, juce::Rectangle<float> area, float degrees, float halfWidth, float innerProportion)
{
    const float a = radians (degrees);
    // Each tick is a thin pie segment ±halfWidth radians about the angle, reaching from
    // innerProportion of the radius out to the rim.
    path.addPieSegment (area, a - halfWidth, a + halfWidth, innerProportion);
}

void fillWithShadow (juce::Graphics& g, const juce::Path& path, float offset, juce::FillType shadow, juce::FillType ink)
{
    g.setFillType (shadow);
    // The shadow is drawn first, shifted down and right, so the ink covers it where they overlap.
    g.fillPath (path, juce::AffineTransform::translation (offset, offset));
    g.setFillType (ink);
    g.fillPath (path);
}
}

RotaryRuler::RotaryRuler()
{
    setBufferedToImage (true);
    setInterceptsMouseClicks (false, false);
}

RotaryRuler::~RotaryRuler() = default;

void RotaryRuler::setRange (float newMin, float newMax)
{
    if (newMin == rangeMin && newMax == rangeMax)
        return;

    rangeMin = newMin;
    rangeMax = newMax;
    repaint();
}

void RotaryRuler::setMarkerValue (float value)
{
    if (value == markerValue)
        return;

    markerValue = value;
    repaint();
}

void RotaryRuler::resized()
{
    const float w = (float) getWidth();
    const float h = (float) getHeight();
    float d = w;
    float x = 0.0f;

    if (w > h)
    {
        // A wide component gets a square of side h, centred: w=100, h=60 gives
        // x=(100.5-60)*0.5=20.25 and d=60. A tall one keeps d=w at x=0, at the top.
        x = (w + 0.5f - h) * 0.5f;
        d = h;
    }

    if (maxDiameter > 0.0f && d > maxDiameter)
    {
        // The excess is split, rounded to a whole pixel: d=60 and maxDiameter=50 give x +=
        // (int)5.5 = 5, then d=50.
        x += (float) (int) ((d - maxDiameter) * 0.5f + 0.5f);
        d = maxDiameter;
    }

    const float m = margin * scale;
    // A margin too large for the square yields empty bounds, which paint skips.
    const float side = std::max (d - 2.0f * m, 0.0f);
    ringBounds = { x + m, m, side, side };
}

float RotaryRuler::tickWidth() const
{
    // Narrow rings get relatively wider ticks so that they stay visible.
    const float unscaledWidth = ringBounds.getWidth() / scale;
    // A 140-pixel ring at scale 2 is 70 unscaled, so its ticks use 0.0552.
    return unscaledWidth < 60.0f ? 0.0644f : (unscaledWidth < 80.0f ? 0.0552f : 0.046f);
}

juce::FillType RotaryRuler::fade (juce::Colour colour) const
{
    // Any fadeMode other than 0 or 1 paints the plain colour.
    if (fadeMode != 0 && fadeMode != 1)
        return juce::FillType (colour);

    const auto faded = colour.withMultipliedAlpha (0.1f);
    const auto left = fadeMode == 0 ? faded : colour;
    const auto right = fadeMode == 0 ? colour : faded;
    return juce::FillType (juce::ColourGradient (left, ringBounds.getX(), ringBounds.getY(),
                                                 right, ringBounds.getRight(), ringBounds.getY(), false));
}

void RotaryRuler::paintTicks (juce::Graphics& g)
{
    if (tickCount <= 0)
        return;

    const float halfWidth = 0.4f * tickWidth();
    juce::Path ticks;

    // The loop runs tickCount + 1 times so that both ends of the sweep get a tick; 48 ticks over
    // 264 degrees lie 5.5 degrees apart.
    for (int i = 0; i <= tickCount; ++i)
        addTick (ticks, ringBounds, startAngle + sweepAngle * (float) i / (float) tickCount, halfWidth, 0.904f);

    fillWithShadow (g, ticks, scale, fade (shadowColour), fade (tickColour));
}

void RotaryRuler::paintMarkers (juce::Graphics& g)
{
    const float s = scale;
    const auto area = juce::Rectangle<float> (ringBounds.getX() - s / 2.0f, ringBounds.getY() - s / 2.0f,
                                              std::max (ringBounds.getWidth() + s, 0.0f),
                                              std::max (ringBounds.getHeight() + s, 0.0f));
    // Markers are 1.5 times as wide as ticks (0.6 against 0.4), and their area grows half a scaled
    // pixel on each side.
    const float halfWidth = 0.6f * tickWidth();

    juce::Path markers;
    // The value marker sits (value - min) * sweep / (max - min) past startAngle: 0.5 in 0..1 gives
    // -132 + 132 = 0 degrees, at 12 o'clock.
    addTick (markers, area, startAngle, halfWidth, 0.88f);
    addTick (markers, area, startAngle + sweepAngle, halfWidth, 0.88f);

    // An empty range has nowhere to place the value.
    if (markerValue > 0.0f && rangeMax != rangeMin)
        addTick (markers, area, startAngle + (markerValue - rangeMin) * sweepAngle / (rangeMax - rangeMin), halfWidth, 0.88f);

    // Unlike the ticks, the markers are not faded.
    fillWithShadow (g, markers, s, juce::FillType (shadowColour), juce::FillType (tickColour));
}

void RotaryRuler::paint (juce::Graphics& g)
{
    if (ringBounds.isEmpty())
        return;

    paintTicks (g);
    paintMarkers (g);

    if (showTrack)
    {
        const float s = scale;
        // The track is inset 7 scaled pixels inside the ring and runs 5 degrees past each end of
        // the sweep.
        const auto area = ringBounds.reduced (7.0f * s);

        if (! area.isEmpty())
        {
            juce::Path track;
            track.addPieSegment (area, radians (startAngle - 5.0f), radians (startAngle + sweepAngle + 5.0f), 0.79f);
            g.setColour (juce::Colour (0x44000000));
            g.fillPath (track);
        }
    }
}
