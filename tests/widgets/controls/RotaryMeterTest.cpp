/*
 * Renders RotaryVUSlider2 and RotaryRuler, probing pixels along circles to check the meter ring,
 * ticks and markers, and records repaint areas to check that setters repaint only what changed.
 * MeterKnob builds a rotary knob 100 pixels times the scale, with a red meter of thickness 0.55,
 * and maps a normalised value to a pixel on the ring. Angles follow a 280-degree sweep measured
 * clockwise from straight up: value 0 sits at -140 degrees, 0.5 at the top and 1 at +140.
 * lightRunsAround counts separate light stretches along an arc, one for each tick or marker
 * crossed.
 */
#include "tests/widgets/WidgetTestSupport.h"
#include "widgets/base/Scalable.h"
#include "widgets/controls/RotaryRuler.h"
#include "widgets/controls/RotaryVUSlider.h"
#include "widgets/lookandfeel/LookAndFeelCustom.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace looks;

using namespace WidgetTest;

namespace
{
const juce::Colour meterRed { 0xffff0000 };

struct MeterKnob
{
    explicit MeterKnob (float s)
    {
        lookAndFeel.scale = s;
        knob.setLookAndFeel (&lookAndFeel);
        knob.setSliderStyle (juce::Slider::RotaryVerticalDrag);
        knob.setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
        knob.setScale (s);
        knob.setMeterThickness (0.55f);
        knob.setMeterColour (meterRed);
        knob.setSize (roundScaled (100, s), roundScaled (100, s));
    }

    ~MeterKnob() { knob.setLookAndFeel (nullptr); }

    // A pixel in the meter's ring (0.94 to 1 of the radius) at the angle of a
    // normalised value.
    juce::Colour meterPixel (float value)
    {
        // At 0.97 the radius falls inside the ring. With width 100, c = 50 and r = 48.5, and value
        // 0.5 gives angle 0, the pixel (50, 1).
        const float r = 0.97f * (float) knob.getWidth() / 2.0f;
        const float a = (280.0f * value - 140.0f) * juce::MathConstants<float>::pi / 180.0f;
        const float c = (float) knob.getWidth() / 2.0f;
        return image.getPixelAt ((int) (c + r * std::sin (a)), (int) (c - r * std::cos (a)));
    }

    void render() { image = WidgetTest::render (knob); }

    LookAndFeelCustom lookAndFeel;
    RotaryVUSlider2 knob;
    juce::Image image;
};

// Tolerates a per-channel difference of up to 3 from pure red.
bool isMeter (juce::Colour c) { return channelDistance (c, meterRed) <= 3; }

// Counts the light runs met going clockwise round a circle.
int lightRunsAround (const juce::Image& image, juce::Point<float> centre, float radius, float fromDeg, float toDeg)
{
    // Samples every 0.1 degree and counts a run where a light sample follows a dark one, so a tick
    // spanning several samples still counts once.
    int runs = 0;
    bool inRun = false;

    for (float d = fromDeg; d <= toDeg; d += 0.1f)
    {
        const float a = d * juce::MathConstants<float>::pi / 180.0f;
        const bool light = isLight (image.getPixelAt ((int) (centre.x + radius * std::sin (a)), (int) (centre.y - radius * std::cos (a))));
        runs += (light && ! inRun) ? 1 : 0;
        inRun = light;
    }

    return runs;
}
} // namespace

TEST (RotaryMeter, RangeIsClampedOrderedAndDrawnOverTheKnob)
{
    struct Case { float a, b, low, high; };
    // Ends arrive in either order and outside 0..1: (0.8, 0.2) becomes 0.2..0.8, (-1, 2) becomes
    // 0..1, and equal ends leave an empty range that draws nothing.
    const Case cases[] = { { 0.8f, 0.2f, 0.2f, 0.8f }, { -1.0f, 2.0f, 0.0f, 1.0f }, { 0.3f, 0.3f, 0.3f, 0.3f } };

    for (float s : uiScales)
        for (const auto& c : cases)
        {
            MeterKnob m (s);
            m.knob.setMeterRange (c.a, c.b);
            EXPECT_EQ (m.knob.meterLow, c.low);
            EXPECT_EQ (m.knob.meterHigh, c.high);
            m.render();

            const bool shown = c.low != c.high;
            EXPECT_EQ (isMeter (m.meterPixel (0.5f)), shown) << s << " " << c.a << ".." << c.b;
            // A point 0.03 inside each end shows meter colour only when the range is drawn; 0.05
            // beyond either end never does.
            EXPECT_EQ (isMeter (m.meterPixel (c.low + 0.03f)), shown) << s;
            EXPECT_EQ (isMeter (m.meterPixel (c.high - 0.03f)), shown) << s;
            EXPECT_FALSE (isMeter (m.meterPixel (c.low - 0.05f))) << s;
            EXPECT_FALSE (isMeter (m.meterPixel (c.high + 0.05f))) << s;
        }
}

