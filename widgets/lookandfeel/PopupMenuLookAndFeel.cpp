/*
 * Draws popup menus from the PopupMenuStyle given at construction and falls back to LookAndFeel_V4
 * for each part the style leaves unset: rows, section header, frame or classic scroll arrows.
 * Separators go through std::visit into SeparatorDrawer, which draws whichever kind the style's
 * variant holds. Other rows go through drawRow, which picks the colour, fits the font, then lays
 * out icon or tick, arrow, text and shortcut, each step cutting from the shared rectangle r.
 * Measures are resolved with .at (scale) on every paint, so sizes follow the current scale.
 */
#include "widgets/lookandfeel/PopupMenuLookAndFeel.h"

#include "widgets/lookandfeel/DrawingHelpers.h"

#include <cmath>
#include <utility>

namespace looks
{
namespace
{
// The row as JUCE hands it to drawPopupMenuItem.
struct MenuRow
{
    bool isActive = true;
    bool isHighlighted = false;
    bool isTicked = false;
    bool hasSubMenu = false;
    // These are held by reference: a MenuRow is only built as a temporary inside drawPopupMenuItem
    // and must not outlive the strings passed in.
    const juce::String& text;
    const juce::String& shortcutKeyText;
    const juce::Drawable* icon = nullptr;
    const juce::Colour* textColour = nullptr;
};

// What the separator kinds draw; `area` is the whole row.
struct SeparatorDrawer
{
    juce::Graphics& g;
    juce::LookAndFeel& lookAndFeel;
    juce::Rectangle<int> area;
    float scale;

    void operator() (const TwoToneSeparator& line) const
    {
        // The inset is resolved at the current scale. A 10-pixel row puts the dark line at y + 4
        // and the light one at y + 5.
        const int inset = line.inset.at (scale);
        auto r = juce::Rectangle<int> (area.getX() + inset, area.getY(), juce::jmax (0, area.getWidth() - 2 * inset),
                                       juce::jmax (0, area.getHeight()));
        // A row of one or two pixels has no room above the line: it starts at the top.
        r.removeFromTop (juce::jlimit (0, r.getHeight(), r.getHeight() / 2 - 1));

        g.setColour (line.dark);
        g.fillRect (r.removeFromTop (1));
        g.setColour (line.light);
        g.fillRect (r.removeFromTop (1));
    }

