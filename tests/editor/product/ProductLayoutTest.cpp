/*
 * Feeds ProductLayout::compute a window size, a scale, a toolbar height and the help button's x,
 * then compares every returned rectangle against fixed values. The other tests each isolate one
 * rule: the toolbar height and rounding per scale, the toolbar row's offsets from the help button,
 * the knob row's horizontal placement, and the display's help areas and mouse zones. Everything
 * here is pure computation, so no editor or window is created. The named map gives each rectangle
 * a string key, so a failure message can say which control moved.
 */
#include "editor/product/ProductLayout.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

// Where every control of the product editor sits, at the smallest window and
// a larger one, at scales 1.0 and 1.5. The expected rectangles were worked
// out by hand from the layout rules (x, y, width, height).

namespace
{
using Rect = juce::Rectangle<int>;

// Lists 23 rectangles. The size check in the first test fails when a case lists a different
// number, and a case name missing here makes at() throw.
std::map<std::string, Rect> named (const ProductLayout::Rectangles& r)
{
    return { { "display", r.display },
             { "fullScreenButton", r.fullScreenButton },
             { "freqKnob", r.freqKnob },
             { "slopeKnob", r.slopeKnob },
             { "minPhaseButton", r.minPhaseButton },
             { "linPhaseButton", r.linPhaseButton },
             { "mixKnob", r.mixKnob },
             { "dynamicButton", r.dynamicButton },
             { "evenButton", r.evenButton },
             { "oddButton", r.oddButton },
             { "reflectButton", r.reflectButton },
             { "bypassButton", r.bypassButton },
             { "widthLabel", r.widthLabel },
             { "widthSlider", r.widthSlider },
             { "analyserInButton", r.analyserInButton },
             { "analyserOutButton", r.analyserOutButton },
             { "energyLabel", r.energyLabel },
             { "energySlider", r.energySlider },
             { "resizeCorner", r.resizeCorner },
             { "resizeRightEdge", r.resizeRightEdge },
             { "dcArea", r.dcArea },
             { "resizeBottomEdge", r.resizeBottomEdge },
             { "resizeHandle", r.resizeHandle } };
}

struct ExpectedRect
{
    const char* name;
    Rect bounds;
};

struct LayoutCase
{
    // The fields in order are width, height, scale, toolbar height and the help button's x, as the
    // toolbar-row test shows by varying only the last.
    ProductLayout::Inputs inputs;
    std::vector<ExpectedRect> rectangles;
};

const std::vector<LayoutCase>& layoutCases()
{
    // Between the first two cases, which differ only in size, the knob row's y grows by 271 with
    // the height (283 to 554) and its x by 15 as the row centres. The bypass and width controls
    // follow the right side, and the analyser buttons follow the help button, both by 266. At 1.5
    // the edge strips and dcArea are 15 pixels wide and the corner 45, against 10 and 30 at 1.0.
    static const std::vector<LayoutCase> cases {
    { { 734, 429, 1.0f, 29, 600 },
      {
          { "display", { 0, 29, 734, 400 } },
          { "fullScreenButton", { 575, 3, 24, 22 } },
          { "freqKnob", { 166, 283, 110, 110 } },
          { "slopeKnob", { 287, 283, 78, 78 } },
          { "minPhaseButton", { 292, 361, 32, 24 } },
          { "linPhaseButton", { 327, 361, 32, 24 } },
          { "mixKnob", { 376, 301, 90, 90 } },
          { "dynamicButton", { 481, 305, 71, 24 } },
          { "evenButton", { 481, 336, 34, 24 } },
          { "oddButton", { 518, 336, 34, 24 } },
          { "reflectButton", { 481, 361, 71, 24 } },
          { "bypassButton", { 644, 305, 71, 24 } },
          { "widthLabel", { 644, 340, 71, 20 } },
          { "widthSlider", { 644, 360, 71, 24 } },
          { "analyserInButton", { 495, 4, 32, 23 } },
          { "analyserOutButton", { 530, 4, 32, 23 } },
          { "energyLabel", { 568, 340, 56, 20 } },
          { "energySlider", { 568, 360, 56, 24 } },
          { "resizeCorner", { 704, 399, 30, 30 } },
          { "resizeRightEdge", { 724, 0, 10, 429 } },
          { "dcArea", { 0, 0, 10, 429 } },
          { "resizeBottomEdge", { 0, 419, 734, 10 } },
          { "resizeHandle", { 718, 384, 16, 16 } } } },
    { { 1000, 700, 1.0f, 29, 866 },
      {
          { "display", { 0, 29, 1000, 671 } },
          { "fullScreenButton", { 841, 3, 24, 22 } },
          { "freqKnob", { 181, 554, 110, 110 } },
          { "slopeKnob", { 302, 554, 78, 78 } },
          { "minPhaseButton", { 307, 632, 32, 24 } },
          { "linPhaseButton", { 342, 632, 32, 24 } },
          { "mixKnob", { 391, 572, 90, 90 } },
          { "dynamicButton", { 496, 576, 71, 24 } },
          { "evenButton", { 496, 607, 34, 24 } },
          { "oddButton", { 533, 607, 34, 24 } },
          { "reflectButton", { 496, 632, 71, 24 } },
          { "bypassButton", { 910, 576, 71, 24 } },
          { "widthLabel", { 910, 611, 71, 20 } },
          { "widthSlider", { 910, 631, 71, 24 } },
          { "analyserInButton", { 761, 4, 32, 23 } },
          { "analyserOutButton", { 796, 4, 32, 23 } },
          { "energyLabel", { 583, 611, 56, 20 } },
          { "energySlider", { 583, 631, 56, 24 } },
          { "resizeCorner", { 970, 670, 30, 30 } },
          { "resizeRightEdge", { 990, 0, 10, 700 } },
          { "dcArea", { 0, 0, 10, 700 } },
          { "resizeBottomEdge", { 0, 690, 1000, 10 } },
          { "resizeHandle", { 984, 655, 16, 16 } } } },
    { { 1101, 643, 1.5f, 43, 900 },
      {
          { "display", { 0, 43, 1101, 600 } },
          { "fullScreenButton", { 862, 5, 36, 33 } },
          { "freqKnob", { 249, 424, 166, 166 } },
          { "slopeKnob", { 432, 424, 118, 118 } },
          { "minPhaseButton", { 440, 542, 48, 36 } },
          { "linPhaseButton", { 493, 542, 48, 36 } },
          { "mixKnob", { 567, 451, 136, 136 } },
          { "dynamicButton", { 726, 457, 107, 36 } },
          { "evenButton", { 726, 504, 51, 36 } },
          { "oddButton", { 782, 504, 51, 36 } },
          { "reflectButton", { 726, 542, 107, 36 } },
          { "bypassButton", { 966, 457, 107, 36 } },
          { "widthLabel", { 966, 510, 107, 30 } },
          { "widthSlider", { 966, 540, 107, 36 } },
          { "analyserInButton", { 742, 6, 48, 35 } },
          { "analyserOutButton", { 795, 6, 48, 35 } },
          { "energyLabel", { 858, 510, 84, 30 } },
          { "energySlider", { 858, 540, 84, 36 } },
          { "resizeCorner", { 1056, 598, 45, 45 } },
          { "resizeRightEdge", { 1086, 0, 15, 643 } },
          { "dcArea", { 0, 0, 15, 643 } },
          { "resizeBottomEdge", { 0, 628, 1101, 15 } },
          { "resizeHandle", { 1077, 576, 24, 24 } } } },
    { { 1500, 1000, 1.5f, 43, 1300 },
      {
          { "display", { 0, 43, 1500, 957 } },
          { "fullScreenButton", { 1262, 5, 36, 33 } },
          { "freqKnob", { 270, 781, 166, 166 } },
          { "slopeKnob", { 453, 781, 118, 118 } },
          { "minPhaseButton", { 461, 899, 48, 36 } },
          { "linPhaseButton", { 514, 899, 48, 36 } },
          { "mixKnob", { 588, 808, 136, 136 } },
          { "dynamicButton", { 747, 814, 107, 36 } },
          { "evenButton", { 747, 861, 51, 36 } },
          { "oddButton", { 803, 861, 51, 36 } },
          { "reflectButton", { 747, 899, 107, 36 } },
          { "bypassButton", { 1365, 814, 107, 36 } },
          { "widthLabel", { 1365, 867, 107, 30 } },
          { "widthSlider", { 1365, 897, 107, 36 } },
          { "analyserInButton", { 1142, 6, 48, 35 } },
          { "analyserOutButton", { 1195, 6, 48, 35 } },
          { "energyLabel", { 879, 867, 84, 30 } },
          { "energySlider", { 879, 897, 84, 36 } },
          { "resizeCorner", { 1455, 955, 45, 45 } },
          { "resizeRightEdge", { 1485, 0, 15, 1000 } },
          { "dcArea", { 0, 0, 15, 1000 } },
          { "resizeBottomEdge", { 0, 985, 1500, 15 } },
          { "resizeHandle", { 1476, 933, 24, 24 } } } }
    };
    return cases;
}
} // namespace

