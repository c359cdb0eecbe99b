#include "widgets/lookandfeel/LookAndFeelOverlay.h"

#include "widgets/controls/ValueBox.h"
#include "widgets/lookandfeel/DrawingHelpers.h"
#include "widgets/lookandfeel/OverlayColourTables.h"
#include "widgets/style/FontCache.h"

namespace looks
{
namespace
{
const juce::Colour white { 0xffffffff };

void fillEllipseClamped (juce::Graphics& g, float x, float y, float w, float h)
{
    g.fillEllipse (x, y, juce::jmax (0.0f, w), juce::jmax (0.0f, h));
}

void fillRoundedClamped (juce::Graphics& g, float x, float y, float w, float h, float corner)
{
    g.fillRoundedRectangle (x, y, juce::jmax (0.0f, w), juce::jmax (0.0f, h), corner);
}

// Rows as LookAndFeel_V4 draws them; a row asks for the menu's standard
// height when it has one.
PopupMenuStyle overlayMenuStyle()
{
    PopupMenuStyle style;
    style.font = { &FontCache::getRegularFont, 14.0f };
    style.rowSize.separatorWidth = scaledPixelsOf (50.5);
    style.rowSize.fontFitsStandardHeight = true;
    style.rowSize.heightPerFont = 1.3;
    style.rowSize.standardHeightWins = true;
    return style;
}

juce::ColourGradient verticalGradient (juce::uint32 top, float topY, juce::uint32 bottom, float bottomY)
{
    return { juce::Colour (top), 0.0f, topY, juce::Colour (bottom), 0.0f, bottomY, false };
}
} // namespace

void makeDefaultLookAndFeel (juce::LookAndFeel* lookAndFeel)
{
    juce::LookAndFeel::setDefaultLookAndFeel (lookAndFeel);
    juce::Typeface::clearTypefaceCache();
}

LookAndFeelOverlay::LookAndFeelOverlay() : PopupMenuLookAndFeel (overlayMenuStyle())
{
    applyColourTable (*this, OverlayColours::overlayTable);
}

juce::Font LookAndFeelOverlay::getDefaultFont()
{
    return FontCache::getRegularFont (14.0f * scale);
}

juce::Typeface::Ptr LookAndFeelOverlay::getTypefaceForFont (const juce::Font& font)
{
    if (auto typeface = FontCache::getRegularTypeface())
        return typeface;

    return PopupMenuLookAndFeel::getTypefaceForFont (font);
}

void LookAndFeelOverlay::drawRaisedBox (juce::Graphics& g, float x, float y, float w, float h,
                                        bool isHighlighted, bool isDown, bool isEnabled)
{
    const LnfDraw::HalfOpacityScope dim (g, ! isEnabled);

    // A pressed box loses its bottom shadow line.
    const float hh = isDown ? h : h - 1.0f;

    g.setColour (juce::Colour (0x33000000));
    fillRoundedClamped (g, x, y, w, hh, 3.0f * scale);

    if (! isDown)
        fillRoundedClamped (g, x + 0.5f, y + 0.5f, w, hh, 4.0f * scale);

    g.setColour (white);
    fillRoundedClamped (g, x + 1.0f, y + 1.0f, w - 2.0f, hh - 2.0f, 3.0f * scale);

    if (isDown)
        g.setGradientFill (verticalGradient (0xffe7e7e7, 2.0f, 0xffd9d9d9, h - 4.0f));
    else if (isHighlighted)
        g.setGradientFill (verticalGradient (0xfff9f9f9, 2.0f, 0xffebebeb, h - 4.0f));
    else
        g.setGradientFill (verticalGradient (0xffeaeaea, 2.0f, 0xffdddddd, h - 4.0f));

    fillRoundedClamped (g, x + 2.0f, y + 2.0f, w - 4.0f, hh - 4.0f, 3.0f * scale);
}

void LookAndFeelOverlay::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                               bool isHighlighted, bool isDown)
{
    drawRaisedBox (g, 0.0f, 0.0f, (float) button.getWidth(), (float) button.getHeight(), isHighlighted, isDown,
                   button.isEnabled());
}

