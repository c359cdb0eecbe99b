#include "widgets/lookandfeel/LookAndFeelContextMenu.h"

#include "widgets/lookandfeel/ColourTable.h"
#include "widgets/lookandfeel/DrawingHelpers.h"
#include "widgets/style/FontCache.h"

namespace looks
{
namespace
{
constexpr std::array<ColourRow, 20> contextMenuRows { {
    { juce::TextButton::buttonColourId, 0xffffffff },
    { juce::TextButton::buttonOnColourId, 0xffffffff },
    { juce::TextButton::textColourOffId, 0xffffffff },
    { juce::TextButton::textColourOnId, 0xffffffff },
    { juce::ToggleButton::textColourId, 0xffffffff },
    { juce::TextEditor::backgroundColourId, 0xffe0e0e0 },
    { juce::TextEditor::highlightColourId, 0xffaaaaaa },
    { juce::TextEditor::focusedOutlineColourId, 0x00000000 },
    { juce::Label::textColourId, 0xffffffff },
    { juce::Label::textWhenEditingColourId, 0xff000000 },
    { juce::PopupMenu::highlightedTextColourId, 0xff000000 },
    { juce::PopupMenu::highlightedBackgroundColourId, 0xffe0e0e0 },
    { juce::ComboBox::textColourId, 0xffffffff },
    { juce::ComboBox::backgroundColourId, 0xff000000 },
    { juce::Slider::thumbColourId, 0xffffffff },
    { juce::Slider::textBoxHighlightColourId, 0xffaaaaaa },
    { juce::TooltipWindow::backgroundColourId, 0xffffffff },
    { juce::DirectoryContentsDisplayComponent::highlightColourId, 0xffaaaaaa },
    { juce::CodeEditorComponent::highlightColourId, 0xffaaaaaa },
    { juce::ColourSelector::labelTextColourId, 0xffffffff },
} };

constexpr auto contextMenuColours = ColourTable::withRows (ColourTable::classicScheme, contextMenuRows);

// White rows, bold section headers, two-tone separators, filled sub-menu
// triangles; the row font is lowered to fit short rows.
PopupMenuStyle contextMenuStyle()
{
    MenuRowStyle rows;
    rows.separator = TwoToneSeparator { fixedPixels (4.0), juce::Colour (0x20000000), juce::Colour (0x10ffffff) };
    rows.inactiveFade = FadeByOpacity { 0.3f };
    rows.iconColumn.pad = scaledPixelsOf (5.5);

    PopupMenuStyle style;
    style.font = { &FontCache::getRegularFont, 14.0f };
    style.rows = rows;
    style.header = MenuHeaderStyle { { &FontCache::getBoldFont, 14.0f }, scaledPixelsOf (4.5), scaledPixelsOf (8.5) };
    style.rowSize.fontFitsStandardHeight = true;
    return style;
}

juce::TextLayout layoutTooltipText (const juce::String& text, juce::Colour colour)
{
    return LnfDraw::layoutTooltip (text, FontCache::getRegularFont (14.0f), colour,
                                   juce::Justification::centred, 200.0f);
}
} // namespace

LookAndFeelContextMenu::LookAndFeelContextMenu() : PopupMenuLookAndFeel (contextMenuStyle())
{
    applyColourTable (*this, contextMenuColours);
}

juce::Font LookAndFeelContextMenu::getDefaultFont()
{
    return FontCache::getRegularFont (14.0f);
}

juce::Typeface::Ptr LookAndFeelContextMenu::getTypefaceForFont (const juce::Font& font)
{
    if (auto typeface = FontCache::getRegularTypeface())
        return typeface;

    return PopupMenuLookAndFeel::getTypefaceForFont (font);
}

void LookAndFeelContextMenu::drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour&, bool, bool)
{
}

