/*
 * Tests the axis mapping helpers and BandHandleList. The cases cover how a handle's frequency and
 * level become x and y within the list's area and ranges, and how hits are found. They also cover
 * how drags clamp to each handle's own limits and write values back, and how listeners, flags and
 * the bounds are kept. The fixture gives a 1000 by 400 area over three decades, so each decade is
 * 333.3 pixels. handleAt builds enabled, hit-testable handles limited to 20 to 2000 Hz and -20 to
 * +20.
 */
#include "plots/AxisMapping.h"
#include "plots/handles/BandHandleList.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
struct RecordingHandleListener : BandHandleArea::Listener
{
    // Holds a reference to a vector shared by several listeners, so the order of calls across
    // listeners can be checked.
    RecordingHandleListener (std::vector<int>& orderToUse, int idToUse) : order (orderToUse), id (idToUse) {}

    // Each move notice appends this listener's id to the shared order and the moved index to its
    // own list.
    void bandHandleMoved (BandHandleList&, int index) override
    {
        order.push_back (id);
        moved.push_back (index);
    }

    void bandHandleWheelMoved (BandHandleList&, float amount) override { wheel = amount; }

    std::vector<int>& order;
    int id;
    std::vector<int> moved;
    float wheel = 0.0f;
};

// Both style bytes are set to 1, so the handle moves and is hit-tested unless a test clears one of
// them.
BandHandle handleAt (float frequency, float level)
{
    BandHandle h;
    h.frequency = frequency;
    h.level = level;
    h.lowestFrequency = 20.0f;
    h.highestFrequency = 2000.0f;
    h.levelBoundA = -20.0f;
    h.levelBoundB = 20.0f;
    h.style[BandHandle::enabledByte] = 1;
    h.style[BandHandle::hitTestByte] = 1;
    return h;
}

// A list over a 1000 x 400 area from 10 Hz to 10 kHz (three decades) and
// levels -20 (bottom) to +20 (top).
struct HandleArea : ::testing::Test
{
    void SetUp() override
    {
        list.setBounds ({ 0, 0, 1000, 400 });
        // The last argument is the level offset, 0 here; a later test sets a nonzero one.
        list.setRanges (10.0f, 10000.0f, -20.0f, 20.0f, 0.0f);
    }

    BandHandleList list;
};
} // namespace

TEST (AxisMapping, LogarithmicLinearAndBack)
{
    struct Case
    {
        float x, width, lowest, highest, frequency;
    };

    // Over 900 pixels and three decades, each decade is 300 pixels. x = -5 and x = 1200 lie
    // outside and clamp to 10 and 10000 Hz.
    const Case cases[] = {
        { 0.0f, 900.0f, 10.0f, 10000.0f, 10.0f },
        { -5.0f, 900.0f, 10.0f, 10000.0f, 10.0f },
        { 300.0f, 900.0f, 10.0f, 10000.0f, 100.0f },
        { 600.0f, 900.0f, 10.0f, 10000.0f, 1000.0f },
        { 900.0f, 900.0f, 10.0f, 10000.0f, 10000.0f },
        { 1200.0f, 900.0f, 10.0f, 10000.0f, 10000.0f },
    };

    for (const auto& c : cases)
    {
        EXPECT_NEAR (frequencyFromX (c.x, c.width, c.lowest, c.highest), c.frequency, c.frequency * 1e-5f) << c.x;
        // mapProportionToLogRange must return exactly the same float, not just a close one.
        EXPECT_EQ (mapProportionToLogRange (c.x, c.width, c.lowest, c.highest), frequencyFromX (c.x, c.width, c.lowest, c.highest));
    }

    // mapLogarithmic inverts frequencyFromX: 100 Hz is one decade in, 300 of 900 pixels. mapLinear
    // maps -50 in [-100, 10] to 50 of 110.
    EXPECT_NEAR (mapLogarithmic (100.0f, 10.0f, 10000.0f, 900.0f), 300.0f, 1e-3f);
    EXPECT_NEAR (mapLinear (-50.0f, -100.0f, 10.0f, 110.0f), 50.0f, 1e-4f);
    // levelFromY puts the top bound at y = 0 and the bottom bound at the full height, and clamps y
    // above the top. For example, 100 of 400 is a quarter of the way down, +10.
    EXPECT_FLOAT_EQ (levelFromY (400.0f, 400.0f, -20.0f, 20.0f), -20.0f);
    EXPECT_FLOAT_EQ (levelFromY (0.0f, 400.0f, -20.0f, 20.0f), 20.0f);
    EXPECT_FLOAT_EQ (levelFromY (100.0f, 400.0f, -20.0f, 20.0f), 10.0f);
    EXPECT_FLOAT_EQ (levelFromY (-3.0f, 400.0f, -20.0f, 20.0f), 20.0f);
}

