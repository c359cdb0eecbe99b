#pragma once

#include "widgets/base/Scalable.h"

// Draws a ruler text into a box with the semibold face at the given height,
// shortening too long text with an ellipsis. Message thread.
void drawRulerLabel (juce::Graphics& g, const juce::String& text, int x, int y, int width, int height,
                     juce::Justification justification, juce::Colour colour, float fontHeight);

// The colours of the rulers and the correlation parts.
namespace RulerColours
{
inline const juce::Colour tickLabel { 0xffb0b0b0 };
// The accent colour 0xff99ccff with half its saturation, then 0.3 of its brightness.
inline const juce::Colour tag { 0xff3d454c };
inline const juce::Colour tagLabel { 0xffffffff };
// The tag label above the Nyquist frequency: each byte * 0.45454544, truncated.
inline const juce::Colour tagLabelBeyondNyquist { 0xff737373 };
} // namespace RulerColours

// An axis ruler of the analyser display: the labels of one axis and an
// optional cursor tag with the exact value under the mouse. Software drawn,
// buffered to an image, transparent to the mouse. Message thread.
class Ruler : public ScalableComponent
{
public:
    Ruler();

    // Level range first, then frequency range; repaints only on a change.
    void setRange (float newYMin, float newYMax, float newXMin, float newXMax);
    // The frequency above which the tag's label is drawn darker.
    void setNyquistFrequency (float hz);
    // Value and visibility of the cursor tag; repaints when the tag is or was shown.
    void setCursorMarker (float value, bool shown);

    [[nodiscard]] float getXMin() const noexcept { return xMin; }
    [[nodiscard]] float getXMax() const noexcept { return xMax; }
    [[nodiscard]] float getYMin() const noexcept { return yMin; }
    [[nodiscard]] float getYMax() const noexcept { return yMax; }
    [[nodiscard]] float getNyquistFrequency() const noexcept { return nyquistFrequency; }
    [[nodiscard]] float getMarkerValue() const noexcept { return markerValue; }
    [[nodiscard]] bool isMarkerShown() const noexcept { return markerShown; }

    void paint (juce::Graphics&) override {}
    void resized() override {}

protected:
    // trunc ((n + 0.5) * scale)
    [[nodiscard]] int T (double n) const { return scaledPixels (n, scale); }

    float xMin = 20.0f, xMax = 40000.0f;
    float yMin = -180.0f, yMax = 10.0f;
    float nyquistFrequency = 0.0f;
    float markerValue = 2.0f;
    bool markerShown = false;
};

// A label placed on the frequency axis.
struct RulerLabel
{
    juce::String text;
    juce::Rectangle<int> box;
};

// The frequency labels under the plot (10, 20, 50, 100, 200, 500, 1k) and the
// frequency tag.
class HorizontalRuler : public Ruler
{
public:
    // The tick labels that paint draws, for a ruler of its current size.
    [[nodiscard]] std::vector<RulerLabel> tickLabels() const;
    // The tag's label text ("DC" at or below 4.4 Hz).
    [[nodiscard]] static juce::String tagText (float hz);

    void paint (juce::Graphics&) override;
};

// The level labels at the left edge of the display and the level tag.
class VerticalRuler : public Ruler
{
public:
    [[nodiscard]] std::vector<RulerLabel> tickLabels() const;
    // The tag's label: the value to one decimal ("-23.5", "0.0").
    [[nodiscard]] static juce::String tagText (float db);

    void paint (juce::Graphics&) override;
};