void LookAndFeelContextMenu::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    g.setFont (FontCache::getRegularFont (14.0f));

    const int width = button.getWidth();
    const int height = button.getHeight();
    const int yIndent = juce::jmin (4, juce::roundToInt ((double) height * 0.3));
    const int corner = juce::jmin (width, height) / 2;
    const int fontHeight = juce::roundToInt (14.0 * 0.6);
    const int leftIndent = juce::jmin (fontHeight, 2 + corner / (button.isConnectedOnLeft() ? 4 : 2));
    const int rightIndent = juce::jmin (fontHeight, 2 + corner / (button.isConnectedOnRight() ? 4 : 2));
    const int textWidth = width - leftIndent - rightIndent;
    const int textHeight = height - 2 * yIndent;
    const auto text = button.getButtonText();

    g.setColour (juce::Colour (0x55000000));
    g.drawFittedText (text, leftIndent + 1, yIndent + 1, textWidth, textHeight, juce::Justification::centred, 2);

    const auto colourId = button.getToggleState() ? juce::TextButton::textColourOnId : juce::TextButton::textColourOffId;
    g.setColour (LnfDraw::dimmedUnlessEnabled (button.findColour (colourId), button));
    g.drawFittedText (text, leftIndent, yIndent, textWidth, textHeight, juce::Justification::centred, 2);
}

void LookAndFeelContextMenu::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool, bool)
{
    g.setFont (g.getCurrentFont().withHeight (13.0f));

    const int width = button.getWidth();
    const int height = button.getHeight();
    const auto text = button.getButtonText();

    g.setColour (juce::Colour (0x55000000));
    g.drawFittedText (text, 27, 1, width - 28, height, juce::Justification::centredLeft, 10);
    g.setColour (button.findColour (juce::ToggleButton::textColourId));
    g.drawFittedText (text, 26, 0, width - 28, height, juce::Justification::centredLeft, 10);
}

void LookAndFeelContextMenu::changeToggleButtonWidthToFitText (juce::ToggleButton& button)
{
    const int height = button.getHeight();
    const int textWidth = LnfDraw::toggleTextWidth (button, juce::jmin ((float) height * 0.6f, 13.0f));
    button.setSize (textWidth + juce::jmin (height, 24) + 8, height);
}

void LookAndFeelContextMenu::drawTickBox (juce::Graphics&, juce::Component&, float, float, float, float,
                                          bool, bool, bool, bool)
{
}

void LookAndFeelContextMenu::drawComboBox (juce::Graphics&, int, int, bool, int, int, int, int, juce::ComboBox&)
{
}

juce::Font LookAndFeelContextMenu::getComboBoxFont (juce::ComboBox& box)
{
    return FontCache::getRegularFont (juce::jmin ((float) box.getHeight() * 0.85f, 15.0f));
}

juce::Label* LookAndFeelContextMenu::createComboBoxTextBox (juce::ComboBox&)
{
    return new juce::Label();
}

void LookAndFeelContextMenu::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    label.setBounds (1, 1, box.getWidth() - 2, box.getHeight() - 2);
    label.setFont (getComboBoxFont (box));
}

void LookAndFeelContextMenu::drawLabel (juce::Graphics&, juce::Label&)
{
}

juce::Font LookAndFeelContextMenu::getLabelFont (juce::Label&)
{
    return FontCache::getRegularFont (14.0f);
}

juce::Rectangle<int> LookAndFeelContextMenu::getTooltipBounds (const juce::String& text, juce::Point<int>,
                                                               juce::Rectangle<int>)
{
    const auto layout = layoutTooltipText (text, juce::Colours::black);
    return { 0, 0, (int) (layout.getWidth() + 6.0f), (int) (layout.getHeight() + 6.0f) };
}

void LookAndFeelContextMenu::drawTooltip (juce::Graphics& g, const juce::String& text, int width, int height)
{
    LnfDraw::drawTooltipBox (g, layoutTooltipText (text, findColour (juce::TooltipWindow::textColourId)), width, height,
                             findColour (juce::TooltipWindow::backgroundColourId),
                             findColour (juce::TooltipWindow::outlineColourId));
}
} // namespace looks
