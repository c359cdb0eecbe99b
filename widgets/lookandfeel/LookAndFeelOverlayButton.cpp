#include "widgets/lookandfeel/LookAndFeelOverlayButton.h"

#include "widgets/style/FontCache.h"
#include "widgets/lookandfeel/ColourIds.h"
#include "widgets/lookandfeel/DrawingHelpers.h"

namespace
{
constexpr std::array<ColourIds::Row, 24> overlayButtonRows { {
    { 0x1000100, 0xffffffff }, // TextButton::buttonColourId
    { 0x1000101, 0xffffffff }, // TextButton::buttonOnColourId
    { 0x1000103, 0xffffffff }, // TextButton::textColourOnId
    { 0x1000102, 0xffffffff }, // TextButton::textColourOffId
    { 0x1000202, 0xff000000 }, // TextEditor::highlightColourId
    { 0x1000203, 0xffffffff }, // TextEditor::highlightedTextColourId
    { 0x1000206, 0xffffffff }, // TextEditor::focusedOutlineColourId
    { 0x1000700, 0xff383838 }, // PopupMenu::backgroundColourId
    { 0x1000600, 0xffffffff }, // PopupMenu::textColourId
    { 0x1000601, 0x66ffffff }, // PopupMenu::headerTextColourId
    { 0x1000900, 0x99222222 }, // PopupMenu::highlightedBackgroundColourId
    { 0x1000c00, 0x99808080 }, // ComboBox::outlineColourId
    { 0x1000a00, 0xffffffff }, // ComboBox::textColourId
    { 0x1000b00, 0xff000000 }, // ComboBox::backgroundColourId
    { 0x100e403, 0x99808080 }, // TextPropertyComponent::outlineColourId
    { 0x1002810, 0x99808080 }, // ListBox::outlineColourId
    { 0x1001300, 0xffffffff }, // Slider::thumbColourId
    { 0x1001600, 0xff000000 }, // Slider::textBoxHighlightColourId
    { 0x1001700, 0x99808080 }, // Slider::textBoxOutlineColourId
    { 0x1001b00, 0xffffffff }, // TooltipWindow::backgroundColourId
    { 0x1000540, 0xff000000 }, // DirectoryContentsDisplayComponent::highlightColourId
    { 0x1004502, 0xff000000 }, // CodeEditorComponent::highlightColourId
    { 0x1007001, 0xffffffff }, // ColourSelector::labelTextColourId
    { 0x1000284, 0xff000000 }, // Label::textWhenEditingColourId
} };

constexpr auto overlayButtonColours = ColourIds::withRows (ColourIds::classicScheme, overlayButtonRows);

const juce::Colour emboss { 0xffffffff };

// The embossed label text of both look-and-feels: white one pixel lower,
// then the text, inside the label's border, on one line without squeezing.
void drawEmbossedLabel (juce::Graphics& g, juce::Label& label, const juce::Font& font, juce::Colour colour)
{
    g.fillAll (label.findColour (juce::Label::backgroundColourId));

    if (label.isBeingEdited())
        return;

    const auto border = label.getBorderSize();
    const int width = label.getWidth();
    const int height = label.getHeight();
    g.setFont (font);

    g.setColour (emboss);
    g.drawFittedText (label.getText(), border.getLeft(), border.getTop() + 1, width, height,
                      label.getJustificationType(), 1, 1.0f);
    g.setColour (colour);
    g.drawFittedText (label.getText(), border.getLeft(), border.getTop(), width, height,
                      label.getJustificationType(), 1, 1.0f);
}
} // namespace

LookAndFeelOverlayButton::LookAndFeelOverlayButton()
{
    ColourIds::apply (*this, overlayButtonColours);
}

juce::Font LookAndFeelOverlayButton::getDefaultFont()
{
    return FontCache::getBoldFont (14.0f * scale);
}

void LookAndFeelOverlayButton::drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour&, bool, bool)
{
}

void LookAndFeelOverlayButton::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    g.setFont (FontCache::getBoldFont (14.0f * scale));

    const int width = button.getWidth();
    const int height = button.getHeight();
    const int y = juce::jmin (4, juce::roundToInt (0.3 * height));
    const auto text = button.getButtonText();

    g.setColour (emboss);
    g.drawFittedText (text, 1, y + 1, width - 2, height - 2 * y, juce::Justification::centred, 2);
    g.setColour (juce::Colour (0xff111111));
    g.drawFittedText (text, 1, y, width - 2, height - 2 * y, juce::Justification::centred, 2);
}

void LookAndFeelOverlayButton::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool isHighlighted,
                                                 bool isDown)
{
    g.setFont (FontCache::getBoldFont (16.0f * scale));

    const int width = button.getWidth();
    const int height = button.getHeight();
    const auto text = button.getButtonText();
    const bool strong = button.getToggleState() || isHighlighted || isDown;

    g.setColour (emboss);
    g.drawFittedText (text, 0, 1, width, height, juce::Justification::centredLeft, 10);
    g.setColour (juce::Colour (strong ? 0xff000000 : 0xff999999));
    g.drawFittedText (text, 0, 0, width, height, juce::Justification::centredLeft, 10);
}

void LookAndFeelOverlayButton::drawLabel (juce::Graphics& g, juce::Label& label)
{
    const double alpha = label.isEnabled() ? 1.0 : 0.5;
    drawEmbossedLabel (g, label, FontCache::getBoldFont (16.0f * scale),
                       LnfDraw::withAlphaTimes (label.findColour (juce::Label::textColourId), alpha));
}

void LookAndFeelBigLabel::drawLabel (juce::Graphics& g, juce::Label& label)
{
    drawEmbossedLabel (g, label, FontCache::getBoldFont (24.0f * scale), juce::Colour (0xff111111));
}
