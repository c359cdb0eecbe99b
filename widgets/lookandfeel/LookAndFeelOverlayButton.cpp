/*
 * Draws the overlays' buttons and labels as bold text with a white copy one pixel below, over no
 * background. The constructor applies a colour table built at compile time from the classic scheme
 * and the rows below. Every font size here is multiplied by `scale` when painting, so text follows
 * whatever value the owning overlay last wrote. Both classes' drawLabel go through
 * drawEmbossedLabel; they differ only in font size and in where the text colour comes from.
 */
#include "widgets/lookandfeel/LookAndFeelOverlayButton.h"

#include "widgets/lookandfeel/ColourTable.h"
#include "widgets/lookandfeel/DrawingHelpers.h"
#include "widgets/style/FontCache.h"

namespace looks
{
namespace
{
// Colour ids paired with ARGB values. They replace the matching entries of the classic scheme in
// overlayButtonColours; the constructor applies the result.
constexpr std::array<ColourRow, 24> overlayButtonRows { {
    { juce::TextButton::buttonColourId, 0xffffffff },
    { juce::TextButton::buttonOnColourId, 0xffffffff },
    { juce::TextButton::textColourOnId, 0xffffffff },
    { juce::TextButton::textColourOffId, 0xffffffff },
    { juce::TextEditor::highlightColourId, 0xff000000 },
    { juce::TextEditor::highlightedTextColourId, 0xffffffff },
    { juce::TextEditor::focusedOutlineColourId, 0xffffffff },
    { juce::PopupMenu::backgroundColourId, 0xff383838 },
    { juce::PopupMenu::textColourId, 0xffffffff },
    { juce::PopupMenu::headerTextColourId, 0x66ffffff },
    { juce::PopupMenu::highlightedBackgroundColourId, 0x99222222 },
    { juce::ComboBox::outlineColourId, 0x99808080 },
    { juce::ComboBox::textColourId, 0xffffffff },
    { juce::ComboBox::backgroundColourId, 0xff000000 },
    { juce::TextPropertyComponent::outlineColourId, 0x99808080 },
    { juce::ListBox::outlineColourId, 0x99808080 },
    { juce::Slider::thumbColourId, 0xffffffff },
    { juce::Slider::textBoxHighlightColourId, 0xff000000 },
    { juce::Slider::textBoxOutlineColourId, 0x99808080 },
    { juce::TooltipWindow::backgroundColourId, 0xffffffff },
    { juce::DirectoryContentsDisplayComponent::highlightColourId, 0xff000000 },
    { juce::CodeEditorComponent::highlightColourId, 0xff000000 },
    { juce::ColourSelector::labelTextColourId, 0xffffffff },
    { juce::Label::textWhenEditingColourId, 0xff000000 },
} };

// Evaluated at compile time, so building the table costs nothing at run time; each instance only
// applies it.
constexpr auto overlayButtonColours = ColourTable::withRows (ColourTable::classicScheme, overlayButtonRows);

// The colour of the lower copy drawn under every text in this file.
const juce::Colour emboss { 0xffffffff };

// The embossed label text of both look-and-feels: white one pixel lower,
// then the text, inside the label's border, on one line without squeezing.
void drawEmbossedLabel (juce::Graphics& g, juce::Label& label, const juce::Font& font, juce::Colour colour)
{
    // The background is filled before the edit check, so a label being edited still gets its
    // background colour while its editor draws the text.
    g.fillAll (label.findColour (juce::Label::backgroundColourId));

    if (label.isBeingEdited())
        return;

    const auto border = label.getBorderSize();
    const int width = label.getWidth();
    const int height = label.getHeight();
    g.setFont (font);

    g.setColour (emboss);
    // Both passes take the label's full width and height but start at the border's top-left, with
    // at most one line and no horizontal squeezing (minimum scale 1.0).
    g.drawFittedText (label.getText(), border.getLeft(), border.getTop() + 1, width, height,
                      label.getJustificationType(), 1, 1.0f);
    g.setColour (colour);
    g.drawFittedText (label.getText(), border.getLeft(), border.getTop(), width, height,
                      label.getJustificationType(), 1, 1.0f);
}
} // namespace

// Colours are set once here; changing a row above only affects instances created afterwards.
LookAndFeelOverlayButton::LookAndFeelOverlayButton()
{
    applyColourTable (*this, overlayButtonColours);
}

juce::Font LookAndFeelOverlayButton::getDefaultFont()
{
    // Same bold face and size that drawButtonText sets directly.
    return FontCache::getBoldFont (14.0f * scale);
}

// Deliberately empty, so the button's colour ids never show as a fill; only drawButtonText paints
// anything.
void LookAndFeelOverlayButton::drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour&, bool, bool)
{
}

void LookAndFeelOverlayButton::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    g.setFont (FontCache::getBoldFont (14.0f * scale));

    const int width = button.getWidth();
    const int height = button.getHeight();
    // Vertical inset capped at 4 px: a 10 px button gives round(3.0) = 3, and a 20 px button gives
    // min(4, 6) = 4. That leaves 20 - 8 = 12 px of text area.
    const int y = juce::jmin (4, juce::roundToInt (0.3 * height));
    const auto text = button.getButtonText();

    g.setColour (emboss);
    // The white copy goes down one pixel, inside a box one pixel narrower on each side, with at
    // most two lines.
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
    // Any of toggled, highlighted or pressed selects the dark colour; only the idle, untoggled
    // state is grey.
    const bool strong = button.getToggleState() || isHighlighted || isDown;

    g.setColour (emboss);
    // Left-aligned and allowed up to ten lines, unlike the two-line button text.
    g.drawFittedText (text, 0, 1, width, height, juce::Justification::centredLeft, 10);
    g.setColour (juce::Colour (strong ? 0xff000000 : 0xff999999));
    g.drawFittedText (text, 0, 0, width, height, juce::Justification::centredLeft, 10);
}

void LookAndFeelOverlayButton::drawLabel (juce::Graphics& g, juce::Label& label)
{
    // Disabled labels pass 0.5 to LnfDraw::withAlphaTimes on the label's own text colour.
    const double alpha = label.isEnabled() ? 1.0 : 0.5;
    drawEmbossedLabel (g, label, FontCache::getBoldFont (16.0f * scale),
                       LnfDraw::withAlphaTimes (label.findColour (juce::Label::textColourId), alpha));
}

void LookAndFeelBigLabel::drawLabel (juce::Graphics& g, juce::Label& label)
{
    // The colour is fixed, so the label's textColourId and its enabled state have no effect here.
    drawEmbossedLabel (g, label, FontCache::getBoldFont (24.0f * scale), juce::Colour (0xff111111));
}
} // namespace looks
