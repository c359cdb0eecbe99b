#include "widgets/lookandfeel/LookAndFeelCustom.h"

#include "widgets/controls/ValueBox.h"
#include "widgets/style/FontCache.h"
#include "widgets/style/IconFont.h"
#include "widgets/style/Palette.h"

#include <algorithm>
#include <cmath>

namespace looks
{
namespace
{
// A framed menu in the semibold font; rows fade their text when inactive and
// keep it on the highlight, one tinted separator line, the tick and icon in a
// column as wide as the row font is high, an open chevron for sub-menus; the
// rows measure their text in the bold font, whatever height the menu suggests.
PopupMenuStyle customMenuStyle()
{
    MenuRowStyle rows;
    rows.separator = TintedSeparator { 5, 0x4c };
    rows.inactiveFade = FadeTextAlpha { 0.5f };
    rows.highlightInactiveRows = false;
    rows.highlightChangesTextColour = false;
    rows.sideMarginMax = 5;
    rows.iconColumn = { false, scaledPixelsOf (2.5), 6.0f, 5.0f, true };
    rows.arrowStroke = 2.0f;

    PopupMenuStyle style;
    style.font = { &FontCache::getSemiBoldFont, 16.0f };
    style.frame = MenuFrame { paletteBlack.withAlpha ((juce::uint8) 0x33), paletteWhite.withAlpha ((juce::uint8) 0x19) };
    style.rows = rows;
    style.classicScrollArrows = false;
    style.rowSize = { scaledPixelsOf (50.5), scaledPixelsOf (10.5), MenuFont { &FontCache::getBoldFont, 17.0f }, false, 1.5,
                      false };
    return style;
}
} // namespace

LookAndFeelCustom::LookAndFeelCustom() : PopupMenuLookAndFeel (customMenuStyle())
{
    applyColourTable (*this, colourTable());
}

LookAndFeelCustom::~LookAndFeelCustom() = default;

//==============================================================================
juce::Typeface::Ptr LookAndFeelCustom::getTypefaceForFont (const juce::Font& font)
{
    // Every text this look-and-feel is asked for is drawn in the cache's
    // regular face, whatever family or style the font names.
    if (auto typeface = FontCache::getRegularTypeface())
        return typeface;

    return LookAndFeel_V4::getTypefaceForFont (font);
}

std::unique_ptr<juce::DropShadower> LookAndFeelCustom::createDropShadowerForComponent (juce::Component&)
{
    return nullptr;
}

//==============================================================================
void LookAndFeelCustom::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                              bool isHighlighted, bool isDown)
{
    using juce::TextButton;
    const bool on = button.getToggleState();
    auto c = button.findColour (on && button.isEnabled() ? TextButton::buttonOnColourId : TextButton::buttonColourId);

    if (button.isEnabled() && ! on && isHighlighted)
        c = c.interpolatedWith (button.findColour (TextButton::buttonOnColourId), 0.5f);

    const float s = scale;
    const float w = (float) button.getWidth();
    const float e = isDown ? s : 0.0f;
    const float m = (float) std::max ((int) ((double) button.getHeight() - 2.0 * s), 0);

    juce::Path body;
    body.addRoundedRectangle (0.9f * s, e + 0.9f * s, std::max (w - 1.8f * s, 0.0f), std::max (m - 1.8f * s, 0.0f), 3.0f * s);

    if (! on && ! isHighlighted)
    {
        g.setColour (c.withMultipliedSaturation (0.1f).withMultipliedAlpha (0.5f));
        g.fillPath (body);
    }

    g.setGradientFill (juce::ColourGradient::vertical (c.withMultipliedAlpha (0.35f), 0.0f,
                                                       c.withMultipliedAlpha (0.45f), m));
    g.fillPath (body);

    juce::Path rim;
    rim.setUsingNonZeroWinding (false);
    rim.addRoundedRectangle (0.0f, e, w, m, 4.0f * s);
    rim.addRoundedRectangle (1.2f * s, e + 1.2f * s, std::max (w - 2.4f * s, 0.0f), std::max (m - 2.4f * s, 0.0f), 3.0f * s);

    g.setGradientFill (juce::ColourGradient::vertical (c.withMultipliedBrightness (1.9f).withMultipliedAlpha (0.45f), 0.0f,
                                                       c.withMultipliedBrightness (1.4f).withMultipliedAlpha (0.45f), m));
    g.fillPath (rim);
}