TEST (RotaryMeter, ArcIsAThinRingOfTheOuterRadius)
{
    // 1 - trunc(0.55 * s + 0.5) * 0.06 = 0.94 at all three scales.
    for (float s : uiScales)
    {
        MeterKnob m (s);
        m.knob.setMeterRange (0.0f, 1.0f);
        m.render();
        const int w = m.knob.getWidth();
        const float c = (float) w / 2.0f;

        auto atRadius = [&] (float proportion) { return m.image.getPixelAt ((int) c, (int) (c - proportion * c)); };
        EXPECT_TRUE (isMeter (atRadius (0.97f))) << s;
        // Two pixels inside the ring's inner edge at 0.94 of the radius there is no meter colour,
        // at every scale.
        EXPECT_FALSE (isMeter (atRadius (0.94f - 2.0f / c))) << s;
    }
}

TEST (RotaryMeter, OnlyTheChangedSectorIsRepaintedAndAnUnchangedRangeNothing)
{
    MeterKnob m (1.0f);
    // setCachedComponentImage gives the knob ownership of the recorder, so it is not deleted here.
    // Repaints reach it only once the knob is visible.
    auto* recorder = new RepaintRecorder();
    m.knob.setCachedComponentImage (recorder);
    m.knob.setVisible (true);
    m.knob.setMeterRange (0.0f, 0.5f);
    recorder->reset();

    m.knob.setMeterRange (0.0f, 0.6f);
    // Only the upper end moves, from 0.5 to 0.6, so one repaint covers just the sector between
    // those angles from 0.94 of the radius outward, under a third of the width.
    ASSERT_EQ (recorder->count(), 1) << "the lower end did not move";
    juce::Path sector;
    const float w = (float) m.knob.getWidth();
    const auto angle = [] (float v) { return (280.0f * v - 140.0f) * juce::MathConstants<float>::pi / 180.0f; };
    sector.addPieSegment (0.0f, 0.0f, w, w, angle (0.5f), angle (0.6f), 0.94f);
    EXPECT_EQ (recorder->areas.getBounds(), sector.getBounds().getSmallestIntegerContainer());
    EXPECT_LT (recorder->areas.getBounds().getWidth(), (int) w / 3);

    recorder->reset();
    // After ordering and clamping, both calls give 0..0.6, the range already set, so nothing
    // repaints.
    m.knob.setMeterRange (0.6f, 0.0f);
    m.knob.setMeterRange (-0.5f, 0.6f);
    EXPECT_EQ (recorder->count(), 0);

    m.knob.setMeterColour (meterRed);
    EXPECT_EQ (recorder->count(), 0) << "the same colour repaints nothing";
    m.knob.setMeterColour (juce::Colours::blue);
    m.knob.setMeterThickness (1.0f);
    // A new colour and a new thickness each repaint the whole knob.
    EXPECT_EQ (recorder->wholeRepaints, 2);
}

TEST (RotaryMeter, KnobLaysItsRulerOverTheWholeComponent)
{
    MeterKnob m (1.25f);
    m.knob.setSize (140, 160);
    EXPECT_EQ (m.knob.ruler.getBounds(), juce::Rectangle<int> (0, 0, 140, 160));
    EXPECT_EQ (m.knob.ruler.getScale(), 1.25f);
}

