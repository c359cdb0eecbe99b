/*
 * Checks the layout arithmetic behind a help tip: pixel rounding at a scale, the body size from a
 * laid-out description box, putting the body on a side of an area, choosing a side automatically,
 * shifting it onto the displays it touches, the pointer triangle and the window grown from the
 * body. Each test feeds literal rectangles and scales and compares exact integers, so the expected
 * numbers also serve as worked examples. placeNextTo combines side placement with the display
 * checks, and pointerTowards takes the shift that placement reported so the pointer still aims at
 * the area after a slide.
 */
#include <gtest/gtest.h>

#include "overlays/help/HelpTipGeometry.h"

using namespace HelpTipGeometry;

namespace
{
using Rect = juce::Rectangle<int>;
using Displays = std::vector<Rect>;

// One display at the screen origin; most placement cases are judged against it alone.
const Rect fullHd { 0, 0, 1920, 1080 };

// A description laid out at the default maximum width of 300 at scale 1 makes a 300 x 147 body.
PlacementRequest request (Rect area, int side, juce::Point<int> targetOnScreen = {})
{
    // targetOnScreen defaults to the origin, so the area's coordinates are then screen coordinates
    // too; the 282 x 100 box grows by 2 x 9 across and 3 x 9 + 20 down.
    PlacementRequest r;
    r.area = area;
    r.side = side;
    r.descriptionSize = { 282, 100 };
    r.maxWidth = 300;
    r.scale = 1.0f;
    r.targetOnScreen = targetOnScreen;
    return r;
}
} // namespace

TEST (HelpTipGeometry, ScaledSizes)
{
    struct Case
    {
        float scale;
        int margin, descriptionWidth, layoutHeight, descriptionX, descriptionY;
        Rect title;
    };

    // Margin 14 x 1.25 = 17.5 rounds up to 18 and 1.5 gives 21; the box width 282 x 1.25 = 352.5
    // rounds to 353; the title spans the 328 window less 46, 58 or 70 as the scale grows.
    const Case cases[] = {
        { 1.0f, 14, 282, 200, 23, 52, { 24, 22, 328 - 46, 20 } },
        { 1.25f, 18, 353, 250, 29, 66, { 30, 28, 328 - 58, 25 } },
        { 1.5f, 21, 423, 300, 35, 78, { 36, 33, 328 - 70, 30 } },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (windowMargin (c.scale), c.margin) << c.scale;
        EXPECT_EQ (descriptionWidth (300, c.scale), c.descriptionWidth) << c.scale;
        EXPECT_EQ (descriptionLayoutHeight (c.scale), c.layoutHeight) << c.scale;
        EXPECT_EQ (descriptionPosition (c.scale), juce::Point<int> (c.descriptionX, c.descriptionY)) << c.scale;
        EXPECT_EQ (titleBounds (328, c.scale), c.title) << c.scale;
    }

    // floor (k * s + 0.5), halves rounding up.
    const std::tuple<double, float, int> pixels[] = { { 14, 1.25f, 18 }, { 9, 1.25f, 11 }, { 18, 1.25f, 23 },
                                                      { 15, 1.5f, 23 }, { 16, 1.5f, 24 }, { 1, 1.25f, 1 },
                                                      { 1, 1.5f, 2 }, { 9, 1.5f, 14 }, { 300, 1.25f, 375 } };

    // Rounding examples: 9 x 1.25 = 11.25 gives 11, 9 x 1.5 = 13.5 gives 14, and 1 x 1.25 = 1.25
    // stays 1.
    for (const auto& [k, s, expected] : pixels)
        EXPECT_EQ (px (k, s), expected) << k << " at " << s;
}

TEST (HelpTipGeometry, BodySizeStaysBetweenItsMinimumAndTheMaximumWidth)
{
    struct Case
    {
        juce::Point<int> description;
        int maxWidth;
        float scale;
        juce::Point<int> body;
    };

    // Width is the box plus two scaled 9-pixel pads, height the box plus three pads and a scaled
    // 20-pixel title line: 100 + 3 x 11 + 25 = 158 at 1.25. At 1.5, 423 + 2 x 14 = 451 is capped
    // at px (300, 1.5) = 450. A maximum of 150 loses to the 180 minimum, which becomes 225 at
    // 1.25.
    const Case cases[] = {
        { { 282, 100 }, 300, 1.0f, { 300, 147 } },
        { { 353, 100 }, 300, 1.25f, { 375, 158 } },
        { { 423, 40 }, 300, 1.5f, { 450, 112 } },
        // A narrow editor: the body keeps its minimum width.
        { { 132, 20 }, 150, 1.0f, { 180, 67 } },
        { { 40, 20 }, 300, 1.25f, { 225, 78 } },
        // A box wider than the maximum never widens the body beyond it.
        { { 900, 20 }, 300, 1.0f, { 300, 67 } },
        { { 900, 20 }, 360, 1.5f, { 540, 92 } },
    };

    for (const auto& c : cases)
        EXPECT_EQ (bodySize (c.description, c.maxWidth, c.scale), c.body) << c.description.toString();
}