TEST_F (HandleArea, PositionsFollowFrequencyLevelAndRanges)
{
    const int index = list.addHandle (handleAt (100.0f, 10.0f));
    const auto& h = list.getHandle (index);
    // 100 Hz is one decade into three, so x is 1000 / 3.
    EXPECT_NEAR (h.x, 333.333f, 1e-2f);
    EXPECT_NEAR (h.y, 100.0f, 1e-3f) << "y = height * (level - B) / (A - B): higher levels nearer the top";
    // The handle's own limits map the same way: 20 Hz lies log10(2) decades above 10 Hz, about x
    // 100.3, and 2000 Hz lies two decades further, about x 767.0.
    EXPECT_NEAR (h.lowestX, 1000.0f * std::log10 (2.0f) / 3.0f, 1e-2f);
    EXPECT_NEAR (h.highestX, 1000.0f * (2.0f + std::log10 (2.0f)) / 3.0f, 1e-2f);

    list.setHandleFrequency (index, 1000.0f);
    EXPECT_NEAR (list.getHandle (index).x, 666.667f, 1e-2f);

    // The offset shifts levels before they are mapped.
    list.setRanges (10.0f, 10000.0f, -20.0f, 20.0f, -10.0f);
    // With an offset of -10, the level 10 maps as 0, so y moves to the middle, 200.
    EXPECT_NEAR (list.getHandle (index).y, 200.0f, 1e-3f);

    // Indices outside the list are ignored.
    list.setHandleFrequency (1, 50.0f);
    list.setHandleLevel (-1, 5.0f);
    // Index 1 equals the size and -1 is negative; neither changes the one handle, which keeps 1000
    // Hz.
    EXPECT_EQ (list.size(), 1);
    EXPECT_FLOAT_EQ (list.getHandle (0).frequency, 1000.0f);
}

TEST_F (HandleArea, FindsTheNearestHitTestableHandleWithinTwelveScaledPixels)
{
    list.addHandle (handleAt (100.0f, 0.0f)); // x 333.33, y 200
    list.addHandle (handleAt (100.0f, 0.0f)); // the same place
    auto hidden = handleAt (1000.0f, 0.0f);
    hidden.style[BandHandle::hitTestByte] = 0;
    list.addHandle (hidden);
    // The cases measure from the first two handles' x and from y 200, the row for level 0.
    const float x = list.getHandle (0).x;

    struct Case
    {
        float scale, dx, dy;
        std::optional<int> found;
    };

    // A hit needs a distance strictly below 12 pixels times the scale, which is 18 at 1.5.
    const Case cases[] = {
        { 1.0f, 0.0f, 0.0f, 0 },      // two equally near: the first
        { 1.0f, 11.9f, 0.0f, 0 },
        { 1.0f, 12.0f, 0.0f, std::nullopt }, // exactly 12 does not hit
        { 1.5f, 0.0f, 17.9f, 0 },
        { 1.5f, 0.0f, 18.0f, std::nullopt },
    };

    for (const auto& c : cases)
    {
        // scale is a public field, changed between cases on the same list.
        list.scale = c.scale;
        EXPECT_EQ (list.findHandleAt (x + c.dx, 200.0f + c.dy), c.found) << c.scale << " " << c.dx << " " << c.dy;
    }

    // The third handle at 1000 Hz is not found, even exactly on its centre.
    EXPECT_EQ (list.findHandleAt (list.getHandle (2).x, 200.0f), std::nullopt) << "not hit-testable";
}

