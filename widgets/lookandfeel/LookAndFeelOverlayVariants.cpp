/*
 * Overlay variants for icon-glyph buttons, tick boxes and two kinds of text fields, all built on
 * LookAndFeelOverlay. The glyph buttons pick their colour from the toggle state through
 * buttonTextColour and inset their text with textInset. The tick box draws a raised box, then a
 * shadowed check glyph. The two editor classes each apply a colour table in their constructor,
 * fill their own background and keep getLabelFont at the same 15 * scale regular font that
 * drawLabel uses, so a label looks the same whether it is being edited or not.
 */
#include "widgets/lookandfeel/LookAndFeelOverlayVariants.h"

#include "widgets/lookandfeel/DrawingHelpers.h"
#include "widgets/lookandfeel/OverlayColourTables.h"
#include "widgets/style/FontCache.h"
#include "widgets/style/IconFont.h"

namespace looks
{
namespace
{
int textInset (int height)
{
    // Same cap as the other look-and-feels: heights of 14 px or more give 4, and a 10 px height
    // gives 3.
    return juce::jmin (4, juce::roundToInt (0.3 * height));
}

juce::Font iconFont (float height)
{
    // A font on the icon typeface, so each button text is expected to be a glyph from
    // iconGlyphText.
    juce::Font font (getIconTypeface());
    font.setHeight (height);
    return font;
}

juce::Colour buttonTextColour (juce::Button& button)
{
    // The on colour while toggled, the off colour otherwise; LnfDraw::dimmedUnlessEnabled then
    // adjusts it for disabled buttons.
    const auto id = button.getToggleState() ? juce::TextButton::textColourOnId : juce::TextButton::textColourOffId;
    return LnfDraw::dimmedUnlessEnabled (button.findColour (id), button);
}

bool isArrowGlyph (const juce::String& text)
{
    // The whole button text must equal one glyph's text exactly; anything longer never matches.
    for (int glyph : { IconGlyph::arrowLeft, IconGlyph::arrowRight, IconGlyph::arrowUp, IconGlyph::arrowDown,
                       IconGlyph::caretDown, IconGlyph::caretUp })
        if (text == iconGlyphText (glyph))
            return true;

    return false;
}
} // namespace

void LookAndFeelOverlaySymbol::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool isDown)
{
    g.setFont (iconFont (11.0f * scale));

    const int width = button.getWidth();
    const int height = button.getHeight();
    const int m = textInset (height);
    // Pressing moves both copies down one pixel together, so the pair keeps its one-pixel spacing.
    const int d = isDown ? 1 : 0;
    const auto text = button.getButtonText();

    g.setColour (juce::Colour (0xffffffff));
    g.drawFittedText (text, 1, m + d, width - 2, height - 2 * m, juce::Justification::centred, 2);
    g.setColour (buttonTextColour (button));
    // The coloured copy sits one pixel above the white one, which puts the white edge underneath.
    g.drawFittedText (text, 1, m + d - 1, width - 2, height - 2 * m, juce::Justification::centred, 2);
}

void LookAndFeelOverlaySymbol::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool, bool)
{
    const auto text = button.getButtonText();
    // The arrow and caret glyphs get 10 * scale instead of 11 * scale.
    g.setFont (iconFont ((isArrowGlyph (text) ? 10.0f : 11.0f) * scale));

    const int height = button.getHeight();
    const int m = textInset (height);
    g.setColour (buttonTextColour (button));
    g.drawFittedText (text, 1, m, button.getWidth() - 2, height - 2 * m, juce::Justification::centred, 2);
}

LookAndFeelOverlayCheckbox::LookAndFeelOverlayCheckbox()
{
    applyColourTable (*this, OverlayColours::textEditorTable);
}