    void operator() (const TintedSeparator& line) const
    {
        // This draws one line near the middle: a 9-pixel row gives top 4. Height jmin (1, h - top)
        // keeps the line inside the row, and the clamped width draws nothing on a row narrower
        // than twice the unscaled inset.
        const int h = juce::jmax (area.getHeight(), 0);
        const int top = juce::jmin (h, juce::roundToInt ((float) h * 0.5f - 0.5f));
        g.setColour (lookAndFeel.findColour (juce::PopupMenu::textColourId).withAlpha (line.alpha));
        g.fillRect (area.getX() + line.inset, area.getY() + top, juce::jmax (area.getWidth() - 2 * line.inset, 0),
                    juce::jmin (1, h - top));
    }
};

// The row's text colour after the highlight bar (drawn here) and the fade
// of an inactive row; leaves the colour selected in g.
void selectRowColour (juce::Graphics& g, juce::LookAndFeel& lookAndFeel, juce::Rectangle<int> r,
                      const MenuRow& row, const MenuRowStyle& style)
{
    // With FadeTextAlpha the colour is faded first. A highlight with highlightChangesTextColour
    // then replaces it with the highlighted text colour, unfaded.
    auto colour = row.textColour != nullptr ? *row.textColour : lookAndFeel.findColour (juce::PopupMenu::textColourId);
    const auto* alphaFade = std::get_if<FadeTextAlpha> (&style.inactiveFade);

    if (! row.isActive && alphaFade != nullptr)
        colour = colour.withMultipliedAlpha (alphaFade->factor);

    if (row.isHighlighted && (row.isActive || style.highlightInactiveRows))
    {
        g.setColour (lookAndFeel.findColour (juce::PopupMenu::highlightedBackgroundColourId));
        g.fillRect (r);

        if (style.highlightChangesTextColour)
            colour = lookAndFeel.findColour (juce::PopupMenu::highlightedTextColourId);
    }

    // Both fades come from the one inactiveFade variant, so at most one applies. FadeByOpacity
    // dims the tick, arrow, text and shortcut drawn later in g's colour, but not the bar already
    // filled.
    g.setColour (colour);

    // Set after the colour: everything drawn with it below takes this alpha.
    if (const auto* opacityFade = std::get_if<FadeByOpacity> (&style.inactiveFade); ! row.isActive && opacityFade)
        g.setOpacity (opacityFade->opacity);
}

void drawIconOrTick (juce::Graphics& g, juce::LookAndFeel& lookAndFeel, juce::Rectangle<int>& r, float maxFontHeight,
                     const MenuRow& row, const MenuIconColumn& column, float scale)
{
    // A 20-pixel row gives 25 from the row height, or 15 from the font cap of 20 / 1.3.
    const int width = column.widthFromRowHeight ? juce::jmin (r.getWidth(), r.getHeight() * 5 / 4)
                                                : juce::jmin (r.getWidth(), juce::roundToInt (maxFontHeight));
    const int pad = column.pad.at (scale);
    // iconBoxLeft pins only the left edge; the box width still comes from the column.
    const float left = column.iconBoxLeft.value_or ((float) (r.getX() + pad));
    const juce::Rectangle<float> box (left, (float) (r.getY() + pad), (float) juce::jmax (0, width - 2 * pad),
                                      (float) juce::jmax (0, r.getHeight() - 2 * pad));
    r.removeFromLeft (width);

    if (row.icon != nullptr)
    {
        row.icon->drawWithin (g, box, juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize,
                              1.0f);

        // The extra half-font gap follows a drawn icon only, not a tick or an empty column.
        if (column.iconTakesHalfFontMore)
            r.removeFromLeft (juce::jmin (r.getWidth(), juce::roundToInt (maxFontHeight * 0.5f)));
    }
    else if (row.isTicked && ! box.isEmpty())
    {
        // E.g. a divisor of 4 on a 16-wide box insets 4 on each side, leaving 8 wide at full
        // height.
        const auto tickBox = column.tickInsetDivisor.has_value() ? box.reduced (box.getWidth() / *column.tickInsetDivisor, 0.0f)
                                                                 : box;
        const auto tick = lookAndFeel.getTickShape (1.0f);
        g.fillPath (tick, tick.getTransformToScaleToFit (tickBox, true, juce::Justification::centred));
    }
}

// Always the full menu font's ascent, even when the row font was lowered.
void drawSubMenuArrow (juce::Graphics& g, juce::Rectangle<int>& r, const juce::Font& menuFont,
                       std::optional<float> stroke)
{
    const float arrowH = 0.6f * menuFont.getAscent();
    const float x = (float) r.removeFromRight (juce::jmin (r.getWidth(), (int) arrowH)).getX();
    const float centreY = (float) (r.getY() + r.getHeight() / 2);

    juce::Path arrow;

    // With a stroke width, an open chevron is stroked through the same three points; otherwise the
    // triangle is filled.
    if (stroke.has_value())
    {
        arrow.startNewSubPath (x, centreY - arrowH * 0.5f);
        arrow.lineTo (x + 0.6f * arrowH, centreY);
        arrow.lineTo (x, centreY + arrowH * 0.5f);
        g.strokePath (arrow, juce::PathStrokeType (*stroke));
        return;
    }

    arrow.addTriangle (x, centreY - arrowH * 0.5f, x, centreY + arrowH * 0.5f, x + 0.6f * arrowH, centreY);
    g.fillPath (arrow);
}

void drawShortcut (juce::Graphics& g, const juce::Font& rowFont, juce::Rectangle<int> r, const juce::String& shortcut,
                   const MenuRowStyle& style, float scale)
{
    if (style.shortcutFont.has_value())
    {
        g.setFont (style.shortcutFont->at (scale));
    }
    else
    {
        auto small = rowFont;
        small.setHeight (rowFont.getHeight() * 0.75f);
        small.setHorizontalScale (0.95f);
        g.setFont (small);
    }

    g.drawText (shortcut, r, juce::Justification::centredRight, true);
}

void drawRow (juce::Graphics& g, juce::LookAndFeel& lookAndFeel, juce::Rectangle<int> area, const MenuRow& row,
              const juce::Font& menuFont, const MenuRowStyle& style, float scale)
{
    auto r = area.reduced (1);
    r.setSize (juce::jmax (0, r.getWidth()), juce::jmax (0, r.getHeight()));

    selectRowColour (g, lookAndFeel, r, row, style);
    // The margin follows the whole row's width, not r: a 300-wide row gives 15, capped at
    // sideMarginMax.
    r.reduce (juce::jmin (style.sideMarginMax, area.getWidth() / 20), 0);

    // The unfitted menuFont is still passed to the arrow, so the arrow does not shrink with the
    // row font.
    auto font = menuFont;
    const float maxFontHeight = (float) r.getHeight() / 1.3f;

    if (style.fitFontToRow && font.getHeight() > maxFontHeight)
        font.setHeight (juce::jlimit (0.1f, 10000.0f, maxFontHeight));

    g.setFont (font);
    drawIconOrTick (g, lookAndFeel, r, maxFontHeight, row, style.iconColumn, scale);

    if (row.hasSubMenu)
        drawSubMenuArrow (g, r, menuFont, style.arrowStroke);

    r.removeFromRight (juce::jmin (style.textRightTrim.at (scale), r.getWidth()));
    g.setFont (font);
    g.drawFittedText (row.text, r, juce::Justification::centredLeft, 1, 0.0f);

    if (row.shortcutKeyText.isNotEmpty())
        drawShortcut (g, font, r, row.shortcutKeyText, style, scale);
}
} // namespace

PopupMenuLookAndFeel::PopupMenuLookAndFeel (PopupMenuStyle style) : menuStyle (std::move (style))
{
}

void PopupMenuLookAndFeel::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    g.setColour (findColour (juce::PopupMenu::backgroundColourId));
    g.fillRect (0, 0, width, height);