void LookAndFeelOverlay::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool isDown)
{
    g.setFont (FontCache::getRegularFont (14.0f * scale));

    const int width = button.getWidth();
    const int height = button.getHeight();
    const int m = juce::jmin (4, juce::roundToInt (0.3 * height));
    const int d = isDown ? 1 : 0; // the text sinks with the pressed box
    const auto text = button.getButtonText();
    const auto colourId = button.getToggleState() ? juce::TextButton::textColourOnId : juce::TextButton::textColourOffId;

    g.setColour (white);
    g.drawFittedText (text, 1, m + d - 1, width - 2, height - 2 * m, juce::Justification::centred, 2);
    g.setColour (LnfDraw::dimmedUnlessEnabled (button.findColour (colourId), button));
    g.drawFittedText (text, 1, m + d - 2, width - 2, height - 2 * m, juce::Justification::centred, 2);
}

void LookAndFeelOverlay::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool, bool isDown)
{
    const LnfDraw::HalfOpacityScope dim (g, ! button.isEnabled());
    const float size = 15.0f * scale;

    // The box always shows its highlighted face unless pressed.
    drawTickBox (g, button, 0.0f, 2.0f, size, size, button.getToggleState(), button.isEnabled(), true, isDown);

    g.setFont (FontCache::getRegularFont (14.0f * scale));
    const int boxSpace = LnfDraw::truncScaled (15.0, scale) + scaledPixels (3.0, scale);
    const int textX = boxSpace + scaledPixels (4.0, scale);
    const int width = button.getWidth() - boxSpace;
    const int height = button.getHeight();
    const auto text = button.getButtonText();

    g.setColour (white);
    g.drawFittedText (text, textX, 0, width, height, juce::Justification::centredLeft, 10);
    g.setColour (button.findColour (juce::ToggleButton::textColourId));
    g.drawFittedText (text, textX, 1, width, height, juce::Justification::centredLeft, 10);
}

void LookAndFeelOverlay::changeToggleButtonWidthToFitText (juce::ToggleButton& button)
{
    const int height = button.getHeight();
    const int textWidth = LnfDraw::toggleTextWidth (button, juce::jmin (13.0f, 0.6f * (float) height));
    button.setSize (textWidth + scaledPixels (juce::jmin (24, height), scale) + scaledPixels (8.0, scale), height);
}

void LookAndFeelOverlay::drawTickBox (juce::Graphics& g, juce::Component&, float x, float y, float w, float h,
                                      bool ticked, bool, bool isHighlighted, bool isDown)
{
    const float s = scale;
    const float X = x;
    const float Y = y + s;
    const float W = juce::jmax (0.0f, w + 2.0f * s);
    const float H = juce::jmax (0.0f, h + 2.0f * s);

    g.setColour (juce::Colour (0x22000000));
    fillEllipseClamped (g, X + 1.5f, Y + 2.0f, W - 2.0f, H - 2.0f);
    fillEllipseClamped (g, X + 2.5f, Y + 3.0f, W - 4.0f, H - 4.0f);

    g.setColour (white);
    fillEllipseClamped (g, X + 2.0f, Y + 2.0f, W - 4.0f, H - 4.0f);

    if (isHighlighted && ! isDown)
        g.setGradientFill (verticalGradient (0xfff9f9f9, 2.0f, 0xffebebeb, h - 4.0f));
    else
        g.setGradientFill (verticalGradient (0xffe7e7e7, 2.0f, 0xffd9d9d9, h - 4.0f));

    fillEllipseClamped (g, X + 3.5f, Y + 3.5f, W - 7.0f, H - 7.0f);

    if (ticked)
    {
        const float inset = 6.0f * s;
        g.setColour (juce::Colour (0x22000000));
        fillEllipseClamped (g, X + inset + 1.0f, Y + inset + 1.0f, W - 2.0f * inset, H - 2.0f * inset);
        g.setColour (juce::Colour (0xff000000));
        fillEllipseClamped (g, X + inset, Y + inset, W - 2.0f * inset, H - 2.0f * inset);
    }
}

void LookAndFeelOverlay::fillTextEditorBackground (juce::Graphics& g, int width, int height, juce::TextEditor&)
{
    g.setColour (juce::Colour (0xffe0e0e0));
    g.fillRect (0, 0, width, height);
}

void LookAndFeelOverlay::drawTextEditorOutline (juce::Graphics& g, int width, int height, juce::TextEditor& editor)
{
    if (! editor.isEnabled())
        return;

    if (editor.hasKeyboardFocus (true) && ! editor.isReadOnly())
        g.setColour (editor.findColour (juce::TextEditor::focusedOutlineColourId));
    else
        g.setColour (LnfDraw::withAlphaTimes (editor.findColour (juce::TextEditor::outlineColourId), 0.75));

    g.drawRect (0, 0, width, height, 1);
    g.setOpacity (1.0f);

    const auto shadow = editor.findColour (juce::TextEditor::shadowColourId);
    juce::LookAndFeel_V2::drawBevel (g, 0, 0, width, height + 1, 2, shadow, shadow);
}