void LookAndFeelOverlayCheckbox::drawTickBox (juce::Graphics& g, juce::Component& component, float x, float y,
                                              float w, float h, bool ticked, bool, bool isHighlighted, bool isDown)
{
    // The box is drawn three pixels below the given y, and the glyph rectangles below use the same
    // offset so the tick stays aligned with the box.
    drawRaisedBox (g, x, y + 3.0f, w, h, isHighlighted, isDown, component.isEnabled());

    if (! ticked)
        return;

    // The glyph is larger than its box and carries a shadow to its lower right.
    const float grow = 10.0f * scale;
    // Each rectangle grows by `grow` on every side. For example, a 16 px box at scale 1 gives a 36
    // px square starting 10 px left of x. jmax keeps a negative size from reaching drawIconGlyph.
    const float glyphW = juce::jmax (0.0f, w + 2.0f * grow);
    const float glyphH = juce::jmax (0.0f, h + 2.0f * grow);

    g.setColour (juce::Colour (0x22000000));
    // The faint copy sits one pixel right of and one pixel below the black copy drawn next.
    drawIconGlyph (g, IconGlyph::check, 13.0f * scale, { x - grow + 2.0f, y + 3.0f - grow - 1.0f, glyphW, glyphH });
    g.setColour (juce::Colour (0xff000000));
    drawIconGlyph (g, IconGlyph::check, 13.0f * scale, { x - grow + 1.0f, y + 3.0f - grow - 2.0f, glyphW, glyphH });
}

LfTextEditor::LfTextEditor()
{
    // Shares the checkbox's text-editor colour table.
    applyColourTable (*this, OverlayColours::textEditorTable);
}

void LfTextEditor::fillTextEditorBackground (juce::Graphics& g, int width, int height, juce::TextEditor&)
{
    g.setColour (juce::Colour (0xffeeeeee));
    g.fillRect (0, 0, width, height);
}

void LfTextEditor::drawTextEditorOutline (juce::Graphics& g, int width, int height, juce::TextEditor&)
{
    // A fully transparent frame: no visible outline in any focus state.
    g.setColour (juce::Colour (0x00000000));
    g.drawRect (0, 0, width, height, 1);
}

void LfTextEditor::drawLabel (juce::Graphics& g, juce::Label& label)
{
    // Passes the label's own minimum horizontal scale, so squeezing follows each label's setting.
    drawFramedLabel (g, label, FontCache::getRegularFont (15.0f * scale), label.getMinimumHorizontalScale());
}

juce::Font LfTextEditor::getLabelFont (juce::Label&)
{
    // Must match the font in drawLabel, or text would change size when editing starts.
    return FontCache::getRegularFont (15.0f * scale);
}

LfBubbleTextEditor::LfBubbleTextEditor()
{
    // The bubble uses its own table, separate from the plain editor's.
    applyColourTable (*this, OverlayColours::bubbleTable);
}

void LfBubbleTextEditor::fillTextEditorBackground (juce::Graphics& g, int width, int height, juce::TextEditor&)
{
    g.setColour (juce::Colour (0xffffffff));
    g.fillRect (0, 0, width, height);
}

// Empty: bubble editors get no outline at all.
void LfBubbleTextEditor::drawTextEditorOutline (juce::Graphics&, int, int, juce::TextEditor&)
{
}

void LfBubbleTextEditor::drawLabel (juce::Graphics& g, juce::Label& label)
{
    auto colour = juce::Colour (0xff000000);

    if (! label.isBeingEdited())
    {
        const float fontHeight = 15.0f * scale;
        g.setFont (FontCache::getRegularFont (fontHeight));
        g.setColour (colour);
        // The line count is the label's height divided by the font height, rounded down and at
        // least 1. For example, 40 px at scale 1 gives 40 / 15 = 2.67, so 2 lines.
        g.drawFittedText (label.getText(), label.getLocalBounds(), label.getJustificationType(),
                          juce::jmax (1, (int) ((float) label.getHeight() / fontHeight)),
                          label.getMinimumHorizontalScale());
    }
    else if (label.isEnabled())
    {
        // Only an enabled label being edited gets its outline colour; in every other case the
        // frame stays black.
        colour = label.findColour (juce::Label::outlineColourId);
    }

    g.setColour (colour);
    // The one-pixel frame is drawn in every state, after the text.
    g.drawRect (label.getLocalBounds(), 1);
}

juce::Font LfBubbleTextEditor::getLabelFont (juce::Label&)
{
    return FontCache::getRegularFont (15.0f * scale);
}
} // namespace looks
