/*
 * Dark toolbar look-and-feel: gradient button bodies with shadowed white text, a dark popup menu,
 * tooltips, combo boxes and labels. The constructor passes toolbarMenuStyle to
 * PopupMenuLookAndFeel, then applies the colour table. Buttons, toggles and combo boxes all paint
 * through drawToolbarButtonBody, and most text goes through drawShadowedText. The A/B and symbol
 * subclasses reuse those two helpers and change only the text. Sizes follow `scale` when painting,
 * except getDefaultFont. drawComboBox writes the popup menu background colour into this
 * look-and-feel as it paints.
 */
#include "widgets/lookandfeel/LookAndFeelToolbar.h"

#include "widgets/lookandfeel/ColourTable.h"
#include "widgets/lookandfeel/DrawingHelpers.h"
#include "widgets/style/FontCache.h"
#include "widgets/style/IconFont.h"

namespace looks
{
namespace
{
// Colour ids paired with ARGB values, overriding the classic scheme in toolbarColours.
constexpr std::array<ColourRow, 27> toolbarRows { {
    { juce::TextButton::buttonColourId, 0xff666666 },
    { juce::TextButton::buttonOnColourId, 0xffffffff },
    { juce::TextButton::textColourOffId, 0xffffffff },
    { juce::TextButton::textColourOnId, 0xffffffff },
    { juce::ToggleButton::textColourId, 0xffffffff },
    { juce::TextEditor::highlightColourId, 0xff000000 },
    { juce::TextEditor::highlightedTextColourId, 0xffffffff },
    { juce::TextEditor::focusedOutlineColourId, 0xff666666 },
    { juce::Label::textColourId, 0xffffffff },
    { juce::Label::textWhenEditingColourId, 0xff000000 },
    { juce::PopupMenu::backgroundColourId, 0xff323232 },
    { juce::PopupMenu::textColourId, 0xffffffff },
    { juce::PopupMenu::headerTextColourId, 0x66ffffff },
    { juce::PopupMenu::highlightedBackgroundColourId, 0x99222222 },
    { juce::ComboBox::textColourId, 0xffffffff },
    { juce::ComboBox::backgroundColourId, 0xff000000 },
    { juce::ComboBox::outlineColourId, 0x99808080 },
    { juce::TextPropertyComponent::outlineColourId, 0x99808080 },
    { juce::ListBox::outlineColourId, 0x99808080 },
    { juce::Slider::thumbColourId, 0xff666666 },
    { juce::Slider::textBoxHighlightColourId, 0xff000000 },
    { juce::Slider::textBoxOutlineColourId, 0x99808080 },
    { juce::TooltipWindow::backgroundColourId, 0xffffffff },
    { juce::Toolbar::separatorColourId, 0x20000000 },
    { juce::DirectoryContentsDisplayComponent::highlightColourId, 0xff000000 },
    { juce::CodeEditorComponent::highlightColourId, 0xff000000 },
    { juce::ColourSelector::labelTextColourId, 0xffffffff },
} };

// Built at compile time and applied once by the constructor.
constexpr auto toolbarColours = ColourTable::withRows (ColourTable::classicScheme, toolbarRows);

// A dark framed menu; rows as the context menu's with wider separators, a
// font that keeps its size and shortcut texts in their own small font.
PopupMenuStyle toolbarMenuStyle()
{
    MenuRowStyle rows;
    // The separator height is scaledPixelsOf (15.5), drawn in two colours, one dark and one light.
    rows.separator = TwoToneSeparator { scaledPixelsOf (15.5), juce::Colour (0x33000000), juce::Colour (0x22ffffff) };
    rows.inactiveFade = FadeByOpacity { 0.3f };
    // The 14 px menu font keeps its size instead of being fitted to each row's height.
    rows.fitFontToRow = false;
    rows.iconColumn.pad = scaledPixelsOf (4.5);
    rows.textRightTrim = scaledPixelsOf (3.5);
    // Shortcut texts use their own regular 11 px font.
    rows.shortcutFont = MenuFont { &FontCache::getRegularFont, 11.0f };

    PopupMenuStyle style;
    style.font = { &FontCache::getRegularFont, 14.0f };
    style.frame = MenuFrame { juce::Colour (0x33000000), juce::Colour (0x33ffffff) };
    style.rows = rows;
    return style;
}

// Drawn one pixel right of and one pixel below button text by drawShadowedText.
const juce::Colour textShadow { 0x55000000 };

juce::TextLayout layoutTooltipText (const juce::String& text, juce::Colour colour, float scale)
{
    // Centred text in the 13 * scale regular font, wrapped at scaledPixels (360.0, scale).
    // getTooltipBounds and drawTooltip both call this, so the measured box and the drawn text
    // match.
    return LnfDraw::layoutTooltip (text, FontCache::getRegularFont (13.0f * scale), colour,
                                   juce::Justification::centred, (float) scaledPixels (360.0, scale));
}

void fillVertical (juce::Graphics& g, juce::Colour top, float topY, juce::Colour bottom, float bottomY,
                   juce::Rectangle<float> area, float corner)
{
    // The gradient runs only vertically, from topY to bottomY at x = 0, whatever the area's
    // position.
    g.setGradientFill (juce::ColourGradient (top, 0.0f, topY, bottom, 0.0f, bottomY, false));
    g.fillRoundedRectangle (area, corner);
}
} // namespace

LookAndFeelToolbar::LookAndFeelToolbar() : PopupMenuLookAndFeel (toolbarMenuStyle())
{
    // The menu style has to reach the base constructor; the colour table is applied only after it.
    applyColourTable (*this, toolbarColours);
}

juce::Font LookAndFeelToolbar::getDefaultFont()
{
    // Unlike every other font here, this one is not multiplied by `scale`.
    return FontCache::getRegularFont (14.0f);
}

void LookAndFeelToolbar::drawToolbarButtonBody (juce::Graphics& g, float x, float y, float w, float h,
                                                bool pressed, bool enabled, juce::Colour base) const
{
    // Five darker shades of the base colour, from 0.34 to 0.7 of its brightness.
    auto c52 = base.withMultipliedBrightness (0.52f);
    auto c34 = base.withMultipliedBrightness (0.34f);
    auto c70 = base.withMultipliedBrightness (0.7f);
    auto c64 = base.withMultipliedBrightness (0.64f);
    auto c36 = base.withMultipliedBrightness (0.36f);

    if (pressed)
        for (auto* c : { &base, &c52, &c34, &c70, &c64, &c36 })
            *c = c->withMultipliedBrightness (0.7f);

    if (! enabled)
    {
        // When disabled, only the outer top shade loses alpha (LnfDraw::withAlphaTimes with 0.5);
        // the other five are darkened to half brightness instead.
        c52 = LnfDraw::withAlphaTimes (c52, 0.5);

        for (auto* c : { &base, &c34, &c70, &c64, &c36 })
            *c = c->withMultipliedBrightness (0.5f);
    }

    const float corner = 3.0f * scale;
    // Three rounded layers: the full outer shape, a face narrower by three pixels on the right,
    // and an inner face inset two pixels from top and left. The gradient stops are absolute (1 to
    // h - 1), so they fit the body only when y is 0, which is what every caller here passes.
    fillVertical (g, c52, 1.0f, c34, h - 1.0f, { x + 1.0f, y + 1.0f, w - 2.0f, h - 1.0f }, corner);
    fillVertical (g, base, 1.0f, c70, h - 3.0f, { x + 1.0f, y + 1.0f, w - 4.0f, h - 2.0f }, corner);
    fillVertical (g, c64, 2.0f, c36, h - 3.0f, { x + 2.0f, y + 2.0f, w - 4.0f, h - 3.0f }, corner);
}

juce::Typeface::Ptr LookAndFeelToolbar::getTypefaceForFont (const juce::Font& font)
{
    // Every font resolves to the cached regular typeface whenever it exists, whatever face was
    // requested; only without one does the base lookup run.
    if (auto typeface = FontCache::getRegularTypeface())
        return typeface;

    return PopupMenuLookAndFeel::getTypefaceForFont (font);
}

int LookAndFeelToolbar::textIndent (int height)
{
    // Capped at 4 px: 10 px heights give 3, and 14 px or more give 4.
    return juce::jmin (4, juce::roundToInt ((double) height * 0.3));
}

void LookAndFeelToolbar::drawShadowedText (juce::Graphics& g, const juce::String& text, int width, int height,
                                           int dx, juce::Colour shadow, juce::Colour colour)
{
    const int indent = textIndent (height);
    g.setColour (shadow);
    // The shadow sits one pixel right of and one pixel below the text. dx moves both copies
    // sideways together, which drawStateButton uses to place A and B.
    g.drawFittedText (text, 2 + dx, indent + 1, width - 2, height - 2 * indent, juce::Justification::centred, 2);
    g.setColour (colour);
    g.drawFittedText (text, 1 + dx, indent, width - 2, height - 2 * indent, juce::Justification::centred, 2);
}

juce::Colour LookAndFeelToolbar::buttonTextColour (juce::Button& button)
{
    const auto id = button.getToggleState() ? juce::TextButton::textColourOnId : juce::TextButton::textColourOffId;
    // The on or off text colour by toggle state, adjusted by LnfDraw::dimmedUnlessEnabled for
    // disabled buttons.
    return LnfDraw::dimmedUnlessEnabled (button.findColour (id), button);
}

void LookAndFeelToolbar::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&, bool,
                                               bool isDown)
{
    // The colour passed in and the highlight flag are ignored; the body always comes from
    // buttonColourId and looks pressed only while down.
    drawToolbarButtonBody (g, 0.0f, 0.0f, (float) button.getWidth(), (float) button.getHeight(), isDown,
                           button.isEnabled(), button.findColour (juce::TextButton::buttonColourId));
}

