/*
 * Maps meter values 0..1 to angles either side of 12 o'clock through meterHalfSweep, builds the
 * arc in rebuildMeterArcs, and fills it after the slider's own paint. drawnLow and drawnHigh hold
 * the ends last built, so only the sectors that moved are repainted. RotaryVUSlider2 rebuilds on
 * every resize and draws in paint or paintOverChildren depending on paintOverChildrenMode.
 */
#include "widgets/controls/RotaryVUSlider.h"

#include <algorithm>

RotaryVUSlider::RotaryVUSlider (const juce::String& name) : BetterSlider (name)
{
}

RotaryVUSlider::~RotaryVUSlider() = default;

void RotaryVUSlider::setMeterRange (float low, float high)
{
    low = std::clamp (low, 0.0f, 1.0f);
    high = std::clamp (high, 0.0f, 1.0f);

    if (low > high)
        std::swap (low, high);

    // The comparison follows clamping and ordering, so (0.8, 0.2) matches a shown range of (0.2,
    // 0.8).
    if (low == meterLow && high == meterHigh)
        return;

    meterLow = low;
    meterHigh = high;
    rebuildMeterArcs();
}

void RotaryVUSlider::setMeterThickness (float thickness)
{
    meterThickness = thickness;
    repaint();
}

void RotaryVUSlider::setMeterColour (juce::Colour colour)
{
    if (colour == meterColour)
        return;

    meterColour = colour;
    repaint();
}

float RotaryVUSlider::meterAngle (float value) const
{
    const float half = meterHalfSweep();
    // 0 maps to -half, 1 to +half and 0.5 to 0: with 140, a value of 0.25 gives -70 degrees.
    return (2.0f * half * value - half) * juce::MathConstants<float>::pi / 180.0f;
}

void RotaryVUSlider::repaintSector (float fromValue, float toValue, float innerProportion)
{
    const float w = (float) getWidth();
    juce::Path sector;
    // The sector lies in the w-by-w square at the top left; only its integer bounding box is
    // repainted.
    sector.addPieSegment (0.0f, 0.0f, w, w, meterAngle (fromValue), meterAngle (toValue), innerProportion);
    repaint (sector.getBounds().getSmallestIntegerContainer());
}

void RotaryVUSlider::rebuildMeterArcs()
{
    const float w = (float) getWidth();
    // Thickness 1 at scale 2 rounds to 2, giving 1 - 0.12 = 0.88, a ring 12% of the radius deep.
    const float inner = 1.0f - (float) (int) (meterThickness * getScale() + 0.5f) * 0.06f;

    meterPath.clear();

    if (w > 0.0f)
        meterPath.addPieSegment (0.0f, 0.0f, w, w, meterAngle (meterLow), meterAngle (meterHigh), inner);

    // Angles are compared rather than values; the repaint spans from the old end to the new end.
    if (meterAngle (meterLow) != meterAngle (drawnLow))
    {
        if (w > 0.0f)
            repaintSector (drawnLow, meterLow, inner);

        // This is updated even at zero width; the full repaint in resized covers that case.
        drawnLow = meterLow;
    }

    if (meterAngle (meterHigh) != meterAngle (drawnHigh))
    {
        if (w > 0.0f)
            repaintSector (drawnHigh, meterHigh, inner);

        drawnHigh = meterHigh;
    }
}

void RotaryVUSlider::drawKnobAndMeter (juce::Graphics& g)
{
    juce::Slider::paint (g);

    // Equal ends draw no arc; both start at 1, so none shows until a range is set.
    if (meterLow != meterHigh)
    {
        g.setColour (meterColour);
        g.fillPath (meterPath);
    }
}

//==============================================================================
RotaryVUSlider2::RotaryVUSlider2() = default;

void RotaryVUSlider2::paint (juce::Graphics& g)
{
    if (! paintOverChildrenMode)
        drawKnobAndMeter (g);
}

void RotaryVUSlider2::paintOverChildren (juce::Graphics& g)
{
    if (paintOverChildrenMode)
        drawKnobAndMeter (g);
}

void RotaryVUSlider2::resized()
{
    juce::Slider::resized();
    ruler.setBounds (getLocalBounds());
    // The arc depends on the new width, so it is rebuilt after the slider has laid itself out.
    rebuildMeterArcs();
    repaint();
}
