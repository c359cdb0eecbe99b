/*
 * Draws LookAndFeelCustom's knob into square images at each UI scale and checks it by sampling
 * pixels. Knob builds a slider with a 0 to 1 range, renders it once in its constructor, and
 * exposes ringPixel to read a point inside the track ring at a clockwise angle. The tests compare
 * those samples with the track, value arc and pointer colours composited over the backdrop. They
 * also find the name text by its light ink, check that empty or negative rectangles leave the
 * image untouched, and check that tiny or out-of-range knobs stay inside their rectangle.
 */
#include "tests/widgets/WidgetTestSupport.h"
#include "widgets/base/Scalable.h"
#include "widgets/lookandfeel/LookAndFeelCustom.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace looks;

using namespace WidgetTest;

namespace
{
// These three equal the slider track, outline and fill rows of the colour table, so the knob's
// default colours are what is checked.
const juce::Colour track { 0x80404040 };
const juce::Colour valueArc { 0x884b8699 };
const juce::Colour pointer { 0xff4b8699 };

struct Knob
{
    // The scale is set before drawing, and the value is set without notification. The knob is
    // rendered once here, so every later probe reads the same image.
    explicit Knob (float s, double value, const juce::String& name = "Freq") : scale (s)
    {
        lookAndFeel.scale = s;
        slider.setLookAndFeel (&lookAndFeel);
        slider.setName (name);
        slider.setRange (0.0, 1.0);
        slider.setValue (value, juce::dontSendNotification);
        size = roundScaled (100, s);
        image = makeImage (size, size);
        juce::Graphics g (image);
        lookAndFeel.drawKnob (g, 0, 0, size, size, slider);
    }

    // Detaches the look from the slider before the members are destroyed.
    ~Knob() { slider.setLookAndFeel (nullptr); }

    // The pixel inside the track ring at `degrees` clockwise from 12 o'clock,
    // clear of the outer ring and the glows.
    juce::Colour ringPixel (float degrees) const
    {
        // m is the scaled margin and outer the ring radius inside it. inner takes a 7 % thickness
        // off outer, and the factor 100 / size * scale stays 1 when size is 100 * scale. r lies 35
        // % of the way out. At scale 1: m 4, outer 46, inner 42.78, r about 43.91.
        const int m = (int) (4.5 * scale);
        const float outer = (float) (size - 2 * m) / 2.0f;
        const float inner = outer * (1.0f - 0.07f * (100.0f / (float) size * scale));
        const float r = inner + 0.35f * (outer - inner);
        // The angle runs clockwise from 12 o'clock: x follows sin, and y follows minus cos because
        // image y grows downward. Both are truncated to whole pixels.
        const float a = degrees * juce::MathConstants<float>::pi / 180.0f;
        const float c = (float) size / 2.0f;
        return image.getPixelAt ((int) (c + r * std::sin (a)), (int) (c - r * std::cos (a)));
    }

    float scale;
    LookAndFeelCustom lookAndFeel;
    juce::Slider slider { juce::Slider::RotaryVerticalDrag, juce::Slider::NoTextBox };
    int size = 0;
    juce::Image image;
};

// bareTrack is the track composited once over the backdrop. filledArc is the value arc composited
// over that bare track.
const juce::Colour bareTrack = over (backdrop, track);
const juce::Colour filledArc = over (bareTrack, valueArc);
} // namespace

TEST (KnobRenderer, TrackValueArcAndPointerFollowTheValue)
{
    struct Probe { double value; float degrees; juce::Colour expected; const char* what; };
    const float halfPointer = 4.0f * 80.0f / 92.0f; // M at 100 pixels and scale 1; k keeps it at 1.25 and 1.5
    // The probes put the track ends near plus and minus 140 degrees. At 0 and 1 the pointer is
    // probed half its half-width inside the end, about -138.26 degrees. The value-1 arc is probed
    // at about 134.78 degrees.
    const Probe probes[] = {
        { 0.5, 0.0f, pointer, "pointer at 12 o'clock" },
        { 0.5, -90.0f, filledArc, "value arc left of the pointer" },
        { 0.5, 90.0f, bareTrack, "bare track right of the pointer" },
        { 0.5, -137.0f, filledArc, "value arc starts at the track's start" },
        { 0.5, -145.0f, backdrop, "nothing before the track's start" },
        { 0.0, -140.0f + halfPointer / 2.0f, pointer, "pointer at the start" },
        { 0.0, -90.0f, bareTrack, "no value arc at 0" },
        { 0.0, 0.0f, bareTrack, "bare track at 12 o'clock" },
        { 1.0, 140.0f - halfPointer / 2.0f, pointer, "pointer held at the end, half as wide" },
        { 1.0, 140.0f - 1.5f * halfPointer, filledArc, "value arc up to the pointer" },
        { 1.0, 145.0f, backdrop, "nothing past the track's end" },
        { 1.0, 0.0f, filledArc, "full value arc at 1" },
        { 0.5, 180.0f, backdrop, "nothing below the knob" },
    };

    for (float s : uiScales)
        for (const auto& p : probes)
        {
            // Each probe gets a fresh Knob. ringPixel is read a second time only to print the
            // failing colour.
            const Knob knob (s, p.value);
            EXPECT_LE (channelDistance (knob.ringPixel (p.degrees), p.expected), 3)
                << p.what << " at scale " << s << ": " << knob.ringPixel (p.degrees).toDisplayString (true);
        }
}

