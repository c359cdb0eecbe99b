#include "widgets/lookandfeel/DrawingHelpers.h"

namespace LnfDraw
{
void drawMenuScrollArrow (juce::Graphics& g, int width, int height, bool isScrollUpArrow,
                          juce::Colour background, juce::Colour arrow)
{
    const auto h = (float) height;
    g.setGradientFill (juce::ColourGradient (background, 0.0f, h * 0.5f,
                                             background.withAlpha ((juce::uint8) 0),
                                             0.0f, isScrollUpArrow ? h : 0.0f, false));
    g.fillRect (1, 1, width - 2, height - 2);

    const float centreX = (float) width * 0.5f;
    const float halfWidth = h * 0.3f;
    const float baseY = h * (isScrollUpArrow ? 0.6f : 0.3f);
    const float tipY = h * (isScrollUpArrow ? 0.3f : 0.6f);

    juce::Path triangle;
    triangle.addTriangle (centreX - halfWidth, baseY, centreX + halfWidth, baseY, centreX, tipY);
    g.setColour (arrow);
    g.fillPath (triangle);
}

void drawTooltipBox (juce::Graphics& g, const juce::TextLayout& layout, int width, int height,
                     juce::Colour background, juce::Colour outline)
{
    g.fillAll (background);
    g.setColour (outline);
    g.drawRect (0, 0, width, height, 1);
    layout.draw (g, juce::Rectangle<int> (width, height).toFloat());
}

juce::TextLayout layoutTooltip (const juce::String& text, const juce::Font& font, juce::Colour colour,
                                juce::Justification justification, float maxWidth)
{
    juce::AttributedString attributed;
    attributed.setJustification (justification);
    attributed.setWordWrap (juce::AttributedString::byWord);
    attributed.append (text, font, colour);

    juce::TextLayout layout;
    layout.createLayoutWithBalancedLineLengths (attributed, maxWidth);
    return layout;
}

int toggleTextWidth (const juce::ToggleButton& button, float fontHeight)
{
    const juce::Font font (fontHeight);
    return (int) std::ceil (font.getStringWidthFloat (button.getButtonText()));
}
} // namespace LnfDraw