void LookAndFeelToolbar::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    g.setFont (FontCache::getRegularFont (14.0f * scale));
    drawShadowedText (g, button.getButtonText(), button.getWidth(), button.getHeight(), 0, textShadow,
                      buttonTextColour (button));
}

void LookAndFeelToolbar::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool, bool isDown)
{
    // A toggled-on button keeps the pressed body, so its state shows without a tick box.
    drawToolbarButtonBody (g, 0.0f, 0.0f, (float) button.getWidth(), (float) button.getHeight(),
                           isDown || button.getToggleState(), button.isEnabled(),
                           button.findColour (juce::TextButton::buttonColourId));
    // Keeps the current font's face and changes only its height.
    g.setFont (g.getCurrentFont().withHeight (14.0f * scale));
    drawShadowedText (g, button.getButtonText(), button.getWidth(), button.getHeight(), 0, textShadow,
                      buttonTextColour (button));
}

void LookAndFeelToolbar::changeToggleButtonWidthToFitText (juce::ToggleButton& button)
{
    const int height = button.getHeight();
    // Width = measured text + min (height, 24) + 8. For example, a 20 px toggle measures text at
    // min (12, 13) = 12 px and adds 28; a 40 px toggle measures at 13 px and adds 32.
    const int textWidth = LnfDraw::toggleTextWidth (button, juce::jmin ((float) height * 0.6f, 13.0f));
    button.setSize (textWidth + juce::jmin (height, 24) + 8, height);
}