void LookAndFeelOverlay::drawComboBox (juce::Graphics& g, int width, int height, bool isButtonDown, int buttonX,
                                       int buttonY, int, int, juce::ComboBox& box)
{
    // The whole box's size at the button's position: only a strip shows at the right edge.
    drawRaisedBox (g, (float) buttonX, (float) buttonY, (float) width, (float) height, false, isButtonDown,
                   box.isEnabled());
}

juce::Font LookAndFeelOverlay::getComboBoxFont (juce::ComboBox& box)
{
    // The box height already carries the scale.
    return FontCache::getRegularFont (juce::jmin (15.0f, 0.85f * (float) box.getHeight()));
}

juce::Label* LookAndFeelOverlay::createComboBoxTextBox (juce::ComboBox&)
{
    return new juce::Label();
}

void LookAndFeelOverlay::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    const int inset = scaledPixels (2.0, scale);
    label.setBounds (1, 1, box.getWidth() - inset, box.getHeight() - inset);
    label.setFont (getComboBoxFont (box));
}

juce::Font LookAndFeelOverlay::getLabelFont (juce::Label&)
{
    return FontCache::getRegularFont (14.0f * scale);
}

void LookAndFeelOverlay::drawLabel (juce::Graphics& g, juce::Label& label)
{
    drawFramedLabel (g, label, getLabelFont (label), 1.0f);
}

void LookAndFeelOverlay::drawFramedLabel (juce::Graphics& g, juce::Label& label, const juce::Font& font,
                                          float minimumHorizontalScale)
{
    auto colour = label.findColour (juce::Label::backgroundColourId);
    g.setColour (colour);
    g.fillRect (label.getLocalBounds());

    if (! label.isBeingEdited())
    {
        const auto textColour = label.findColour (juce::Label::textColourId);
        const double alpha = label.isEnabled() ? 1.0 : 0.5;
        const int lines = juce::jmax (1, (int) ((float) label.getHeight() / font.getHeight()));
        g.setFont (font);
        g.setColour (LnfDraw::withAlphaTimes (textColour, alpha));
        g.drawFittedText (label.getText(), label.getLocalBounds(), label.getJustificationType(), lines,
                          minimumHorizontalScale);

        // A label with invisible text shows none and gets no frame: JUCE lays
        // such a label over every alert window's message for screen readers.
        if (! textColour.isTransparent())
            colour = juce::Colour (0xff000000);
    }
    else if (label.isEnabled())
    {
        colour = label.findColour (juce::Label::outlineColourId);
    }

    g.setColour (colour);
    g.drawRect (label.getLocalBounds(), 1);
}

void LookAndFeelOverlay::drawLinearSlider (juce::Graphics& g, int, int, int width, int height, float, float, float,
                                           juce::Slider::SliderStyle, juce::Slider& slider)
{
    g.setColour (slider.findColour (juce::TextEditor::focusedOutlineColourId));
    g.drawRect (0, 0, width, height, 2);
    g.setOpacity (1.0f);

    const auto shadow = LnfDraw::withAlphaTimes (slider.findColour (juce::TextEditor::shadowColourId), 0.75);
    juce::LookAndFeel_V2::drawBevel (g, 0, 0, width, height + 2, 4, shadow, shadow);
}

juce::Label* LookAndFeelOverlay::createSliderTextBox (juce::Slider& slider)
{
    auto* label = new ValueBox();
    const bool bar = slider.getSliderStyle() == juce::Slider::LinearBar;
    const auto boxBackground = slider.findColour (juce::Slider::textBoxBackgroundColourId);

    label->setFont (FontCache::getRegularFont (14.0f));
    label->setJustificationType (juce::Justification::centred);
    label->setSize (50, 20);
    label->setColour (juce::Label::textColourId, slider.findColour (juce::Label::textColourId));
    label->setColour (juce::Label::backgroundColourId, bar ? juce::Colour (0x00000000) : boxBackground);
    label->setColour (juce::Label::outlineColourId, juce::Colour (0x00000000));
    label->setColour (juce::TextEditor::textColourId, slider.findColour (juce::Slider::textBoxTextColourId));
    label->setColour (juce::TextEditor::backgroundColourId, boxBackground.withAlpha (bar ? 0.7f : 1.0f));
    label->setColour (juce::TextEditor::outlineColourId, juce::Colour (0x00000000));
    return label;
}