void LookAndFeelCustom::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool isHighlighted, bool isDown)
{
    using juce::TextButton;
    const bool on = button.getToggleState();
    const bool enabled = button.isEnabled();
    const int w = button.getWidth();
    const int h = button.getHeight() - px (4.5);
    const int y0 = isDown ? px (2.5) : px (1.5);

    g.setFont (FontCache::getBoldFont (fs (15.0f)));

    const bool strongShadow = on || isDown || (isHighlighted && enabled);
    g.setColour (paletteBlack.withAlpha ((juce::uint8) (strongShadow ? 0x4c : 0x26)));
    g.drawFittedText (button.getButtonText(), 1, y0 + 1, w, h, juce::Justification::centred, 2, 0.0f);

    auto colour = button.findColour (on && enabled ? TextButton::textColourOnId : TextButton::textColourOffId);

    if (enabled && ! on && isHighlighted)
        colour = colour.interpolatedWith (button.findColour (TextButton::textColourOnId), 0.7f);

    g.setColour (colour);
    g.drawFittedText (button.getButtonText(), 0, y0, w, h, juce::Justification::centred, 2, 0.0f);
}

void LookAndFeelCustom::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool, bool isDown)
{
    const int h = button.getHeight();
    const int boxTop = (h - px (18.5)) / 2;
    const float s = scale;
    const bool inRadioGroup = button.getRadioGroupId() > 0;

    auto fill = button.findColour (juce::TextButton::buttonColourId);

    if (isDown)
        fill = fill.darker (0.2f);

    g.setColour (fill.withAlpha ((juce::uint8) 0x66));
    g.fillRoundedRectangle (s, (float) boxTop + s, 16.0f * s, 16.0f * s, inRadioGroup ? (float) (h / 2) : 4.0f * s);

    auto ink = button.findColour (juce::ToggleButton::textColourId);

    if (! button.isEnabled())
        ink = ink.withMultipliedAlpha (0.3f);

    g.setColour (ink);

    if (button.getToggleState())
        drawToggleMark (g, button, boxTop);

    if (button.getButtonText().isNotEmpty())
    {
        const int x0 = px (24.5);
        g.setFont (FontCache::getSemiBoldFont (fs (16.0f)));
        g.drawFittedText (button.getButtonText(), x0, boxTop, button.getWidth() - x0 - 1, h - 2 * boxTop - px (2.5),
                          juce::Justification::centredLeft, 1);
    }
}

void LookAndFeelCustom::drawToggleMark (juce::Graphics& g, juce::ToggleButton& button, int boxTop)
{
    const bool inRadioGroup = button.getRadioGroupId() > 0;
    const float h = (float) button.getHeight();

    juce::Font font (getIconTypeface());
    font.setHeight (inRadioGroup ? 0.28f * h : 0.42f * h);
    g.setFont (font);

    const int box = px (18.0);
    g.drawFittedText (iconGlyphText (inRadioGroup ? IconGlyph::circle : IconGlyph::check), 0, boxTop, box, box,
                      juce::Justification::centred, 1);
}

void LookAndFeelCustom::drawTickBox (juce::Graphics&, juce::Component&, float, float, float, float, bool, bool, bool, bool)
{
}

void LookAndFeelCustom::drawTextEditorOutline (juce::Graphics&, int, int, juce::TextEditor&)
{
}

//==============================================================================
void LookAndFeelCustom::drawMenuBarBackground (juce::Graphics& g, int, int, bool, juce::MenuBarComponent& menuBar)
{
    g.fillAll (menuBar.findColour (juce::PopupMenu::backgroundColourId));
}

//==============================================================================
void LookAndFeelCustom::drawComboBox (juce::Graphics& g, int width, int height, bool, int, int, int, int,
                                      juce::ComboBox& box)
{
    // A disabled box is dimmed as a whole, background and arrow together.
    const bool dimmed = ! box.isEnabled();

    if (dimmed)
        g.beginTransparencyLayer (0.3f);

    const float s = scale;
    g.setColour (box.findColour (juce::ComboBox::backgroundColourId));
    g.fillRoundedRectangle (0.0f, 1.5f, (float) std::max (width, 0), (float) std::max (height - 3, 0), 3.0f * s);

    const float ay = ((float) height - 4.0f * s) * 0.5f;
    juce::Path arrow;
    arrow.addTriangle ((float) width - 12.0f * s, ay, (float) width - 6.0f * s, ay, (float) width - 9.0f * s, ay + 5.0f * s);
    g.setColour (box.findColour (juce::ComboBox::textColourId).withMultipliedAlpha (0.5f));
    g.fillPath (arrow);

    if (dimmed)
        g.endTransparencyLayer();
}

