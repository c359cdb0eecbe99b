// The rotary knob of LookAndFeelCustom.

#include "widgets/lookandfeel/LookAndFeelCustom.h"

#include "widgets/style/FontCache.h"

#include <algorithm>
#include <cmath>

namespace looks
{
namespace
{
constexpr float degreesToRadians = 0.017453292f;
constexpr float trackEnd = 140.0f; // the track runs from -140 to +140 degrees

const juce::Colour knobBodyColour { 0xff80848a };

struct KnobGeometry
{
    juce::Rectangle<float> knob;  // the knob area inside the margin
    juce::Rectangle<float> inner; // where the glows sit
    float q = 0.0f;               // size factor of the body insets
    float trackInner = 0.0f;      // inner proportion of the track and pointer
    float glowInner = 0.0f;       // inner proportion of the glows
};

// A radial glow from the centre of `area` out to its corner: transparent up
// to `clearTo`, rising to the colour's own alpha times `peak` at the corner.
juce::ColourGradient makeGlow (juce::Colour colour, juce::Rectangle<float> area, float clearTo, float peak)
{
    juce::ColourGradient glow (colour.withAlpha ((juce::uint8) 0), area.getCentre(),
                               colour.withMultipliedAlpha (peak), area.getBottomRight(), true);
    glow.addColour (clearTo, colour.withAlpha ((juce::uint8) 0));
    return glow;
}

void fillSegment (juce::Graphics& g, juce::Path& path, juce::Rectangle<float> area, float fromDegrees,
                  float toDegrees, float innerProportion)
{
    if (area.isEmpty())
        return;

    path.clear();
    path.addPieSegment (area, fromDegrees * degreesToRadians, toDegrees * degreesToRadians,
                        std::clamp (innerProportion, 0.0f, 1.0f));
    g.fillPath (path);
}

void drawBody (juce::Graphics& g, const KnobGeometry& k)
{
    const auto& a = k.knob;
    g.setGradientFill (juce::ColourGradient (knobBodyColour.withAlpha ((juce::uint8) 26), a.getX(), a.getY() + 0.65f * a.getHeight(),
                                             knobBodyColour.withAlpha ((juce::uint8) 76), a.getX(), a.getY(), false));

    const auto body = a.reduced (0.08f * a.getWidth() * k.q);

    if (! body.isEmpty())
        g.fillEllipse (body);

    drawKnobRing (g, a.reduced (0.085f * a.getWidth() * k.q), 3.0f, 0.65f);
    drawKnobRing (g, a.reduced (0.11f * a.getWidth() * k.q), 1.0f, 0.95f);
}

void drawName (juce::Graphics& g, const KnobGeometry& k, juce::Slider& slider, float s)
{
    const auto name = slider.getName();
    int d = (int) (-7.5 * s);

    if (name.containsChar ('\n'))
        d += (int) (-24.5 * s);

    const int x = (int) k.knob.getX();
    const int y = (int) k.knob.getY();
    const int w = (int) k.knob.getWidth();
    const int h = (int) k.knob.getHeight();
    const int baseline = y + h / 2 + (int) (((double) d + 0.5) * s);

    g.setColour (slider.findColour (juce::Slider::thumbColourId));
    g.setFont (FontCache::getBoldFont (17.0f * s));
    g.drawSingleLineText (name, x + w / 2, baseline, juce::Justification::horizontallyCentred);
}
} // namespace

void drawKnobRing (juce::Graphics& g, juce::Rectangle<float> area, float thickness, float extent)
{
    if (area.isEmpty())
        return;

    juce::Path ring;
    ring.addPieSegment (area, 0.0f, juce::MathConstants<float>::twoPi,
                        std::clamp (1.0f - 2.0f * thickness / area.getWidth(), 0.0f, 1.0f));

    // The gradient points are in the context's coordinates, not the area's.
    const float x = area.getWidth() / 2.0f;
    g.setGradientFill (juce::ColourGradient (juce::Colour (0x28ffffff), x, 0.0f,
                                             juce::Colour (0x05ffffff), x, area.getWidth() * extent, false));
    g.fillPath (ring);
}

void LookAndFeelCustom::drawKnob (juce::Graphics& g, int x, int y, int width, int height, juce::Slider& slider)
{
    const float s = scale;
    const int m = (int) (4.5 * s);
    const int w1 = std::max (0, width - 2 * m);
    const int h1 = std::max (0, height - 2 * m);

    // Every size below divides by the width: a knob with no area is not drawn.
    if (width <= 0 || w1 <= 0 || h1 <= 0)
        return;

    KnobGeometry k;
    const float sizeFactor = 100.0f / (float) width * s;
    k.knob = { (float) (x + m), (float) (y + m), (float) w1, (float) h1 };
    k.q = 0.64f * sizeFactor;
    k.trackInner = 1.0f - 0.07f * sizeFactor;
    k.glowInner = 1.0f - 0.05f * sizeFactor;

    const int d4 = (int) (0.1f * (float) w1 * k.q);
    k.inner = { (float) (x + m + d4), (float) (y + m + d4), (float) std::max (0, w1 - 2 * d4), (float) std::max (0, h1 - 2 * d4) };

    drawBody (g, k);

    juce::Path segment;
    g.setColour (slider.findColour (juce::Slider::trackColourId));
    fillSegment (g, segment, k.knob, -trackEnd, trackEnd, k.trackInner);

    // The program's sliders run 0..1; anything else is held to the track.
    const double value = slider.getValue();
    const float v = std::isfinite (value) ? (float) std::clamp (value, 0.0, 1.0) : 0.0f;
    const float a = v * 2.0f * trackEnd - trackEnd;
    const float halfWidth = 4.0f * (80.0f * s / (float) w1);
    const float pointerStart = std::max (a - halfWidth, -trackEnd);
    const float pointerEnd = std::min (a + halfWidth, trackEnd);

    const auto outline = slider.findColour (juce::Slider::rotarySliderOutlineColourId);

    if (pointerStart != -trackEnd)
    {
        g.setColour (outline);
        fillSegment (g, segment, k.knob, -trackEnd, pointerStart, k.trackInner);
        g.setGradientFill (makeGlow (outline, k.inner, 0.545f, 0.72f));
        fillSegment (g, segment, k.inner, -trackEnd, pointerStart, k.glowInner);
    }

    const auto fill = slider.findColour (juce::Slider::rotarySliderFillColourId);
    g.setColour (fill);
    fillSegment (g, segment, k.knob, pointerStart, pointerEnd, k.trackInner);
    g.setGradientFill (makeGlow (fill, k.inner, 0.538f, 0.9f));
    fillSegment (g, segment, k.inner, pointerStart, pointerEnd, k.glowInner);

    drawKnobRing (g, k.knob, 0.8f * s, 0.65f);
    drawName (g, k, slider, s);
}
} // namespace looks