TEST_F (HandleArea, MovesStopAtTheBoundsAndComputeValuesBack)
{
    std::vector<int> order;
    RecordingHandleListener first (order, 1), second (order, 2);
    list.addListener (&first);
    list.addListener (&second);
    const int index = list.addHandle (handleAt (100.0f, 0.0f));
    auto disabled = handleAt (100.0f, 0.0f);
    disabled.style[BandHandle::enabledByte] = 0;
    // The disabled handle sits at the same place as the first.
    list.addHandle (disabled);

    // A drag of 5000 pixels right and up overshoots; x stops at the handle's highestX, 2000 Hz,
    // and y stops at the bound for +20.
    list.moveHandles (5000.0f, -5000.0f);
    const auto& h = list.getHandle (index);
    EXPECT_FLOAT_EQ (h.x, h.highestX);
    EXPECT_NEAR (h.frequency, 2000.0f, 0.05f);
    EXPECT_FLOAT_EQ (h.y, h.boundBY) << "dragged up to the second bound";
    EXPECT_NEAR (h.level, 20.0f, 1e-4f);
    // One move notifies each listener once, and only for index 0.
    EXPECT_EQ (order, (std::vector<int> { 2, 1 })) << "last added listener first, disabled handles stay";
    EXPECT_EQ (first.moved, (std::vector<int> { 0 }));
    EXPECT_NEAR (list.getHandle (1).frequency, 100.0f, 1e-3f);

    // Dragging back the same distance clamps at the other limits, 20 Hz and -20.
    list.moveHandles (-5000.0f, 5000.0f);
    EXPECT_NEAR (list.getHandle (index).frequency, 20.0f, 1e-3f);
    EXPECT_NEAR (list.getHandle (index).level, -20.0f, 1e-4f);

    // The wheel amount reaches every listener unchanged.
    list.wheelMoved (-1.5f);
    EXPECT_FLOAT_EQ (first.wheel, -1.5f);
    EXPECT_FLOAT_EQ (second.wheel, -1.5f);
}

TEST_F (HandleArea, FlagsBoundsAndActiveHandle)
{
    EXPECT_TRUE (list.getBounds().isEmpty());
    EXPECT_EQ (list.getActiveHandle(), std::nullopt);

    list.addHandle (handleAt (100.0f, 0.0f));
    list.addHandle (handleAt (1000.0f, 0.0f));
    // Handle 0 is dragged but disabled, so it is passed over for the active handle; handle 1 is
    // both dragged and enabled.
    list.getHandle (0).dragged = true;
    list.getHandle (0).style[BandHandle::enabledByte] = 0;
    list.getHandle (1).dragged = true;
    list.getHandle (1).hovered = true;
    EXPECT_EQ (list.getActiveHandle(), 1) << "the first enabled and dragged one";
    EXPECT_TRUE (list.isAnyDragged());

    // The bounds span the handles' frequency limits across and the full 400-pixel height, since
    // ±20 is also the list's level range.
    const auto bounds = list.getBounds();
    EXPECT_NEAR (bounds.getX(), list.getHandle (0).lowestX, 1e-3f);
    EXPECT_NEAR (bounds.getRight(), list.getHandle (0).highestX, 1e-3f);
    EXPECT_NEAR (bounds.getY(), 0.0f, 1e-3f);
    EXPECT_NEAR (bounds.getBottom(), 400.0f, 1e-3f);

    list.clearAllDragged();
    // clearHover takes the index of the handle whose hover flag it resets.
    list.clearHover (1);
    EXPECT_FALSE (list.isAnyDragged());
    EXPECT_FALSE (list.getHandle (1).hovered);

    list.clearHandles();
    EXPECT_EQ (list.size(), 0);
}
