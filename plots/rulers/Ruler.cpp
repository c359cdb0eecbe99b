/*
 * Implements the shared ruler text helper, Ruler's setters and the tick labels and cursor tags of
 * the frequency and level rulers. Each setter stores its value and repaints only when something
 * drawn changes. Each paint call rebuilds the tick labels from the stored range and the current
 * size, then draws the tag when markerShown is set. Sizes go through T, so every offset scales
 * with the component.
 */
#include "plots/rulers/Ruler.h"

#include "plots/AxisMapping.h"
#include "widgets/style/FontCache.h"

#include <cmath>

void drawRulerLabel (juce::Graphics& g, const juce::String& text, int x, int y, int width, int height,
                     juce::Justification justification, juce::Colour colour, float fontHeight)
{
    g.setFont (FontCache::getSemiBoldFont (fontHeight));
    g.setColour (colour);
    g.drawText (text, x, y, width, height, justification, true);
}

//==============================================================================
Ruler::Ruler()
{
    // The image is drawn again only after a repaint, which is why every setter below calls repaint
    // when what it changes is drawn.
    setBufferedToImage (true);
    setInterceptsMouseClicks (false, false);
}

void Ruler::setRange (float newYMin, float newYMax, float newXMin, float newXMax)
{
    if (newYMin == yMin && newYMax == yMax && newXMin == xMin && newXMax == xMax)
        return;

    yMin = newYMin;
    yMax = newYMax;
    xMin = newXMin;
    xMax = newXMax;
    repaint();
}

void Ruler::setNyquistFrequency (float hz)
{
    if (hz == nyquistFrequency)
        return;

    nyquistFrequency = hz;
    repaint();
}

void Ruler::setCursorMarker (float value, bool shown)
{
    if (value == markerValue && shown == markerShown)
        return;

    const bool wasShown = markerShown;
    markerValue = value;
    markerShown = shown;

    // A tag that is hidden and stays hidden looks the same whatever its value, so moving it alone
    // triggers no repaint.
    if (shown || wasShown)
        repaint();
}

//==============================================================================
std::vector<RulerLabel> HorizontalRuler::tickLabels() const
{
    std::vector<RulerLabel> labels;
    const auto w = (float) getWidth();
    float f = 10.0f, step = 10.0f;

    do
    {
        // Truncating the mapped position and then subtracting half a pixel centres the label. Any
        // label whose centre falls within 30 scaled pixels of the right edge is left out.
        const float p = std::trunc (mapLogarithmic (f, xMin, xMax, w)) - 0.5f;

        if (p < w - (float) T (30))
        {
            // Rounds to the nearest whole number, so 1000 prints as "1k" and 500 as "500".
            const auto text = f >= 1000.0f ? juce::String ((int) (f / 1000.0f + 0.5f)) + "k" : juce::String ((int) (f + 0.5f));
            labels.push_back ({ text, { (int) p - T (20) + T (0), T (0), T (40), T (22) } });
        }

        // From 10 with a step of 10, the loop visits 10, 20, 50, 100, 200, 500 and 1000. At 20 it
        // adds 20 and then 10 to reach 50. At 50 it adds 40 and 10 to reach 100, where the step
        // becomes 100. It then reaches 200, then 400 plus 100 gives 500, and 400 plus 100 gives
        // 1000. From there, 1100 ends the loop.
        if (f == 20.0f) f += 2.0f * step;
        if (f == 50.0f) f += 4.0f * step;
        if (f == 200.0f) f += 2.0f * step;
        if (f == 500.0f) f += 4.0f * step;
        if (f == 100.0f) step *= 10.0f;
        f += step;
    } while (f <= 1000.0f);

    return labels;
}

juce::String HorizontalRuler::tagText (float hz)
{
    if (hz <= 4.4f)
        return "DC";

    // Whole hertz below 1 kHz; above it one decimal of kilohertz, so 1234.5 Hz reads "1.2k" and
    // 4.4 Hz or less reads "DC".
    if (hz < 1000.0f)
        return juce::String ((int) (hz + 0.5f));

    return juce::String (hz / 1000.0f, 1) + "k";
}