// Empty: toolbar toggles show no tick box, only the body and the text from drawToggleButton.
void LookAndFeelToolbar::drawTickBox (juce::Graphics&, juce::Component&, float, float, float, float,
                                      bool, bool, bool, bool)
{
}

void LookAndFeelToolbar::fillTextEditorBackground (juce::Graphics& g, int width, int height, juce::TextEditor& editor)
{
    g.setColour (editor.findColour (juce::TextEditor::backgroundColourId));
    // The corner radius is a fixed 2 px and does not follow `scale`.
    g.fillRoundedRectangle (0.0f, 0.0f, (float) width, (float) height, 2.0f);
}

void LookAndFeelToolbar::drawTextEditorOutline (juce::Graphics& g, int width, int height, juce::TextEditor& editor)
{
    // The outline comes from LookAndFeel_V2 and uses this table's focused-outline colour.
    juce::LookAndFeel_V2::drawTextEditorOutline (g, width, height, editor);
}

void LookAndFeelToolbar::drawComboBox (juce::Graphics& g, int width, int height, bool, int, int, int, int,
                                       juce::ComboBox& box)
{
    // A combo box never looks pressed; it only dims when disabled.
    drawToolbarButtonBody (g, 0.0f, 0.0f, (float) width, (float) height, false, box.isEnabled(),
                           box.findColour (juce::TextButton::buttonColourId));
    // The box's menu opens with this look-and-feel: it takes the box's own menu colour.
    setColour (juce::PopupMenu::backgroundColourId, box.findColour (juce::PopupMenu::backgroundColourId));
}

