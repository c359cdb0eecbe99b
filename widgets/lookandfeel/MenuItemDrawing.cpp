/*
 * Draws one popup-menu row for a look-and-feel and works out the size a row asks for. drawMenuItem
 * either hands a separator to drawSeparator or paints the row in a fixed order: highlight bar and
 * text colour, then the inactive fade, the fitted font, the icon or tick, the submenu arrow, the
 * text and the shortcut. Each step cuts its slice from the working rectangle r, so later steps see
 * only what is left. The style is only read, never changed.
 */
#include "widgets/lookandfeel/MenuItemDrawing.h"

#include "widgets/lookandfeel/DrawingHelpers.h"
#include "widgets/style/FontCache.h"

namespace
{
void drawSeparator (juce::Graphics& g, juce::Rectangle<int> area, const MenuItemStyle& style)
{
    auto r = juce::Rectangle<int> (area.getX() + style.separatorInset, area.getY(),
                                   juce::jmax (0, area.getWidth() - 2 * style.separatorInset),
                                   juce::jmax (0, area.getHeight()));
    // A row of one or two pixels has no room above the line: it starts at the top.
    r.removeFromTop (juce::jlimit (0, r.getHeight(), r.getHeight() / 2 - 1));

    // E.g. a 10-pixel row drops 4 pixels, so the dark line sits at y + 4 and the light one at y +
    // 5.
    g.setColour (style.separatorDark);
    g.fillRect (r.removeFromTop (1));
    g.setColour (style.separatorLight);
    g.fillRect (r.removeFromTop (1));
}

juce::Font itemFont (const juce::Rectangle<int>& row, const MenuItemStyle& style)
{
    auto font = FontCache::getRegularFont (14.0f * style.scale);
    // The font may take at most 1/1.3 of the row height. At scale 1.5 the font is 21 pixels, and a
    // 20-pixel row caps it near 15.4, so with fitFontToRow it is lowered to that.
    const float maxHeight = (float) row.getHeight() / 1.3f;

    if (style.fitFontToRow && font.getHeight() > maxHeight)
        font.setHeight (juce::jlimit (0.1f, 10000.0f, maxHeight));

    return font;
}

void drawIconOrTick (juce::Graphics& g, juce::LookAndFeel& lookAndFeel, juce::Rectangle<int>& r,
                     const MenuItemContent& item, const MenuItemStyle& style)
{
    // A 20-pixel row with pad 5 gives a column 25 wide and an icon box 15 by 10.
    const int iconWidth = juce::jmin (r.getWidth(), r.getHeight() * 5 / 4);
    const int pad = style.iconPad;
    const juce::Rectangle<int> iconBox (r.getX() + pad, r.getY() + pad,
                                        juce::jmax (0, iconWidth - 2 * pad),
                                        juce::jmax (0, r.getHeight() - 2 * pad));
    // The column is taken even with neither icon nor tick, so every item's text starts at the same
    // x.
    r.removeFromLeft (iconWidth);

    if (item.icon != nullptr)
    {
        item.icon->drawWithin (g, iconBox.toFloat(),
                               juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize, 1.0f);
    }
    else if (item.isTicked && ! iconBox.isEmpty())
    {
        // The tick keeps its proportions while scaled into the box; an empty box after padding
        // skips it.
        const auto tick = lookAndFeel.getTickShape (1.0f);
        g.fillPath (tick, tick.getTransformToScaleToFit (iconBox.toFloat(), true, juce::Justification::centred));
    }
}

void drawSubMenuArrow (juce::Graphics& g, juce::Rectangle<int>& r, const MenuItemStyle& style)
{
    // Always the full menu font's ascent, even when the row font was lowered.
    const float arrowH = 0.6f * FontCache::getRegularFont (14.0f * style.scale).getAscent();
    // The arrow takes (int) arrowH off the right of r and points right. It is arrowH tall and 0.6
    // * arrowH wide, centred on the row.
    const float x = (float) r.removeFromRight ((int) arrowH).getX();
    const float centreY = (float) (r.getY() + r.getHeight() / 2);

    juce::Path arrow;
    arrow.addTriangle (x, centreY - arrowH * 0.5f, x, centreY + arrowH * 0.5f, x + 0.6f * arrowH, centreY);
    g.fillPath (arrow);
}

void drawShortcut (juce::Graphics& g, const juce::Font& font, juce::Rectangle<int> r,
                   const juce::String& shortcut, const MenuItemStyle& style)
{
    if (style.shortcutFontHeight.has_value())
    {
        g.setFont (FontCache::getRegularFont (*style.shortcutFontHeight));
    }
    else
    {
        auto small = font;
        small.setHeight (font.getHeight() * 0.75f);
        small.setHorizontalScale (0.95f);
        g.setFont (small);
    }

    g.drawText (shortcut, r, juce::Justification::centredRight, true);
}
} // namespace

void drawMenuItem (juce::Graphics& g, juce::LookAndFeel& lookAndFeel, juce::Rectangle<int> area,
                   const MenuItemContent& item, const MenuItemStyle& style)
{
    if (item.isSeparator)
    {
        drawSeparator (g, area, style);
        return;
    }

    // The item's own colour wins over the menu text colour unless the row is highlighted.
    auto colour = item.textColour != nullptr ? *item.textColour
                                             : lookAndFeel.findColour (juce::PopupMenu::textColourId);
    auto r = area.reduced (1);
    r.setSize (juce::jmax (0, r.getWidth()), juce::jmax (0, r.getHeight()));

    if (item.isHighlighted)
    {
        // The bar is filled before any fade is set, so an inactive highlighted row keeps a
        // full-strength bar.
        g.setColour (lookAndFeel.findColour (juce::PopupMenu::highlightedBackgroundColourId));
        g.fillRect (r);
        colour = lookAndFeel.findColour (juce::PopupMenu::highlightedTextColourId);
    }

    g.setColour (colour);

    // Set after the colour: everything drawn below with it takes alpha 0.3.
    if (! item.isActive)
        g.setOpacity (0.3f);

    const auto font = itemFont (r, style);
    g.setFont (font);

    drawIconOrTick (g, lookAndFeel, r, item, style);

    if (item.hasSubMenu)
        drawSubMenuArrow (g, r, style);

    r.removeFromRight (juce::jmin (style.textRightTrim, r.getWidth()));
    g.setFont (font);
    g.drawFittedText (item.text, r, juce::Justification::centredLeft, 1, 0.0f);

    if (item.shortcutKeyText.isNotEmpty())
        drawShortcut (g, font, r, item.shortcutKeyText, style);
}

void idealMenuItemSize (const juce::String& text, bool isSeparator, int standardHeight, juce::Font font,
                        int& idealWidth, int& idealHeight)
{
    if (isSeparator)
    {
        idealWidth = 50;
        // E.g. a standard height of 25 gives 12 by integer division.
        idealHeight = standardHeight > 0 ? standardHeight / 2 : 10;
        return;
    }

    // E.g. a 14-pixel font gives 21 high. Text measuring 60.3 pixels rounds up to 61, so the row
    // is 61 + 42 = 103 wide.
    idealHeight = LnfDraw::roundHalfEven (font.getHeight() * 1.5);
    idealWidth = (int) std::ceil (font.getStringWidthFloat (text)) + 2 * idealHeight;
}
