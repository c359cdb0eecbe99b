#pragma once

// Scaffolding, removed when the overlay look-and-feel family is merged: the
// help bubble's text-field look is built on another branch. Until then this
// stands for it with the same visible result: white field, no frame, black text.
#include "widgets/base/Scalable.h"

namespace pending
{
class LfBubbleTextEditor : public juce::ScalableLookAndFeel
{
public:
    LfBubbleTextEditor()
    {
        setColour (juce::TextEditor::textColourId, juce::Colour (0xff000000));
        setColour (juce::TextEditor::backgroundColourId, juce::Colour (0xffffffff));
    }

    void fillTextEditorBackground (juce::Graphics& g, int width, int height, juce::TextEditor&) override
    {
        g.setColour (juce::Colour (0xffffffff));
        g.fillRect (0, 0, width, height);
    }

    void drawTextEditorOutline (juce::Graphics&, int, int, juce::TextEditor&) override {}
};
} // namespace pending