TEST (KnobRenderer, NameIsCentredAndLiftedForTwoLineNames)
{
    for (float s : uiScales)
    {
        const Knob single (s, 0.3, "Mix"); // no descenders: the ink ends on the baseline
        const Knob twoLines (s, 0.3, "Mix\nA");
        const auto ink = inkBounds (single.image, isLight);
        const auto liftedInk = inkBounds (twoLines.image, isLight);
        ASSERT_TRUE (ink.has_value() && liftedInk.has_value()) << s;

        // These are the expected name positions. At scale 1: m 4, h 92 and d -7 give a baseline of
        // 4 + 46 + (int) -6.5 = 44. The lifted baseline adds (int) -24.5 = -24 to d, giving 50 +
        // (int) -30.5 = 20.
        const int m = (int) (4.5 * s);
        const int h = single.size - 2 * m;
        const int d = (int) (-7.5 * s);
        const int baseline = m + h / 2 + (int) ((d + 0.5) * s);
        const int lifted = m + h / 2 + (int) ((d + (int) (-24.5 * s) + 0.5) * s);

        EXPECT_NEAR (ink->toFloat().getCentreX(), single.size / 2.0f, 2.0f) << s;
        EXPECT_NEAR (ink->getBottom(), baseline, 2) << s;
        EXPECT_GT (ink->getHeight(), 8.0f * s) << "bold at 17 * scale, at " << s;
        EXPECT_NEAR (liftedInk->getBottom(), lifted, 2) << s;
    }
}

TEST (KnobRenderer, KnobWithoutAreaDrawsNothing)
{
    struct Case { int width, height; };
    // 8 pixels leave nothing inside the 4-pixel margin at scale 1.
    const Case cases[] = { { 0, 0 }, { 0, 100 }, { 8, 100 }, { 100, 8 }, { -20, 50 }, { 50, -20 } };

    // Each case uses a fresh look and slider. The image is copied before drawing and must match
    // the copy with zero tolerance; at scale 1 the 8-pixel sides leave 0 after the 4-pixel
    // margins.
    for (const auto& c : cases)
    {
        LookAndFeelCustom lookAndFeel;
        juce::Slider slider (juce::Slider::RotaryVerticalDrag, juce::Slider::NoTextBox);
        slider.setRange (0.0, 1.0);
        slider.setName ("Mix");
        auto image = makeImage (120, 120);
        const auto before = image.createCopy();
        {
            juce::Graphics g (image);
            lookAndFeel.drawKnob (g, 10, 10, c.width, c.height, slider);
        }
        EXPECT_EQ (countDifferences (image, before, 0), 0) << c.width << " x " << c.height;
    }
}

TEST (KnobRenderer, TinyKnobsAndOddValuesStayInsideTheirRectangle)
{
    struct Case { int size; double value; };
    // Values 7.5 and -3 lie inside the -10 to 10 range set below, at different points of the
    // knob's sweep.
    const Case cases[] = { { 9, 0.5 }, { 12, 0.0 }, { 20, 1.0 }, { 40, 7.5 }, { 40, -3.0 } };

    for (const auto& c : cases)
    {
        LookAndFeelCustom lookAndFeel;
        juce::Slider slider (juce::Slider::RotaryVerticalDrag, juce::Slider::NoTextBox);
        slider.setRange (-10.0, 10.0);
        slider.setValue (c.value);
        auto image = makeImage (c.size + 20, c.size + 20);
        {
            juce::Graphics g (image);
            lookAndFeel.drawKnob (g, 10, 10, c.size, c.size, slider);
        }
        // Painted means more than one step away from the backdrop. If nothing is painted the case
        // passes; otherwise the ink box must fit the knob rectangle offset by 10.
        const auto painted = inkBounds (image, [] (juce::Colour p) { return channelDistance (p, backdrop) > 1; });

        if (painted.has_value())
        {
            EXPECT_TRUE (juce::Rectangle<int> (10, 10, c.size, c.size).contains (*painted)) << c.size << " at " << c.value;
        }
    }
}