juce::Font LookAndFeelToolbar::getComboBoxFont (juce::ComboBox&)
{
    return FontCache::getRegularFont (14.0f * scale);
}

juce::Label* LookAndFeelToolbar::createComboBoxTextBox (juce::ComboBox&)
{
    // A plain label; the combo box takes ownership and then positions it through
    // positionComboBoxText.
    return new juce::Label();
}

void LookAndFeelToolbar::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    // Inset 8 scaled pixels on each side and 1 px at the top and bottom, with the font reset to
    // match getComboBoxFont.
    label.setBounds (scaledPixels (8.0, scale), 1, box.getWidth() - scaledPixels (16.0, scale), box.getHeight() - 2);
    label.setFont (FontCache::getRegularFont (14.0f * scale));
}

void LookAndFeelToolbar::drawLabel (juce::Graphics& g, juce::Label& label)
{
    g.fillAll (label.findColour (juce::Label::backgroundColourId));

    // An editing label shows only its background; its editor draws the text.
    if (label.isBeingEdited())
        return;

    const auto font = FontCache::getRegularFont (14.0f * scale);
    // Lines = the label's height divided by the font height, rounded down and at least 1. A 30 px
    // label with a 14 px font gets 2.
    const int lines = juce::jmax (1, (int) ((float) label.getHeight() / font.getHeight()));
    const auto area = label.getLocalBounds();
    g.setFont (font);

    // Both passes share the rectangle: the dark one only deepens the glyph edges.
    for (auto colour : { juce::Colour (0x55000000), label.findColour (juce::Label::textColourId) })
    {
        // Both passes are adjusted for disabled labels, the dark pass as well as the text colour.
        g.setColour (LnfDraw::dimmedUnlessEnabled (colour, label));
        g.drawFittedText (label.getText(), area, label.getJustificationType(), lines,
                          label.getMinimumHorizontalScale());
    }
}

juce::Font LookAndFeelToolbar::getLabelFont (juce::Label&)
{
    return FontCache::getRegularFont (14.0f * scale);
}

juce::Rectangle<int> LookAndFeelToolbar::getTooltipBounds (const juce::String& text, juce::Point<int> mousePosition,
                                                           juce::Rectangle<int>)
{
    // Black is only used for measuring; the size depends on the layout alone.
    const auto layout = layoutTooltipText (text, juce::Colours::black, scale);
    const int offset = LnfDraw::truncScaled (10.5, scale);
    // The box starts LnfDraw::truncScaled (10.5, scale) right of and below the mouse, with padding
    // added to the text size. The parent area is ignored, so the box is never moved to stay on
    // screen.
    return { mousePosition.x + offset, mousePosition.y + offset,
             (int) layout.getWidth() + LnfDraw::truncScaled (16.5, scale),
             (int) layout.getHeight() + LnfDraw::truncScaled (8.5, scale) };
}

void LookAndFeelToolbar::drawTooltip (juce::Graphics& g, const juce::String& text, int width, int height)
{
    // Text, background and outline colours all come from this look-and-feel, not from the tooltip
    // window.
    LnfDraw::drawTooltipBox (g, layoutTooltipText (text, findColour (juce::TooltipWindow::textColourId), scale),
                             width, height, findColour (juce::TooltipWindow::backgroundColourId),
                             findColour (juce::TooltipWindow::outlineColourId));
}