void HorizontalRuler::paint (juce::Graphics& g)
{
    const float fontHeight = 15.0f * scale;

    for (const auto& label : tickLabels())
        drawRulerLabel (g, label.text, label.box.getX(), label.box.getY(), label.box.getWidth(), label.box.getHeight(),
                        juce::Justification::centred, RulerColours::tickLabel, fontHeight);

    if (! markerShown)
        return;

    const float s = scale;
    const auto t0 = (float) T (0);
    // The floor of 34 scaled pixels keeps the 40-pixel tag, which is centred on xm, from running
    // off the left edge at the lowest frequencies.
    const float xm = std::max (mapLogarithmic (markerValue, xMin, xMax, (float) getWidth()), 34.0f * s);

    g.setColour (RulerColours::tag);
    g.fillRoundedRectangle (t0 + xm - 20.0f * s, t0 + 4.0f * s, 40.0f * s, 20.0f * s, 2.0f * s);

    juce::Path pointer;

    // Above 4.4 Hz a small triangle above the tag points up at the marker. At DC it sits at the
    // tag's left side and points left.
    if (markerValue > 4.4f)
    {
        pointer.addTriangle (t0 + xm, t0, t0 + xm - 5.0f * s, 5.0f * s, t0 + xm + 5.0f * s, 5.0f * s);
    }
    else
    {
        const float left = t0 + xm - 20.0f * s;
        pointer.addTriangle (left, t0 + 9.0f * s, left - 5.0f * s, t0 + 14.0f * s, left, t0 + 19.0f * s);
    }

    g.fillPath (pointer);

    // Only frequencies above 4.4 Hz and above Nyquist take the darker label; "DC" never does.
    const auto colour = (markerValue > 4.4f && markerValue > nyquistFrequency) ? RulerColours::tagLabelBeyondNyquist
                                                                                : RulerColours::tagLabel;
    drawRulerLabel (g, tagText (markerValue), (int) xm - T (20) + T (0), T (0) + (int) (2.5f * s), T (40), T (22),
                    juce::Justification::centred, colour, fontHeight);
}

//==============================================================================
std::vector<RulerLabel> VerticalRuler::tickLabels() const
{
    std::vector<RulerLabel> labels;
    const auto h = (float) getHeight();
    // With the default range of -180 to 10 dB, top is 10 and bottom is -180, so n is 19. The loop
    // then labels 0 down to -170 in steps of 10, and those inside the bottom band are dropped.
    const float top = std::floor (yMax / 10.0f) * 10.0f;
    const float bottom = std::ceil (yMin / 10.0f) * 10.0f;
    const int n = (int) ((top - bottom) / 10.0f);

    // The top and bottom multiples of 10 get no label, nor does the band at
    // the bottom that holds the frequency ruler and the logo.
    for (int i = 1; i < n; ++i)
    {
        const float v = top - 10.0f * (float) i;
        const float y = h - mapLinear (v, yMin, yMax, h);

        if (y < h - (float) T (150))
            labels.push_back ({ juce::String (juce::roundToInt (v)),
                                { T (0) + (int) (8.5f * scale), (int) y - T (10), T (26), T (20) } });
    }

    return labels;
}

juce::String VerticalRuler::tagText (float db)
{
    // Halves away from zero; adding 0.0 turns -0 into 0.
    const double tenths = std::round ((double) db * 10.0) / 10.0 + 0.0;
    return juce::String (tenths, 1);
}

void VerticalRuler::paint (juce::Graphics& g)
{
    const float fontHeight = 15.0f * scale;

    for (const auto& label : tickLabels())
        drawRulerLabel (g, label.text, label.box.getX(), label.box.getY(), label.box.getWidth(), label.box.getHeight(),
                        juce::Justification::centredRight, RulerColours::tickLabel, fontHeight);

    if (! markerShown)
        return;

    const auto h = (float) getHeight();
    const float y = h - mapLinear (markerValue, yMin, yMax, h);

    // The tag is not drawn in the bottom 150 scaled pixels, the same band the tick labels leave
    // free.
    if (y > h - (float) T (150))
        return;

    const float s = scale;
    const auto t0 = (float) T (0);
    g.setColour (RulerColours::tag);
    g.fillRoundedRectangle (t0 + 6.0f * s, t0 + y - (float) T (10), 42.0f * s, 20.0f * s, 2.0f * s);

    juce::Path pointer;
    const auto tip = (float) T (48);
    pointer.addTriangle (tip, y - 5.0f * s, tip + 5.0f * s, y, tip, y + 5.0f * s);
    g.fillPath (pointer);

    drawRulerLabel (g, tagText (markerValue), T (0) - T (17) + (int) (16.0f * s), (int) (y - (float) T (10)), T (44), T (20),
                    juce::Justification::centredRight, RulerColours::tagLabel, fontHeight);
}
