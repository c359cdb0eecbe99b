#include "widgets/controls/MouseToggleButton.h"

#include "widgets/style/FontCache.h"

namespace
{
// A computer mouse seen from above, in units of about 254 x 475: the body,
// its two buttons, the wheel between them and the cable leaving the top.
// Built as strokes of one outline, so the filled shape has its holes under
// the non-zero winding rule.
juce::Path makeMouseIcon()
{
    constexpr float line = 22.0f;
    constexpr float left = line / 2.0f;
    constexpr float right = 254.0f - line / 2.0f;
    constexpr float top = 148.0f;
    constexpr float bottom = 475.0f - line / 2.0f;
    constexpr float centreX = 127.0f;
    constexpr float buttonsBottom = 290.0f;

    juce::Path outline;
    outline.addRoundedRectangle (left, top, right - left, bottom - top, 104.0f);

    outline.startNewSubPath (left, buttonsBottom);
    outline.lineTo (right, buttonsBottom);
    outline.startNewSubPath (centreX, top);
    outline.lineTo (centreX, buttonsBottom);

    outline.startNewSubPath (centreX, top);
    outline.cubicTo (centreX, 110.0f, 175.0f, 100.0f, 175.0f, 64.0f);
    outline.cubicTo (175.0f, 32.0f, centreX, 30.0f, centreX, line / 2.0f);

    juce::Path icon;
    juce::PathStrokeType (line, juce::PathStrokeType::curved, juce::PathStrokeType::butt)
        .createStrokedPath (icon, outline);

    icon.addRoundedRectangle (centreX - 17.0f, 180.0f, 34.0f, 70.0f, 17.0f);
    icon.setUsingNonZeroWinding (true);
    return icon;
}

juce::Font wordFont (int height)
{
    juce::Font font;

    if (auto typeface = FontCache::getRegularTypeface())
        font = juce::Font (typeface);

    font.setHeight ((float) height);
    return font;
}
} // namespace

MouseToggleButton::MouseToggleButton() : mouseIcon (makeMouseIcon())
{
    setRepaintsOnMouseActivity (true);
}

void MouseToggleButton::paintButton (juce::Graphics& g, bool, bool)
{
    const int w = getWidth();
    const int h = getHeight();
    const bool on = getToggleState();
    const juce::String leftWord = on ? "Continuous" : "Stepped";
    const juce::String rightWord = on ? "Stepped" : "Continuous";
    const int leftEnd = (int) (w * 0.3);
    const int rightStart = (int) (w * 0.7);

    g.setFont (wordFont (h / 4));

    // The white copy one pixel higher shows as a light edge above the black text.
    for (const auto& [colour, baseline] : { std::pair { juce::Colour (0xffffffff), h / 3 - 1 },
                                            std::pair { juce::Colour (0xff000000), h / 3 } })
    {
        g.setColour (colour);
        g.drawSingleLineText (leftWord, leftEnd, baseline, juce::Justification::right);
        g.drawSingleLineText (rightWord, rightStart, baseline, juce::Justification::left);
    }

    const juce::Rectangle<float> iconArea ((float) (int) (w * 0.2), 0.0f, (float) (int) (w * 0.6), (float) h);
    g.setColour (juce::Colour (0xff202020));
    g.fillPath (mouseIcon, mouseIcon.getTransformToScaleToFit (iconArea, true, juce::Justification::centred));
}
