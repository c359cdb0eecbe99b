#pragma once

#include "widgets/base/Scalable.h"

#include <optional>
#include <variant>

namespace looks
{
// A length in a menu style: a fixed number of pixels, or trunc(n * scale)
// with n written with its rounding half already added (5.5 for 5 pixels).
struct MenuLength
{
    double n = 0.0;
    bool scales = false;

    [[nodiscard]] int at (float scale) const { return scales ? (int) (n * (double) scale) : (int) n; }
};

[[nodiscard]] constexpr MenuLength fixedPixels (double n) { return { n, false }; }
[[nodiscard]] constexpr MenuLength scaledPixelsOf (double n) { return { n, true }; }

// A face of the font cache at an unscaled height.
struct MenuFont
{
    juce::Font (*face) (float height) = nullptr;
    float height = 14.0f;

    [[nodiscard]] juce::Font at (float scale) const { return face (height * scale); }
};

// A lit frame around the menu: the outline all round, then a lighter line
// along the top and left edges.
struct MenuFrame
{
    juce::Colour outline;
    juce::Colour litEdge;
};

// A dark line with a light line under it, a little above the row's middle,
// `inset` in from both sides.
struct TwoToneSeparator
{
    MenuLength inset;
    juce::Colour dark;
    juce::Colour light;
};

// One line in the menu's text colour at `alpha`, at the row's middle
// (rounded), `inset` pixels in from both sides.
struct TintedSeparator
{
    int inset = 5;
    juce::uint8 alpha = 0x4c;
};

using MenuSeparator = std::variant<TwoToneSeparator, TintedSeparator>;

// How an inactive row fades: the graphics opacity is set to `opacity` after
// the text colour (so the tick, the arrow and the texts take it), or the text
// colour's own alpha is multiplied by `factor`.
struct FadeByOpacity
{
    float opacity = 0.3f;
};

struct FadeTextAlpha
{
    float factor = 0.5f;
};

using InactiveFade = std::variant<FadeByOpacity, FadeTextAlpha>;

// The column at a row's left that holds its icon or tick.
struct MenuIconColumn
{
    // Its width: the row height * 5 / 4, or else the row font's largest
    // height (row height / 1.3) rounded.
    bool widthFromRowHeight = true;
    MenuLength pad;                    // the icon box's inset from the column (and row) edges
    std::optional<float> iconBoxLeft;  // the icon box's left edge when it is fixed
    std::optional<float> tickInsetDivisor; // the tick's box loses its width / this on each side
    bool iconTakesHalfFontMore = false; // an icon pushes the text a further half font height right
};

// The drawing of one row (JUCE's drawPopupMenuItem).
struct MenuRowStyle
{
    MenuSeparator separator;
    InactiveFade inactiveFade;
    bool highlightInactiveRows = true;
    bool highlightChangesTextColour = true;
    int sideMarginMax = 0;              // min(this, row width / 20) off both sides
    bool fitFontToRow = true;           // lower the font to the row height / 1.3
    MenuIconColumn iconColumn;
    std::optional<float> arrowStroke;   // the sub-menu arrow as a stroked chevron; else a filled triangle
    MenuLength textRightTrim = fixedPixels (3.0);
    std::optional<MenuFont> shortcutFont; // else the row font, 0.75 high and squeezed
};

// The menu section header: bold, fitted bottom-left into the top four fifths
// of its row between the two insets.
struct MenuHeaderStyle
{
    MenuFont font;
    MenuLength leftInset;
    MenuLength widthLoss;
};

// The size a row asks for (JUCE's getIdealPopupMenuItemSize).
struct MenuRowSize
{
    MenuLength separatorWidth = fixedPixels (50.0);
    MenuLength separatorHeightAlone = fixedPixels (10.0); // without a standard height
    std::optional<MenuFont> measuredIn;  // the font the text is measured in; else the menu font
    bool fontFitsStandardHeight = false; // lowered to standard height / 1.3 when one is given
    double heightPerFont = 1.5;          // row height = font height * this, rounded (halves to even)
    bool standardHeightWins = false;     // a given standard height is the row height
};

// Everything in which the program's popup menus differ from one another.
// Absent parts are drawn as LookAndFeel_V4 draws them.
struct PopupMenuStyle
{
    MenuFont font;                        // getPopupMenuFont
    std::optional<MenuFrame> frame;       // around the plain menu background
    std::optional<MenuRowStyle> rows;
    std::optional<MenuHeaderStyle> header;
    bool classicScrollArrows = true;      // LookAndFeel_V2's up/down arrows in the menu colours
    MenuRowSize rowSize;
};

// The base of every look-and-feel of the program that draws popup menus: it
// draws them from its style, scaled by `scale`. Message thread.
class PopupMenuLookAndFeel : public ScalableLookAndFeel
{
public:
    explicit PopupMenuLookAndFeel (PopupMenuStyle style);

    [[nodiscard]] const PopupMenuStyle& getMenuStyle() const noexcept { return menuStyle; }

    void drawPopupMenuBackground (juce::Graphics&, int width, int height) override;
    void drawPopupMenuItem (juce::Graphics&, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
                            bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                            const juce::String& shortcutKeyText, const juce::Drawable* icon,
                            const juce::Colour* textColour) override;
    void drawPopupMenuSectionHeader (juce::Graphics&, const juce::Rectangle<int>& area, const juce::String& name) override;
    juce::Font getPopupMenuFont() override;
    void drawPopupMenuUpDownArrow (juce::Graphics&, int width, int height, bool isScrollUpArrow) override;
    void getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int standardHeight,
                                    int& idealWidth, int& idealHeight) override;

private:
    PopupMenuStyle menuStyle;
};
} // namespace looks
