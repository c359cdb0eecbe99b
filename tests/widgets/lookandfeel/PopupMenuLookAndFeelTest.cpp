#include "tests/widgets/OverlayRenderSupport.h"
#include "widgets/lookandfeel/PopupMenuLookAndFeel.h"
#include "widgets/style/FontCache.h"

using namespace OverlayTest;

namespace PopupMenuBaseTest
{
// LookAndFeel_V4 with the menu font a style names: what a style without rows,
// header or scroll arrows of its own must draw exactly.
class PlainV4 : public juce::LookAndFeel_V4
{
public:
    juce::Font getPopupMenuFont() override { return FontCache::getRegularFont (14.0f * scale); }

    float scale = 1.0f;
};

looks::PopupMenuStyle frameworkRowsStyle()
{
    looks::PopupMenuStyle style;
    style.font = { &FontCache::getRegularFont, 14.0f };
    style.classicScrollArrows = false;
    return style;
}

struct RowCase
{
    const char* name;
    bool separator, active, highlighted, ticked, subMenu;
    const char* shortcut;
};

const RowCase rowCases[] {
    { "plain", false, true, false, false, false, "" },
    { "separator", true, true, false, false, false, "" },
    { "highlighted", false, true, true, false, false, "" },
    { "inactive, highlighted", false, false, true, false, false, "" },
    { "ticked", false, true, false, true, false, "" },
    { "sub-menu", false, true, false, false, true, "" },
    { "shortcut", false, true, false, false, false, "Ctrl+Z" },
};

bool samePixels (const juce::Image& a, const juce::Image& b)
{
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;

    return true;
}
} // namespace PopupMenuBaseTest

class PopupMenuBase : public DefaultOverlayLookAndFeel {};

// A menu style that names no rows, header or scroll arrows of its own hands
// them to the framework: every kind of row, the section header and both
// scroll arrows come out pixel for pixel as LookAndFeel_V4 draws them.
TEST_F (PopupMenuBase, AbsentPartsDrawAsTheFrameworkDoes)
{
    using namespace PopupMenuBaseTest;

    for (float s : uiScales)
    {
        looks::PopupMenuLookAndFeel look (frameworkRowsStyle());
        look.scale = s;
        PlainV4 framework;
        framework.scale = s;

        for (const auto& c : rowCases)
        {
            const auto draw = [&c] (juce::LookAndFeel& lf) {
                return renderWith (160, 24, midGrey, [&] (juce::Graphics& g) {
                    lf.drawPopupMenuItem (g, { 0, 0, 160, 24 }, c.separator, c.active, c.highlighted, c.ticked,
                                          c.subMenu, "Load preset", c.shortcut, nullptr, nullptr);
                });
            };
            EXPECT_TRUE (samePixels (draw (look), draw (framework))) << c.name << " at " << s;
        }

        const auto header = [] (juce::LookAndFeel& lf) {
            return renderWith (160, 24, midGrey, [&] (juce::Graphics& g) {
                lf.drawPopupMenuSectionHeader (g, { 0, 0, 160, 24 }, "Factory");
            });
        };
        EXPECT_TRUE (samePixels (header (look), header (framework))) << s;

        for (bool up : { true, false })
        {
            const auto arrow = [up] (juce::LookAndFeel& lf) {
                return renderWith (160, 16, midGrey, [&] (juce::Graphics& g) {
                    lf.drawPopupMenuUpDownArrow (g, 160, 16, up);
                });
            };
            EXPECT_TRUE (samePixels (arrow (look), arrow (framework))) << (up ? "up" : "down") << " at " << s;
        }
    }
}

// The style's lengths: fixed ones stay, scaled ones are trunc(n * scale) of
// a number carrying its rounding half, so 5.5 is 5, 6 and 8 pixels.
TEST (PopupMenuStyleLengths, FixedStayScaledTruncate)
{
    const struct { looks::MenuLength length; float scale; int pixels; } cases[] {
        { looks::fixedPixels (4.0), 1.5f, 4 },
        { looks::scaledPixelsOf (5.5), 1.0f, 5 },
        { looks::scaledPixelsOf (5.5), 1.25f, 6 },
        { looks::scaledPixelsOf (5.5), 1.5f, 8 },
        { looks::scaledPixelsOf (15.5), 1.25f, 19 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (c.length.at (c.scale), c.pixels) << c.length.n << " at " << c.scale;
}