TEST (ProductLayout, EveryControlAtEachScaleAndWindowSize)
{
    for (const auto& c : layoutCases())
    {
        // Only the rectangles that named() lists are compared. The knob text box sizes are checked
        // in the next test.
        const auto actual = named (ProductLayout::compute (c.inputs));
        ASSERT_EQ (actual.size(), c.rectangles.size());

        for (const auto& e : c.rectangles)
            EXPECT_EQ (actual.at (e.name), e.bounds)
                << e.name << " at " << c.inputs.width << " x " << c.inputs.height << ", scale " << c.inputs.scale
                << ": " << actual.at (e.name).toString();
    }
}

TEST (ProductLayout, PixelRuleToolbarAndKnobBoxes)
{
    struct Case
    {
        float scale;
        int toolbar;
        int knob55, knob39, boxWidth, boxHeight;
    };

    // The three supported scales. Knob sizes are read from the frequency and slope knobs of a 1200
    // x 800 window.
    for (const auto& c : { Case { 1.0f, 29, 110, 78, 64, 24 }, Case { 1.25f, 36, 138, 98, 80, 28 },
                           Case { 1.5f, 43, 166, 118, 96, 34 } })
    {
        // The match is on the exact scale, so 1.2499 in the loop below gets 29, not 36.
        EXPECT_EQ (ProductLayout::toolbarHeightFor (c.scale), c.toolbar) << c.scale;
        const auto r = ProductLayout::compute ({ 1200, 800, c.scale, c.toolbar, 900 });
        EXPECT_EQ (r.freqKnob.getWidth(), c.knob55) << c.scale;
        EXPECT_EQ (r.slopeKnob.getWidth(), c.knob39) << c.scale;
        EXPECT_EQ (r.knobTextBoxWidth, c.boxWidth) << c.scale;
        EXPECT_EQ (r.knobTextBoxHeight, c.boxHeight) << c.scale;
    }

    // Anything but the two larger scales has the 1.0 toolbar.
    for (float other : { 1.3f, 2.0f, 0.0f, 1.2499f })
        EXPECT_EQ (ProductLayout::toolbarHeightFor (other), 29) << other;

    // Half-way values round up.
    EXPECT_EQ (ProductLayout::R (11.5, 1.0f), 12);
    // 11.5 x 1.25 = 14.375 is below the half, so it rounds down to 14.
    EXPECT_EQ (ProductLayout::R (11.5, 1.25f), 14);
    // 3 x 1.5 = 4.5 is exactly half and goes up to 5.
    EXPECT_EQ (ProductLayout::R (3, 1.5f), 5);
}