void LookAndFeelToolbar::drawStateButton (juce::Graphics& g, juce::ToggleButton& button, bool isDown, bool emphasiseA)
{
    const int width = button.getWidth();
    const int height = button.getHeight();
    // Only a press changes the body; the toggle state only decides which letter is bright, through
    // emphasiseA in the subclasses.
    drawToolbarButtonBody (g, 0.0f, 0.0f, (float) width, (float) height, isDown, button.isEnabled(),
                           button.findColour (juce::TextButton::buttonColourId));
    g.setFont (g.getCurrentFont().withHeight (14.0f * scale));

    const auto strong = LnfDraw::dimmedUnlessEnabled (juce::Colour (0xffffffff), button);
    const auto weak = LnfDraw::dimmedUnlessEnabled (juce::Colour (0x7fffffff), button);
    // A is moved left and B right by this many pixels from the centre.
    const int shift = LnfDraw::truncScaled (5.5, scale);

    // The emphasised letter is white; the other is white with alpha 0x7f. Both are adjusted when
    // disabled.
    drawShadowedText (g, "A", width, height, -shift, textShadow, emphasiseA ? strong : weak);
    drawShadowedText (g, "B", width, height, shift, textShadow, emphasiseA ? weak : strong);
}

void LookAndFeelToolbarAB::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool, bool isDown)
{
    // Always A bright and B dim, whatever the toggle state.
    drawStateButton (g, button, isDown, true);
}

void LookAndFeelToolbarBA::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool, bool isDown)
{
    // The mirror of the AB class: B bright, A dim.
    drawStateButton (g, button, isDown, false);
}

void LookAndFeelToolbarSymbol::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool isHighlighted,
                                               bool isDown)
{
    const int width = button.getWidth();
    const int height = button.getHeight();
    const auto text = button.getButtonText();
    const auto t = [this] (double v) { return LnfDraw::truncScaled (v, scale); };

    juce::Font font (getIconTypeface());
    // Half the button's height, capped at 18 * scale. At scale 1, a 30 px button gets 15 and a 40
    // px one gets 18.
    font.setHeight (juce::jmin ((float) height * 0.5f, 18.0f * scale));
    g.setFont (font);

    // The glyph sinks while pressed.
    const int offset = isDown ? t (1.5) : 0;
    const bool on = button.getToggleState();

    // The faint shadow appears only when idle: not on, not pressed, and either not under the mouse
    // or disabled.
    if (! on && ! isDown && (! isHighlighted || ! button.isEnabled()))
    {
        g.setColour (juce::Colour (0x26000000));
        g.drawFittedText (text, 1 + t (1.5), offset + t (1.5) + 1, width - t (2.5), height - t (0.5),
                          juce::Justification::centred, 2);
    }

    // On or pressed uses the on colour at full alpha. Otherwise the off colour gets alpha 0xe6
    // under the mouse and 0x59 when not. The enabled state does not change these alphas.
    if (on || isDown)
        g.setColour (button.findColour (juce::TextButton::textColourOnId).withAlpha ((juce::uint8) 0xff));
    else
        g.setColour (button.findColour (juce::TextButton::textColourOffId)
                         .withAlpha ((juce::uint8) (isHighlighted ? 0xe6 : 0x59)));

    // The same box as the shadow, one pixel left of it and one pixel above it.
    g.drawFittedText (text, t (1.5), offset + t (1.5), width - t (2.5), height - t (0.5),
                      juce::Justification::centred, 2);
}

void LookAndFeelToolbarSymbol::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool, bool isDown)
{
    const int width = button.getWidth();
    const int height = button.getHeight();
    // Only a press darkens the body; the toggle state changes just the text colour, through
    // buttonTextColour.
    drawToolbarButtonBody (g, 0.0f, 0.0f, (float) width, (float) height, isDown, button.isEnabled(),
                           button.findColour (juce::TextButton::buttonColourId));

    const auto text = button.getButtonText();
    // 12.4 * scale by default. The arrow, caret and heart glyphs get 10, and the f27e glyph gets
    // 13.
    float glyphHeight = 12.4f;

    for (int small : { IconGlyph::arrowLeft, IconGlyph::arrowRight, IconGlyph::arrowUp, IconGlyph::arrowDown,
                       IconGlyph::caretDown, IconGlyph::caretUp, IconGlyph::heart })
        if (text == iconGlyphText (small))
            glyphHeight = 10.0f;

    if (text == iconGlyphText (IconGlyph::f27e))
        glyphHeight = 13.0f;

    juce::Font font (getIconTypeface());
    font.setHeight (glyphHeight * scale);
    g.setFont (font);
    // A darker shadow than the shared textShadow, with the same one-pixel offset.
    drawShadowedText (g, text, width, height, 0, juce::Colour (0x99000000), buttonTextColour (button));
}
} // namespace looks