juce::TextLayout LookAndFeelOverlay::createTooltipLayout (const juce::String& text, juce::Colour colour) const
{
    return LnfDraw::layoutTooltip (text, FontCache::getRegularFont (14.0f * scale), colour,
                                   juce::Justification::left, (float) scaledPixels (300.0, scale));
}

juce::Rectangle<int> LookAndFeelOverlay::getTooltipBounds (const juce::String& text, juce::Point<int>,
                                                           juce::Rectangle<int>)
{
    const auto layout = createTooltipLayout (text, juce::Colours::black);
    return { 0, 0, (int) layout.getWidth(), (int) layout.getHeight() };
}

void LookAndFeelOverlay::drawTooltip (juce::Graphics& g, const juce::String& text, int width, int height)
{
    LnfDraw::drawTooltipBox (g, createTooltipLayout (text, findColour (juce::TooltipWindow::textColourId)), width,
                             height, findColour (juce::TooltipWindow::backgroundColourId),
                             findColour (juce::TooltipWindow::outlineColourId));
}

namespace
{
void drawSizedSeparator (juce::Graphics& g, int width, int height)
{
    const float y = (float) (height / 2);
    g.setColour (juce::Colour (0x55000000));
    g.drawLine (5.0f, y, (float) width - 5.0f, y);
    g.setColour (juce::Colour (0x22ffffff));
    g.drawLine (5.0f, y + 1.0f, (float) width - 5.0f, y + 1.0f);
}

void drawSizedIconOrTick (juce::Graphics& g, juce::LookAndFeel& look, const juce::Drawable* icon,
                          bool isTicked, float ascent, int left, int height)
{
    if (icon != nullptr)
    {
        icon->drawWithin (g, juce::Rectangle<float> (2.0f, 1.0f, (float) left - 4.0f, (float) height - 2.0f),
                          juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize, 1.0f);
    }
    else if (isTicked)
    {
        const auto tick = look.getTickShape (1.0f);
        const juce::Rectangle<float> box (2.0f, (float) height / 2.0f - ascent / 2.0f, (float) left - 4.0f, ascent);
        g.fillPath (tick, tick.getTransformToScaleToFit (box, true, juce::Justification::centred));
    }
}

void drawSizedSubMenuArrow (juce::Graphics& g, float scale, int width, int height)
{
    const float arrowH = 0.6f * FontCache::getRegularFont (14.0f * scale).getAscent();
    const float x = (float) width - 0.6f * (float) height;
    const float centreY = (float) height / 2.0f;
    juce::Path arrow;
    arrow.addTriangle (x, centreY - arrowH / 2.0f, x, centreY + arrowH / 2.0f, x + 0.6f * arrowH, centreY);
    g.fillPath (arrow);
}
} // namespace

void LookAndFeelOverlay::drawPopupMenuItemSized (juce::Graphics& g, int width, int height, bool isSeparator,
                                                 bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                                                 const juce::String& text, const juce::String& shortcutKeyText,
                                                 const juce::Drawable* icon, const juce::Colour* textColour)
{
    if (isSeparator)
    {
        drawSizedSeparator (g, width, height);
        return;
    }

    auto colour = textColour != nullptr ? *textColour : findColour (juce::PopupMenu::textColourId);

    if (isHighlighted)
    {
        g.setColour (findColour (juce::PopupMenu::highlightedBackgroundColourId));
        g.fillRect (1, 1, width - 2, height - 2);
        colour = findColour (juce::PopupMenu::highlightedTextColourId);
    }

    g.setColour (colour);

    if (! isActive)
        g.setOpacity (0.3f);

    auto font = FontCache::getRegularFont (14.0f * scale);

    if (font.getHeight() > (float) height / 1.3f)
        font.setHeight ((float) height / 1.3f);

    g.setFont (font);
    const int left = (height * 5) / 4;
    drawSizedIconOrTick (g, *this, icon, isTicked, font.getAscent(), left, height);
    g.drawFittedText (text, left, 0, width - left - 4, height, juce::Justification::centredLeft, 1);

    if (shortcutKeyText.isNotEmpty())
    {
        auto small = font;
        small.setHeight (font.getHeight() * 0.75f);
        small.setHorizontalScale (0.95f);
        g.setFont (small);
        g.drawText (shortcutKeyText, left, 0, width - left - 8, height, juce::Justification::centredRight, true);
    }

    if (hasSubMenu)
        drawSizedSubMenuArrow (g, scale, width, height);
}
} // namespace looks
