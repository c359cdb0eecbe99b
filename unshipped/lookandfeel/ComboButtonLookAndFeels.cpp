/*
 * Paints three combo-like controls on a shared rounded body: a text button with a drop arrow, a
 * colour button whose swatch follows a SubMenuComboButton's selected index, and a ComboBox that
 * shows a trace swatch instead of text. drawComboBody and swatchArea build the same body
 * rectangle, 1.5 pixels in from the top and bottom, so the swatch always sits inside the body. A
 * disabled control is drawn inside a 0.3 transparency layer, and each path that opens the layer
 * closes it.
 */
#include "unshipped/lookandfeel/ComboButtonLookAndFeels.h"

#include "unshipped/controls/SubMenuComboButton.h"
#include "widgets/style/FontCache.h"
#include "unshipped/style/TraceSwatch.h"

#include <algorithm>

namespace looks
{
namespace
{
// The drop-down arrow of LookAndFeelCustom's combo box, at the right edge.
void drawDropArrow (juce::Graphics& g, float width, float height, float s, juce::Colour colour)
{
    // The triangle points down from its base at ay. At scale 1 and height 24, ay is 10 and the tip
    // is at 15.
    const float ay = (height - 4.0f * s) * 0.5f;
    juce::Path arrow;
    arrow.addTriangle (width - 12.0f * s, ay, width - 6.0f * s, ay, width - 9.0f * s, ay + 5.0f * s);
    g.setColour (colour.withMultipliedAlpha (0.5f));
    g.fillPath (arrow);
}
} // namespace

//==============================================================================
void LookAndFeelComboButton::drawComboBody (juce::Graphics& g, juce::Component& component, int width, int height,
                                            bool isHighlighted, bool isDown)
{
    const float s = scale;
    // The height loses 1.5 pixels at the top and the bottom; negative sizes clamp to 0.
    const juce::Rectangle<float> body (0.0f, 1.5f, (float) std::max (width, 0), (float) std::max (height - 3, 0));

    g.setColour (component.findColour (juce::ComboBox::backgroundColourId));
    g.fillRoundedRectangle (body, 3.0f * s);

    if (component.isEnabled() && (isHighlighted || isDown))
    {
        // A white overlay lightens the body: 0x24 when pressed, 0x12 when only hovered, and none
        // when disabled.
        g.setColour (juce::Colours::white.withAlpha ((juce::uint8) (isDown ? 0x24 : 0x12)));
        g.fillRoundedRectangle (body, 3.0f * s);
    }
}

juce::Rectangle<float> LookAndFeelComboButton::swatchArea (int width, int height) const
{
    // The inset is truncated to whole pixels: scale 1 gives 4, and scale 2 gives 9.
    const float inset = (float) (int) (4.5 * (double) scale);
    return juce::Rectangle<float> (0.0f, 1.5f, (float) std::max (width, 0), (float) std::max (height - 3, 0))
        .reduced (inset);
}

void LookAndFeelComboButton::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                                   bool isHighlighted, bool isDown)
{
    const bool dimmed = ! button.isEnabled();

    if (dimmed)
        g.beginTransparencyLayer (0.3f);

    drawComboBody (g, button, button.getWidth(), button.getHeight(), isHighlighted, isDown);
    drawDropArrow (g, (float) button.getWidth(), (float) button.getHeight(), scale,
                   button.findColour (juce::ComboBox::textColourId));

    if (dimmed)
        g.endTransparencyLayer();
}

void LookAndFeelComboButton::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    // The text dims through its own alpha rather than a transparency layer.
    const float k = button.isEnabled() ? 1.0f : 0.3f;
    const int x = (int) (4.5 * (double) scale);
    // The right margin of 16.5 scaled pixels clears the arrow, which starts 12 scaled pixels from
    // the edge. Before truncating, the text may be squeezed to 0.8 of its width on a single line.
    const int right = (int) (16.5 * (double) scale);

    g.setColour (button.findColour (juce::ComboBox::textColourId).withMultipliedAlpha (k));
    g.setFont (FontCache::getSemiBoldFont (16.0f * scale));
    g.drawFittedText (button.getButtonText(), x, 0, std::max (button.getWidth() - x - right, 0),
                      std::max (button.getHeight() - 1, 0), juce::Justification::centredLeft, 1, 0.8f);
}

//==============================================================================
void LookAndFeelColourComboButton::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                                         bool isHighlighted, bool isDown)
{
    const bool dimmed = ! button.isEnabled();

    if (dimmed)
        g.beginTransparencyLayer (0.3f);

    drawComboBody (g, button, button.getWidth(), button.getHeight(), isHighlighted, isDown);

    const auto area = swatchArea (button.getWidth(), button.getHeight());

    // Only a SubMenuComboButton has a selected index; any other button is filled with its
    // buttonColourId.
    if (auto* combo = dynamic_cast<SubMenuComboButton*> (&button))
    {
        g.setFillType (TraceSwatch::fillFor (combo->getSelectedIndex(), area));
        g.fillRoundedRectangle (area, 2.0f * scale);
    }
    else
    {
        g.setColour (button.findColour (juce::TextButton::buttonColourId));
        g.fillRoundedRectangle (area, 2.0f * scale);
    }

    if (dimmed)
        g.endTransparencyLayer();
}

void LookAndFeelColourComboButton::drawButtonText (juce::Graphics&, juce::TextButton&, bool, bool)
{
}

//==============================================================================
void LookAndFeelStyleComboButton::drawComboBox (juce::Graphics& g, int width, int height, bool isButtonDown, int, int,
                                                int, int, juce::ComboBox& box)
{
    const bool dimmed = ! box.isEnabled();

    if (dimmed)
        g.beginTransparencyLayer (0.3f);

    // Hover is checked with children included, since the box's label covers it.
    drawComboBody (g, box, width, height, box.isMouseOver (true), isButtonDown);

    // Ids here start at 1, so id 1 is style 0; with nothing selected, id 0 gives -1.
    const int styleIndex = box.getSelectedId() - 1;
    TraceSwatch::draw (g, swatchArea (width, height), swatchColourIndex, styleIndex);

    if (dimmed)
        g.endTransparencyLayer();
}

void LookAndFeelStyleComboButton::drawLabel (juce::Graphics& g, juce::Label& label)
{
    // A label inside a combo box draws nothing, so no text covers the swatch. Any other label
    // draws as LookAndFeelCustom draws it.
    if (dynamic_cast<juce::ComboBox*> (label.getParentComponent()) != nullptr)
        return;

    LookAndFeelCustom::drawLabel (g, label);
}
} // namespace looks