    if (! menuStyle.frame.has_value())
        return;

    // The lit top and left lines overwrite the outline there. The left line starts at y = 1, below
    // the top line.
    g.setColour (menuStyle.frame->outline);
    g.drawRect (0, 0, width, height, 1);
    g.setColour (menuStyle.frame->litEdge);
    g.drawLine (0.0f, 0.0f, (float) width, 0.0f, 1.0f);
    g.drawLine (0.0f, 1.0f, 0.0f, (float) height - 1.0f, 1.0f);
}

void PopupMenuLookAndFeel::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator,
                                              bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                                              const juce::String& text, const juce::String& shortcutKeyText,
                                              const juce::Drawable* icon, const juce::Colour* textColour)
{
    // Without a row style, LookAndFeel_V4 draws the whole item, separators included.
    if (! menuStyle.rows.has_value())
    {
        LookAndFeel_V4::drawPopupMenuItem (g, area, isSeparator, isActive, isHighlighted, isTicked, hasSubMenu, text,
                                           shortcutKeyText, icon, textColour);
        return;
    }

    if (isSeparator)
    {
        std::visit (SeparatorDrawer { g, *this, area, scale }, menuStyle.rows->separator);
        return;
    }

    // The brace list fills MenuRow in field order, so reordering its fields changes which flag
    // lands where.
    drawRow (g, *this, area,
             { isActive, isHighlighted, isTicked, hasSubMenu, text, shortcutKeyText, icon, textColour },
             getPopupMenuFont(), *menuStyle.rows, scale);
}

void PopupMenuLookAndFeel::drawPopupMenuSectionHeader (juce::Graphics& g, const juce::Rectangle<int>& area,
                                                       const juce::String& name)
{
    if (! menuStyle.header.has_value())
    {
        LookAndFeel_V4::drawPopupMenuSectionHeader (g, area, name);
        return;
    }

    const auto& header = *menuStyle.header;
    g.setFont (header.font.at (scale));
    g.setColour (findColour (juce::PopupMenu::headerTextColourId));
    // The text box covers the top 80% of the row, bottom-left, so on a 30-pixel row it ends 24
    // pixels down.
    g.drawFittedText (name, area.getX() + header.leftInset.at (scale), area.getY(),
                      area.getWidth() - header.widthLoss.at (scale), (int) (area.getHeight() * 0.8),
                      juce::Justification::bottomLeft, 1);
}

juce::Font PopupMenuLookAndFeel::getPopupMenuFont()
{
    return menuStyle.font.at (scale);
}

void PopupMenuLookAndFeel::drawPopupMenuUpDownArrow (juce::Graphics& g, int width, int height, bool isScrollUpArrow)
{
    if (! menuStyle.classicScrollArrows)
    {
        LookAndFeel_V4::drawPopupMenuUpDownArrow (g, width, height, isScrollUpArrow);
        return;
    }

    // The arrow is drawn in the text colour at alpha 127 of 255.
    LnfDraw::drawMenuScrollArrow (g, width, height, isScrollUpArrow, findColour (juce::PopupMenu::backgroundColourId),
                                  findColour (juce::PopupMenu::textColourId).withAlpha ((juce::uint8) 0x7f));
}

void PopupMenuLookAndFeel::getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int standardHeight,
                                                      int& idealWidth, int& idealHeight)
{
    const auto& size = menuStyle.rowSize;

    if (isSeparator)
    {
        idealWidth = size.separatorWidth.at (scale);
        // A standard height of zero or less falls back to separatorHeightAlone.
        idealHeight = standardHeight > 0 ? standardHeight / 2 : size.separatorHeightAlone.at (scale);
        return;
    }

    auto font = size.measuredIn.value_or (menuStyle.font).at (scale);

    // This lowers the font as drawRow would: a standard height of 20 caps it near 15.4.
    if (size.fontFitsStandardHeight && standardHeight > 0 && font.getHeight() > (float) standardHeight / 1.3f)
        font.setHeight (juce::jlimit (0.1f, 10000.0f, (float) standardHeight / 1.3f));

    // With standardHeightWins, a positive standard height is used as is. Otherwise it is the font
    // height times heightPerFont with halves to even, e.g. 14 * 1.5 = 21, and the width adds twice
    // that to the text.
    idealHeight = size.standardHeightWins && standardHeight > 0
                      ? standardHeight
                      : LnfDraw::roundHalfEven ((double) font.getHeight() * size.heightPerFont);
    idealWidth = (int) std::ceil (font.getStringWidthFloat (text)) + 2 * idealHeight;
}
} // namespace looks