TEST (ProductLayout, ToolbarRowFollowsTheHelpButtonWhateverTheWidth)
{
    for (int width : { 734, 900, 2400 })
    {
        for (int helpX : { 300, 650, 2000 })
        {
            // Only the help button's x places this row, with fixed offsets left of it at 1.0: 25
            // for full screen, 70 and 105 for the analyser out and in buttons. Neither the width
            // nor a help x past the window's edge changes that. At 1.5 the layout cases show the
            // offsets scaled: 25 x 1.5 = 37.5 becomes 38, so help x 900 puts the button at 862.
            const auto r = ProductLayout::compute ({ width, 500, 1.0f, 29, helpX });
            EXPECT_EQ (r.fullScreenButton.getX(), helpX - 25);
            EXPECT_EQ (r.analyserInButton.getX(), helpX - 105);
            EXPECT_EQ (r.analyserOutButton.getX(), helpX - 70);
        }
    }
}

TEST (ProductLayout, KnobRowCentresInWideWindowsAndStopsAtTheRuler)
{
    // (W - 3 * 121 - 94) / 3 truncated, never left of 166.
    struct Case
    {
        int width, freqX;
    };

    // A width of 957 gives (957 - 457) / 3 = 166.67, truncated to 166. A width of 958 gives 167,
    // the first width past the floor, and 1600 gives 1143 / 3 = 381.
    for (const auto& c : { Case { 734, 166 }, Case { 955, 166 }, Case { 956, 166 }, Case { 957, 166 },
                           Case { 958, 167 }, Case { 1600, 381 } })
        EXPECT_EQ (ProductLayout::compute ({ c.width, 500, 1.0f, 29, 600 }).freqKnob.getX(), c.freqX) << c.width;
}

TEST (ProductLayout, HelpAreasAndMouseZonesOfTheDisplay)
{
    const ProductLayout::Inputs in { 1000, 700, 1.0f, 29, 866 };
    const auto r = ProductLayout::compute (in);
    // The correlation area starts at the display's top and ends at x 990, where the right resize
    // edge of a 1000-wide window begins.
    EXPECT_EQ (ProductLayout::correlationHelpArea (in, r.display), Rect (920, 29, 70, 560));
    // This area starts 20 pixels below the display's top and spans the full width.
    EXPECT_EQ (ProductLayout::displayHelpArea (in, r.display), Rect (0, 49, 1000, 530));
    EXPECT_EQ (ProductLayout::crosshairZoneHeight (700, 1.0f), 540);
    // A 100-pixel window leaves no room for the crosshair zone, and its height comes out 0, not
    // negative.
    EXPECT_EQ (ProductLayout::crosshairZoneHeight (100, 1.0f), 0);
    EXPECT_EQ (ProductLayout::readoutZoneHeight (671, 1.5f), 461);

    // This window's display is 71 pixels under a 29-pixel toolbar, too small for the help area,
    // which comes out with height 0.
    const ProductLayout::Inputs small { 734, 100, 1.0f, 29, 600 };
    EXPECT_EQ (ProductLayout::displayHelpArea (small, ProductLayout::compute (small).display).getHeight(), 0);
}
