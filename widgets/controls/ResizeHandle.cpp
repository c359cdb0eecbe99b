/*
 * Fills the button's lower-right half with a faint white triangle, whatever the button's state.
 */
#include "widgets/controls/ResizeHandle.h"

void ResizeHandle::paintButton (juce::Graphics& g, bool, bool)
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    juce::Path grip;
    grip.addTriangle (0.0f, h, w, h, w, 0.0f);
    g.setColour (juce::Colour (0x2bffffff));
    g.fillPath (grip);
}