juce::Font LookAndFeelCustom::getComboBoxFont (juce::ComboBox&)
{
    return FontCache::getSemiBoldFont (fs (16.0f));
}

void LookAndFeelCustom::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    label.setBounds (px (3.5), 0, box.getWidth() - px (16.5), box.getHeight() - px (2.5));
    label.setFont (FontCache::getSemiBoldFont (fs (16.0f)));
    label.setJustificationType (box.getJustificationType());
}

//==============================================================================
void LookAndFeelCustom::drawLabel (juce::Graphics& g, juce::Label& label)
{
    const int w = label.getWidth();
    int h = label.getHeight();

    if (label.isEditableOnSingleClick() || label.isEditableOnDoubleClick())
    {
        const float s = scale;
        g.setColour (label.findColour (juce::Label::backgroundColourId));
        g.fillRoundedRectangle (0.0f, 1.5f * s, (float) std::max (w, 0), std::max ((float) h - 3.0f * s, 0.0f), 3.0f * s);
        h -= 1;
    }

    const float k = label.isEnabled() ? 1.0f : 0.3f;
    g.setColour (label.findColour (juce::Label::textColourId).withMultipliedAlpha (k));
    g.setFont (FontCache::getSemiBoldFont (fs (16.0f)));
    g.drawFittedText (label.getText(), px (4.5), 0, w - px (8.5), h, label.getJustificationType(), 1, 0.8f);
}

juce::Font LookAndFeelCustom::getLabelFont (juce::Label& label)
{
    return label.getFont();
}

//==============================================================================
void LookAndFeelCustom::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                          float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle style,
                                          juce::Slider& slider)
{
    if (style == juce::Slider::LinearBar || style == juce::Slider::LinearBarVertical)
        return;

    g.fillAll (slider.findColour (juce::Slider::backgroundColourId));
    LookAndFeel_V3::drawLinearSliderBackground (g, x, y, width, height, sliderPos, minSliderPos, maxSliderPos, style, slider);
    LookAndFeel_V2::drawLinearSliderThumb (g, x, y, width, height, sliderPos, minSliderPos, maxSliderPos, style, slider);
}

int LookAndFeelCustom::getSliderThumbRadius (juce::Slider&)
{
    return px (8.5);
}

void LookAndFeelCustom::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float, float, float,
                                          juce::Slider& slider)
{
    drawKnob (g, x, y, width, height, slider);
}

juce::Label* LookAndFeelCustom::createSliderTextBox (juce::Slider& slider)
{
    using juce::Label;
    using juce::TextEditor;
    const bool bar = slider.getSliderStyle() == juce::Slider::LinearBar;
    const auto boxBackground = slider.findColour (juce::Slider::textBoxBackgroundColourId);
    const auto boxOutline = slider.findColour (juce::Slider::textBoxOutlineColourId);

    auto* label = new ValueBox();
    label->setFont (FontCache::getSemiBoldFont (fs (16.0f)));
    label->setJustificationType (juce::Justification::centred);
    label->setColour (Label::textColourId, slider.findColour (Label::textColourId));
    label->setColour (Label::textWhenEditingColourId, slider.findColour (Label::textColourId));
    label->setColour (Label::backgroundWhenEditingColourId, paletteNearBlack);
    label->setColour (Label::backgroundColourId, bar ? paletteTransparent : boxBackground);
    label->setColour (Label::outlineColourId, boxOutline);
    label->setColour (TextEditor::textColourId, paletteWhite);
    label->setColour (TextEditor::highlightedTextColourId, paletteWhite);
    label->setColour (TextEditor::backgroundColourId, boxBackground.withAlpha (bar ? 0.7f : 1.0f));
    label->setColour (TextEditor::outlineColourId, boxOutline);
    label->setSize (px (64.5), px (20.5));
    return label;
}