TEST (HelpTipGeometry, PositionBySide)
{
    const Rect area { 100, 200, 40, 20 };
    const juce::Point<int> size { 300, 147 };

    // The area's centre is (120, 210). Side 0 sits 14 below its bottom (220 + 14 = 234) at x 120 -
    // 150 = -30; side 1 ends 14 left of it (100 - 14 - 300 = -214) at y 210 - 73 = 137; side 2
    // ends 14 above with one pixel of overlap (200 - 14 - 147 + 1 = 40); side 3 starts at 140 + 14
    // = 154. An unrecognised side such as 7 yields the origin.
    const std::pair<int, Rect> cases[] = {
        { 0, { -30, 234, 300, 147 } },  { 1, { -214, 137, 300, 147 } }, { 2, { -30, 40, 300, 147 } },
        { 3, { 154, 137, 300, 147 } },  { 4, { -30, 224, 300, 147 } },  { 7, { 0, 0, 300, 147 } },
    };

    for (const auto& [side, expected] : cases)
        EXPECT_EQ (positionBySide (side, area, size, 1.0f), expected) << side;

    // The gap scales with the margin: 21 at 1.5 and 18 at 1.25.
    EXPECT_EQ (positionBySide (3, area, size, 1.5f).getX(), 140 + 21);
    EXPECT_EQ (positionBySide (2, area, size, 1.25f).getY(), 200 - 18 - 147 + 1);
}

