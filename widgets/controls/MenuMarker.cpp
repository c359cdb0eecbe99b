#include "widgets/controls/MenuMarker.h"

#include "widgets/style/IconFont.h"

void MenuMarker::paint (juce::Graphics& g)
{
    const auto area = getLocalBounds().toFloat();
    g.setColour (juce::Colour (0xff0084f2));
    g.fillRect (area);
    g.setColour (juce::Colours::white);
    drawIconGlyph (g, IconGlyph::exclamation, area.getHeight(), area);
}