juce::Slider::SliderLayout LookAndFeelCustom::getSliderLayout (juce::Slider& slider)
{
    using juce::Slider;
    const int w = slider.getWidth();
    const int h = slider.getHeight();
    const auto position = slider.getTextBoxPosition();
    const bool sideways = position == Slider::TextBoxLeft || position == Slider::TextBoxRight;
    const bool bar = slider.isBar();

    const int th = std::max (0, std::min (slider.getTextBoxHeight(), sideways ? h : h - 15));
    const int tw = std::min (std::max (0, std::min (slider.getTextBoxWidth(), sideways ? w - 30 : w)), px (64.5));

    Slider::SliderLayout layout;

    if (position != Slider::NoTextBox)
    {
        // In double: 0.59 * 100 is 58 in float.
        const int yb = (int) std::floor (0.59 * (double) (h - th));
        const int centredX = (w - tw) / 2;

        if (bar)
            layout.textBoxBounds = { 0, 0, w, h };
        else if (position == Slider::TextBoxLeft)
            layout.textBoxBounds = { 0, yb, tw, th };
        else if (position == Slider::TextBoxRight)
            layout.textBoxBounds = { w - tw, yb, tw, th };
        else if (position == Slider::TextBoxAbove)
            layout.textBoxBounds = { centredX, 0, tw, th };
        else
            layout.textBoxBounds = { centredX, yb, tw, th };
    }

    juce::Rectangle<int> area (0, 0, w, h);

    if (bar)
    {
        layout.sliderBounds = { 1, 1, std::max (w - 2, 0), std::max (h - 2, 0) };
        return layout;
    }

    if (position == Slider::TextBoxLeft)
        area.removeFromLeft (std::min (w, tw));
    else if (position == Slider::TextBoxRight)
        area.removeFromRight (std::min (w, tw));
    else if (position == Slider::TextBoxAbove)
        area.removeFromTop (std::min (h, th));
    // A text box below overlaps the slider area on purpose.

    const int r = px (8.5);

    if (slider.isHorizontal())
        area = { area.getX() + r, area.getY(), std::max (area.getWidth() - 2 * r, 0), area.getHeight() };
    else if (slider.isVertical())
        area = { area.getX(), area.getY() + r, area.getWidth(), std::max (area.getHeight() - 2 * r, 0) };

    layout.sliderBounds = area;
    return layout;
}

//==============================================================================
void LookAndFeelCustom::drawTabButtonText (juce::TabBarButton& button, juce::Graphics& g, bool isMouseOver, bool isMouseDown)
{
    using juce::TabbedButtonBar;
    auto area = button.getTextArea().toFloat();
    auto length = area.getWidth();
    auto depth = area.getHeight();
    auto& bar = button.getTabbedButtonBar();

    if (bar.isVertical())
        std::swap (length, depth);

    // A plain font of the tab's depth, not getTabButtonFont.
    juce::Font font (0.6f * depth);
    font.setUnderline (button.hasKeyboardFocus (false));

    juce::AffineTransform t;

    switch (bar.getOrientation())
    {
        case TabbedButtonBar::TabsAtLeft:  t = t.rotated (juce::MathConstants<float>::pi * -0.5f).translated (area.getX(), area.getBottom()); break;
        case TabbedButtonBar::TabsAtRight: t = t.rotated (juce::MathConstants<float>::pi * 0.5f).translated (area.getRight(), area.getY()); break;
        case TabbedButtonBar::TabsAtTop:
        case TabbedButtonBar::TabsAtBottom: t = t.translated (area.getX(), area.getY()); break;
    }

    juce::Colour colour;

    if (button.isFrontTab() && (button.isColourSpecified (TabbedButtonBar::frontTextColourId) || isColourSpecified (TabbedButtonBar::frontTextColourId)))
        colour = findColour (TabbedButtonBar::frontTextColourId);
    else if (button.isColourSpecified (TabbedButtonBar::tabTextColourId) || isColourSpecified (TabbedButtonBar::tabTextColourId))
        colour = findColour (TabbedButtonBar::tabTextColourId);
    else
        colour = button.getTabBackgroundColour().contrasting();

    const float alpha = button.isEnabled() ? ((isMouseOver || isMouseDown) ? 1.0f : 0.8f) : 0.3f;
    g.setColour (colour.withMultipliedAlpha (alpha));
    g.setFont (font);
    g.addTransform (t);
    g.drawFittedText (button.getButtonText().trim(), 0, 0, (int) length, (int) depth, juce::Justification::centred,
                      std::max (1, ((int) depth) / 12));
}
} // namespace looks