TEST (HelpTipGeometry, AutomaticSideGoesTowardsTheNearerEdge)
{
    struct Case
    {
        int side;
        Rect area, topLevel;
        int expected;
    };

    // A side of 0 or more is returned unchanged; -1 picks by where the area lies in the top-level
    // window. In a 1000-wide window x 180 still picks below while 179 goes left, and x 821 goes
    // right; the last two cases move the window's origin to (200, 100).
    const Case cases[] = {
        { 2, { 10, 10, 5, 5 }, { 0, 0, 1000, 600 }, 2 },
        { -1, { 100, 300, 5, 5 }, { 0, 0, 1000, 600 }, 1 },
        { -1, { 900, 300, 5, 5 }, { 0, 0, 1000, 600 }, 3 },
        { -1, { 500, 100, 5, 5 }, { 0, 0, 1000, 600 }, 2 },
        { -1, { 500, 400, 5, 5 }, { 0, 0, 1000, 600 }, 0 },
        { -1, { 180, 400, 5, 5 }, { 0, 0, 1000, 600 }, 0 },
        { -1, { 179, 400, 5, 5 }, { 0, 0, 1000, 600 }, 1 },
        { -1, { 821, 100, 5, 5 }, { 0, 0, 1000, 600 }, 3 },
        { -1, { 850, 100, 5, 5 }, { 200, 100, 1000, 600 }, 3 },
        { -1, { 500, 350, 5, 5 }, { 200, 100, 1000, 600 }, 2 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (chooseSide (c.side, c.area, c.topLevel), c.expected) << c.area.toString();
}

TEST (HelpTipGeometry, KeepOnScreenShiftsOntoTheDisplaysItTouches)
{
    const Rect second { 1920, 0, 1280, 1024 };

    struct Case
    {
        const char* name;
        Rect onScreen;
        Displays displays;
        juce::Point<int> expected;
    };

    // The result is the offset to add, not a new rectangle: 1800 + 300 overshoots 1920 by 180,
    // giving -180. A rectangle larger than its display is aligned to the far edge. Touched
    // displays overwrite in order: against the second, x 1800 moves +120 to 1920 and bottom 1100
    // moves -76 to 1024, replacing the first display's -180 and -20.
    const Case cases[] = {
        { "inside", { 100, 100, 300, 100 }, { fullHd }, {} },
        { "past the right edge", { 1800, 100, 300, 100 }, { fullHd }, { -180, 0 } },
        { "past the top left corner", { -50, -20, 300, 100 }, { fullHd }, { 50, 20 } },
        { "past the bottom", { 100, 1000, 300, 200 }, { fullHd }, { 0, -120 } },
        { "taller than the display ends at its bottom", { 100, -100, 300, 1400 }, { fullHd }, { 0, -220 } },
        { "wider than the display ends at its right", { -100, 100, 2200, 100 }, { fullHd }, { -180, 0 } },
        { "touching no display", { 5000, 0, 10, 10 }, { fullHd }, {} },
        { "later displays overwrite", { 1800, 900, 300, 200 }, { fullHd, second }, { 120, -76 } },
        { "only the touched display counts", { 2000, 1000, 300, 100 }, { fullHd, second }, { 0, -76 } },
    };

    for (const auto& c : cases)
        EXPECT_EQ (keepOnScreen (c.onScreen, c.displays), c.expected) << c.name;
}

TEST (HelpTipGeometry, PlacementFlipsSlidesAndCentres)
{
    const Displays one { fullHd };
    const Displays sideBySide { fullHd, { 1920, 0, 1920, 1080 } };
    const Displays shorterRight { fullHd, { 1920, 0, 1280, 1024 } };
    const Displays three { fullHd, { 1920, 0, 1280, 1024 }, { -1080, 0, 1080, 1920 } };

    struct Case
    {
        const char* name;
        PlacementRequest request;
        Displays displays;
        Rect body;
        juce::Point<int> shift;
    };

    // A 1100-high box makes a 1147-high body, too tall to fit on any side of the display.
    auto tall = request ({ 500, 300, 40, 20 }, 0);
    tall.descriptionSize = { 282, 1100 };

    // Bodies are in the area's coordinates and judged on screen after adding targetOnScreen. Slide
    // example: a right-side tip by area {1000, 1000, 40, 40} is centred at 1020 - 73 = 947, its
    // bottom 1094 passes 1080, so it moves up 14 to 933 and reports (0, -14). A left tip at x 10
    // would start at -304, so on one display it flips right to 50 + 14 = 64. The tall body is
    // centred on the area at 310 - 573.
    const Case cases[] = {
        { "fits where it is", request ({ 500, 300, 40, 20 }, 0, { 100, 50 }), one, { 370, 334, 300, 147 }, {} },
        { "below at the bottom edge flips above", request ({ 500, 900, 40, 20 }, 0, { 100, 50 }), one,
          { 370, 740, 300, 147 }, { 0, -51 } },
        { "above at the top edge flips below", request ({ 500, 20, 40, 20 }, 2, { 100, 50 }), one,
          { 370, 54, 300, 147 }, { 0, 90 } },
        { "right at the right edge flips left", request ({ 1700, 400, 40, 40 }, 3, { 100, 50 }), one,
          { 1386, 347, 300, 147 }, { -234, 0 } },
        { "left at the left edge flips right", request ({ 10, 400, 40, 40 }, 1, { 0, 50 }), one,
          { 64, 347, 300, 147 }, {} },
        { "below near the right edge slides left", request ({ 1750, 300, 40, 20 }, 0, { 100, 50 }), one,
          { 1520, 334, 300, 147 }, { -100, 0 } },
        { "right at the bottom edge slides up", request ({ 1000, 1000, 40, 40 }, 3), one, { 1054, 933, 300, 147 },
          { 0, -14 } },
        { "too tall for any side is centred on its area", tall, one, { 370, 310 - 573, 300, 1147 }, { 0, -401 } },
        // With more displays a tip is judged on the display it is on.
        { "a neighbour display does not flip a right tip", request ({ 1000, 1000, 40, 40 }, 3), sideBySide,
          { 1054, 933, 300, 147 }, { 0, -14 } },
        { "below at the bottom of a shorter display flips above", request ({ 2500, 950, 40, 40 }, 0), shorterRight,
          { 2370, 790, 300, 147 }, { 0, -127 } },
        { "across the seam between two displays stays", request ({ 1800, 500, 40, 40 }, 0), sideBySide,
          { 1670, 554, 300, 147 }, {} },
        { "left of the main display lands on the portrait display", request ({ 10, 1000, 40, 40 }, 1), three,
          { -304, 947, 300, 147 }, {} },
        { "right at the right edge of the last display flips left", request ({ 3100, 300, 40, 40 }, 3), three,
          { 2786, 247, 300, 147 }, { -254, 0 } },
        { "right wholly beyond the last display flips left", request ({ 3150, 300, 40, 40 }, 3), three,
          { 2836, 247, 300, 147 }, {} },
    };

    for (const auto& c : cases)
    {
        // placeNextTo returns both the final body and the slide it needed, which the pointer later
        // compensates.
        const auto placement = placeNextTo (c.request, c.displays);
        EXPECT_EQ (placement.body, c.body) << c.name;
        EXPECT_EQ (placement.pointerShift, c.shift) << c.name;
    }
}

TEST (HelpTipGeometry, PointerPointsAtTheAreaCentre)
{
    const Rect window { 100, 100, 328, 175 };

    struct Case
    {
        const char* name;
        Rect area;
        juce::Point<int> shift;
        float scale;
        std::optional<Triangle> expected;
    };

    // The pointer's base lies 14 in from the window edge, on the body, and its apex on the window
    // edge; it is 8 wide at scale 1 and 12 at 1.5. A shift moves it by the opposite amount so it
    // keeps aiming at the area. A window inside its area gets no pointer.
    const Case cases[] = {
        { "area below: pointer at the bottom", { 250, 400, 40, 20 }, {}, 1.0f,
          Triangle { { { 160, 161 }, { 168, 161 }, { 164, 175 } } } },
        { "area above: pointer on top", { 250, 20, 40, 20 }, {}, 1.0f,
          Triangle { { { 160, 14 }, { 168, 14 }, { 164, 0 } } } },
        { "area to the left", { 0, 150, 40, 40 }, {}, 1.0f,
          Triangle { { { 14, 83.5f }, { 14, 91.5f }, { 0, 87.5f } } } },
        { "area to the right", { 600, 150, 40, 40 }, {}, 1.0f,
          Triangle { { { 314, 83.5f }, { 314, 91.5f }, { 328, 87.5f } } } },
        { "slid left by 100: pointer moves right", { 250, 400, 40, 20 }, { -100, 0 }, 1.0f,
          Triangle { { { 260, 161 }, { 268, 161 }, { 264, 175 } } } },
        { "slid up by 20: pointer moves down", { 600, 150, 40, 40 }, { 0, -20 }, 1.0f,
          Triangle { { { 314, 103.5f }, { 314, 111.5f }, { 328, 107.5f } } } },
        { "wider at 1.5", { 250, 400, 40, 20 }, {}, 1.5f, Triangle { { { 158, 161 }, { 170, 161 }, { 164, 175 } } } },
        { "inside its area: no pointer", { 0, 0, 1000, 1000 }, {}, 1.0f, std::nullopt },
    };

    for (const auto& c : cases)
    {
        const auto pointer = pointerTowards (c.area, window, c.shift, c.scale);
        // Asserted so that a missing pointer is never dereferenced below.
        ASSERT_EQ (pointer.has_value(), c.expected.has_value()) << c.name;

        if (! pointer.has_value())
            continue;

        for (size_t i = 0; i < 3; ++i)
            EXPECT_EQ ((*pointer)[i], (*c.expected)[i]) << c.name << " point " << i;
    }
}

TEST (HelpTipGeometry, WindowGrowsTheBodyByItsMargin)
{
    // The window adds the margin on every side: 370 - 14 = 356 and 300 + 2 x 14 = 328; at 1.5 the
    // margin is 21.
    EXPECT_EQ (windowBounds ({ 370, 334, 300, 147 }, 1.0f), Rect (356, 320, 328, 175));
    EXPECT_EQ (windowBounds ({ 0, 0, 300, 147 }, 1.5f), Rect (-21, -21, 342, 189));

    const auto path = bubblePath ({ 0, 0, 328, 175 }, std::nullopt, 1.0f);
    // Without a pointer the bubble fills just the body inside the margin; a pointer on top extends
    // its bounds up to y 0.
    EXPECT_EQ (path.getBounds(), juce::Rectangle<float> (14, 14, 300, 147));

    const auto withPointer = bubblePath ({ 0, 0, 328, 175 }, Triangle { { { 160, 14 }, { 168, 14 }, { 164, 0 } } }, 1.0f);
    EXPECT_EQ (withPointer.getBounds(), juce::Rectangle<float> (14, 0, 300, 161));
}
