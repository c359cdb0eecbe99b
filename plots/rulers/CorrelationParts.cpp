/*
 * Paints the five labels of the correlation scale and the caption of the correlation bars. labels
 * computes the label boxes from the current height, and paint draws whatever it returns.
 */
#include "plots/rulers/CorrelationParts.h"

#include <cmath>

std::vector<RulerLabel> CorrelationRuler::labels() const
{
    static const char* const texts[] = { "-1", "-0.5", "0", "0.5", "1" };
    const int margin = scaledPixels (10, scale);
    const int span = getHeight() - 2 * margin;
    const double step = span * 0.25;
    std::vector<RulerLabel> result;

    for (int i = 0; i < 5; ++i)
    {
        // Quarter positions rounded halves away from zero.
        const int y = span - (int) std::round (i * step);
        result.push_back ({ texts[i], { scaledPixels (0, scale), y, scaledPixels (26, scale), scaledPixels (20, scale) } });
    }

    return result;
}

void CorrelationRuler::paint (juce::Graphics& g)
{
    for (const auto& label : labels())
        drawRulerLabel (g, label.text, label.box.getX(), label.box.getY(), label.box.getWidth(), label.box.getHeight(),
                        juce::Justification::centredRight, RulerColours::tickLabel, 15.0f * scale);
}

void CorrelationTitle::paint (juce::Graphics& g)
{
    drawRulerLabel (g, caption, scaledPixels (0, scale), 0, getWidth(), getHeight() - (int) (2.5f * scale),
                    juce::Justification::centredRight, juce::Colour (0x22ffffff), 15.0f * scale);
}