TEST (RotaryRuler, RingIsASquareAtTheTopCentredAcross)
{
    struct Case { int w, h; float maxDiameter, margin, scale; juce::Rectangle<float> ring; };
    // The ring is a square whose side is the smaller dimension, capped by maxDiameter when that is
    // set. It sits at the top and is centred across. margin times scale insets it on all sides (4
    // x 1.5 = 6, giving 88), and a margin beyond half the size leaves a zero-size ring at the
    // margin.
    const Case cases[] = {
        { 100, 100, 0.0f, 0.0f, 1.0f, { 0.0f, 0.0f, 100.0f, 100.0f } },
        { 120, 100, 0.0f, 0.0f, 1.0f, { 10.25f, 0.0f, 100.0f, 100.0f } },
        { 100, 130, 0.0f, 0.0f, 1.0f, { 0.0f, 0.0f, 100.0f, 100.0f } },
        { 200, 150, 100.0f, 0.0f, 1.0f, { 50.25f, 0.0f, 100.0f, 100.0f } },
        { 100, 100, 0.0f, 4.0f, 1.5f, { 6.0f, 6.0f, 88.0f, 88.0f } },
        { 10, 10, 0.0f, 8.0f, 1.0f, { 8.0f, 8.0f, 0.0f, 0.0f } },
    };

    for (const auto& c : cases)
    {
        RotaryRuler ruler;
        ruler.maxDiameter = c.maxDiameter;
        ruler.margin = c.margin;
        ruler.setScale (c.scale);
        ruler.setSize (c.w, c.h);
        EXPECT_EQ (ruler.ringBounds, c.ring) << c.w << "x" << c.h;
    }

    RotaryRuler ruler;
    ruler.margin = 4.0f;
    ruler.setSize (100, 100);
    ruler.setScale (1.5f);
    // Setting the scale after the size must still lay out the ring with the scaled margin.
    EXPECT_EQ (ruler.ringBounds, (juce::Rectangle<float> (6.0f, 6.0f, 88.0f, 88.0f))) << "a new scale lays the ring out again";
    bool clicks = true, childClicks = true;
    ruler.getInterceptsMouseClicks (clicks, childClicks);
    // The ruler takes no clicks for itself or its children.
    EXPECT_FALSE (clicks || childClicks) << "clicks go through to the knob";
}

TEST (RotaryRuler, DrawsFortyNineTicksEndMarkersAndTheValueMarker)
{
    const juce::Colour grey { 0xff808080 };
    struct Case { float marker; int markers; };
    // At a radius inside the ticks, values -1 and 0 leave only the two end markers, and 0.3 adds
    // the value marker.
    const Case cases[] = { { -1.0f, 2 }, { 0.0f, 2 }, { 0.3f, 3 } };

    for (const auto& c : cases)
    {
        RotaryRuler ruler;
        ruler.fadeMode = 2;
        ruler.setSize (200, 200);
        ruler.setMarkerValue (c.marker);
        const auto image = render (ruler, grey);
        const juce::Point<float> centre { 100.0f, 100.0f };

        // 49 separate light stretches on the tick circle across the full -140..140 sweep.
        EXPECT_EQ (lightRunsAround (image, centre, 95.0f, -140.0f, 140.0f), 49) << c.marker;
        // Only the markers reach in below the ticks' inner edge (0.904).
        EXPECT_EQ (lightRunsAround (image, centre, 89.4f, -140.0f, 140.0f), c.markers) << c.marker;
    }

    // Fading in towards the right: a left tick is fainter than a right one.
    RotaryRuler faded;
    faded.setSize (200, 200);
    const auto image = render (faded, grey);
    auto brightestNear = [&] (float degrees)
    {
        int best = 0;
        for (float d = degrees - 3.0f; d <= degrees + 3.0f; d += 0.1f)
        {
            const float a = d * juce::MathConstants<float>::pi / 180.0f;
            best = std::max (best, (int) image.getPixelAt ((int) (100.0f + 95.0f * std::sin (a)), (int) (100.0f - 95.0f * std::cos (a))).getRed());
        }
        return best;
    };
    // Compares the brightest red within 3 degrees either side of -110 and +110 on the tick circle.
    // The left tick must be at least 40 levels fainter.
    EXPECT_LT (brightestNear (-110.0f) + 40, brightestNear (110.0f));
}

TEST (RotaryRuler, SameMarkerTwiceRepaintsOnce)
{
    RotaryRuler ruler;
    ruler.setSize (50, 50);
    auto* recorder = new RepaintRecorder();
    ruler.setCachedComponentImage (recorder);
    ruler.setVisible (true);
    recorder->reset();

    ruler.setMarkerValue (0.4f);
    ruler.setMarkerValue (0.4f);
    ruler.setDefaultMarker (0.4f);
    // A repeated marker value, and a default marker at the same 0.4, add no repaint beyond the
    // first.
    EXPECT_EQ (recorder->count(), 1);

    ruler.setRange (0.0f, 1.0f);
    EXPECT_EQ (recorder->count(), 1) << "an unchanged range repaints nothing";
    ruler.setRange (0.2f, 1.0f);
    EXPECT_EQ (recorder->count(), 2);
}
