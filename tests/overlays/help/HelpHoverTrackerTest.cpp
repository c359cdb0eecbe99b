/*
 * Tests the timing rules of HelpHoverTracker. Each tick hands the tracker the window focus, the
 * mouse position, the click and wheel totals and the button state. The tracker hit-tests a
 * HelpAreaList and drives a tip through HelpTipActions. A RecordingTip stands in for the tip: it
 * records visibility, the shown key and how often each action was called, and reads the tracker's
 * hoveredArea to decide what to show. The tests count ticks. A tip shows at once when the first
 * tick finds the mouse over an area, or when the mouse comes back soon after leaving. Otherwise it
 * shows after seven ticks. HelpAreaList's hit-testing and out-of-range reads are tested last.
 */
#include <gtest/gtest.h>

#include "overlays/help/HelpHoverTracker.h"

#include <set>
#include <vector>

namespace
{
// A tip that only records what it was told. Keys listed in `silent` have no
// help, so showing their tip changes nothing.
class RecordingTip : public HelpTipActions
{
public:
    RecordingTip (const HelpHoverTracker& trackerToRead, const HelpAreaList& areasToRead)
        : tracker (trackerToRead), areas (areasToRead)
    {
    }

    bool isTipVisible() const override { return visible; }
    void hideTip() override { visible = false; }

    void showTipForHoveredArea() override
    {
        // Reads the tracker's hovered area at the moment of showing, so the tracker must set
        // hoveredArea before it calls showTipForHoveredArea.
        const auto area = areas.get (tracker.hoveredArea);

        // A silent key returns without making the tip visible or counting a show. This is how an
        // area with no help is modelled.
        if (silent.count (area.key.toStdString()) != 0)
            return;

        visible = true;
        showingKey = area.key;
        ++shows;
    }

    void resetPointerShift() override { ++pointerResets; }
    void placeTip() override { ++placements; }

    const HelpHoverTracker& tracker;
    const HelpAreaList& areas;
    std::set<std::string> silent;
    bool visible = false;
    juce::String showingKey;
    int shows = 0, pointerResets = 0, placements = 0;
};

// Three areas side by side along the toolbar and one overlapping the first.
class HelpHoverTrackerTest : public ::testing::Test
{
protected:
    HelpHoverTrackerTest()
    {
        areas.add ({ 0, 0, 100, 30 }, "a", 0);
        areas.add ({ 200, 0, 100, 30 }, "b", 0);
        areas.add ({ 400, 0, 100, 30 }, "c", 0);
        // overlapsA spans x 50 to 150, covering part of a. inA at x 10 and inA2 at x 20 lie only
        // in a.
        areas.add ({ 50, 0, 100, 30 }, "overlapsA", 0);
    }

    // The pairs inA/inA2 and outside/outside2 let a test keep the mouse moving while staying
    // inside one area, or while staying off every area.
    static constexpr juce::Point<int> inA { 10, 10 }, inA2 { 20, 10 }, inB { 210, 10 }, inC { 410, 10 },
        outside { 10, 300 }, outside2 { 20, 300 };

    void tick (juce::Point<int> mouse, bool focus = true, bool buttonDown = false)
    {
        // Passes running totals of clicks and wheel steps. A test bumps one of them to signal a
        // single event, so the starting values of 100 and 7 only set the baseline.
        tracker.tick ({ focus, mouse, clicks, wheels, buttonDown }, areas, tip);
    }

    // Ticks until the tip shows; the number of the tick that showed it, 0 when none within limit.
    int ticksUntilShown (juce::Point<int> mouse, int limit = 20)
    {
        for (int n = 1; n <= limit; ++n)
        {
            tick (mouse);
            if (tip.visible)
                return n;
        }
        return 0;
    }

    void restAway (int ticks)
    {
        // Alternates the two outside points so the mouse keeps moving while it is off every area.
        for (int i = 0; i < ticks; ++i)
            tick (i % 2 == 0 ? outside : outside2);
    }

    HelpAreaList areas;
    HelpHoverTracker tracker;
    RecordingTip tip { tracker, areas };
    int clicks = 100, wheels = 7;
};
} // namespace

TEST_F (HelpHoverTrackerTest, AnAreaUnderTheMouseWhenHelpIsSwitchedOnShowsAtOnce)
{
    tick (inA);
    EXPECT_TRUE (tip.visible);
    EXPECT_EQ (tip.showingKey, "a");
    EXPECT_EQ (tracker.hoveredArea, 0);
    EXPECT_EQ (tracker.shownArea, 0);
}

TEST_F (HelpHoverTrackerTest, EnteringAfterARestShowsOnTheSeventhTick)
{
    // After five ticks away, entering a takes the plain delay and shows on the seventh tick.
    restAway (5);
    EXPECT_EQ (ticksUntilShown (inA), 7);
    EXPECT_EQ (tip.showingKey, "a");

    // Resting on the same area neither re-shows nor hides it.
    for (int i = 0; i < 10; ++i)
        tick (i % 2 == 0 ? inA : inA2);
    EXPECT_TRUE (tip.visible);
    EXPECT_EQ (tip.shows, 1);
}

TEST_F (HelpHoverTrackerTest, LeavingHidesAndReEnteringSoonShowsAtOnce)
{
    // Ticks spent outside every area before entering b, and on which tick b's tip then shows.
    const std::pair<int, int> cases[] = { { 1, 1 }, { 2, 1 }, { 3, 7 }, { 10, 7 } };

    for (const auto& [ticksAway, expectedTick] : cases)
    {
        // Tracker and tip are reset so each case starts as if help had just been switched on over
        // a.
        tracker = {};
        tip.visible = false;
        tick (inA);
        ASSERT_TRUE (tip.visible);

        tick (outside);
        EXPECT_FALSE (tip.visible) << "leaving hides on the next tick";
        EXPECT_EQ (tracker.hoveredArea, -1);
        EXPECT_EQ (tracker.shownArea, -1);
        restAway (ticksAway - 1);

        EXPECT_EQ (ticksUntilShown (inB), expectedTick) << ticksAway << " ticks away";
        EXPECT_EQ (tip.showingKey, "b");
    }
}

TEST_F (HelpHoverTrackerTest, MovingStraightToAnotherAreaReplacesTheTipOnTheSameTick)
{
    tick (inA);
    // Going from a straight to b with no gap replaces the tip in the same tick. Every replacement
    // counts as a show, so three areas give three shows.
    tick (inB);
    EXPECT_TRUE (tip.visible);
    EXPECT_EQ (tip.showingKey, "b");
    tick (inC);
    EXPECT_EQ (tip.showingKey, "c");
    EXPECT_EQ (tracker.shownArea, 2);
    EXPECT_EQ (tip.shows, 3);
}

TEST_F (HelpHoverTrackerTest, AClickOrWheelHidesTheTipUntilTheMouseMovesToAnotherArea)
{
    for (const bool wheel : { false, true })
    {
        tracker = {};
        tip.visible = false;
        tick (inA);
        ASSERT_TRUE (tip.visible);

        // One extra click or wheel step since the last tick hides the tip, yet a stays both
        // hovered and shown.
        ++(wheel ? wheels : clicks);
        tick (inA);
        EXPECT_FALSE (tip.visible);
        EXPECT_EQ (tracker.hoveredArea, 0);
        EXPECT_EQ (tracker.shownArea, 0);

        // Twelve ticks of movement inside a, more than the seven-tick delay, still do not bring
        // the tip back.
        for (int i = 0; i < 12; ++i)
            tick (i % 2 == 0 ? inA2 : inA);
        EXPECT_FALSE (tip.visible) << "does not come back on the same control";

        tick (inB);
        EXPECT_TRUE (tip.visible) << "the next control shows at once";
        EXPECT_EQ (tip.showingKey, "b");
    }
}

TEST_F (HelpHoverTrackerTest, DraggingIntoAnAreaShowsNoTip)
{
    restAway (5);
    // The button is held for all ten ticks. No area becomes hovered and the pointer shift is
    // reset, so no tip can show mid-drag.
    for (int i = 0; i < 10; ++i)
        tick (i % 2 == 0 ? inA : inA2, true, true);

    EXPECT_FALSE (tip.visible);
    EXPECT_EQ (tracker.hoveredArea, -1);
    EXPECT_GT (tip.pointerResets, 0);

    // Released and moved: the usual delay applies.
    EXPECT_EQ (ticksUntilShown (inA), 7);
}

TEST_F (HelpHoverTrackerTest, LosingTheKeyboardFocusHidesTheTipUntilItReturns)
{
    tick (inA);
    ASSERT_TRUE (tip.visible);

    // Without focus the tracker clears the hovered area, the shown area and the delay counter,
    // even while the mouse crosses b and c.
    for (int i = 0; i < 10; ++i)
        tick (i % 2 == 0 ? inB : inC, false);
    EXPECT_FALSE (tip.visible);
    EXPECT_EQ (tracker.hoveredArea, -1);
    EXPECT_EQ (tracker.shownArea, -1);
    EXPECT_EQ (tracker.delayTicks, 0);

    // Back in the window (the click that brought the focus back counts too):
    // the next movement shows the tip, without delay as one was up just before.
    ++clicks;
    // The first focused tick after the extra click shows nothing. The second, which moves the
    // mouse, shows a at once.
    tick (inA);
    EXPECT_FALSE (tip.visible);
    tick (inA2);
    EXPECT_TRUE (tip.visible);
    EXPECT_EQ (tip.showingKey, "a");
}

TEST_F (HelpHoverTrackerTest, AnAreaWithoutHelpShowsNothingAndLeavesAVisibleTipAlone)
{
    tip.silent.insert ("b");

    // b is silent, so hovering it shows nothing.
    tick (inB);
    EXPECT_FALSE (tip.visible);

    tick (outside);
    restAway (4);
    ASSERT_EQ (ticksUntilShown (inA), 7);
    // Moving onto the silent b leaves a's tip up, yet shownArea still becomes b's index 1.
    tick (inB);
    EXPECT_TRUE (tip.visible);
    EXPECT_EQ (tip.showingKey, "a");
    EXPECT_EQ (tracker.shownArea, 1);
}

TEST_F (HelpHoverTrackerTest, AfterTheAreasAreLaidOutAgainAVisibleTipStaysUntilTheMouseLeaves)
{
    tick (inA);
    ASSERT_TRUE (tip.visible);
    // forgetAreas is called while the tip is up. Until the mouse leaves every area, no new tip
    // replaces the old one, even over b.
    tracker.forgetAreas();

    tick (inA2);
    tick (inB);
    EXPECT_TRUE (tip.visible);
    EXPECT_EQ (tip.showingKey, "a") << "no new tip while the old one is up";

    tick (outside);
    EXPECT_FALSE (tip.visible);

    // Moving straight off every area hides such a tip as well.
    tick (inA);
    ASSERT_TRUE (tip.visible);
    tracker.forgetAreas();
    tick (inA2);
    EXPECT_TRUE (tip.visible);
    tick (outside2);
    EXPECT_FALSE (tip.visible);
}

TEST_F (HelpHoverTrackerTest, TheTipIsPlacedOnEveryFocusedTick)
{
    for (int i = 0; i < 5; ++i)
        tick (inA);
    tick (inA, false);
    // Five focused ticks place the tip five times. The unfocused sixth tick does not place it.
    EXPECT_EQ (tip.placements, 5);
}

TEST (HelpAreaList, HitTestingAndReadingOutsideTheList)
{
    HelpAreaList areas;
    areas.add ({ 10, 10, 20, 20 }, "first", 0);
    areas.add ({ 20, 20, 20, 20 }, "second", 3);

    // Bounds are half-open: 29 is inside an area from 10 to 30, and 30 is not. At 25,25 both areas
    // contain the point and the first one added wins, giving 0.
    const std::pair<juce::Point<int>, int> cases[] = {
        { { 10, 10 }, 0 }, { { 29, 29 }, 0 }, { { 30, 30 }, 1 }, { { 25, 25 }, 0 },
        { { 39, 39 }, 1 }, { { 40, 39 }, -1 }, { { 9, 10 }, -1 }, { { 30, 10 }, -1 },
    };

    for (const auto& [point, expected] : cases)
        EXPECT_EQ (areas.findAt (point), expected) << point.toString();

    EXPECT_EQ (areas.get (1).key, "second");
    EXPECT_EQ (areas.get (1).side, 3);

    // Any index outside 0 to size-1 yields an empty area at the origin, with an empty key and side
    // -1, instead of failing.
    for (const int outside : { -1, 2, 100 })
    {
        const auto area = areas.get (outside);
        EXPECT_TRUE (area.bounds.isEmpty());
        EXPECT_EQ (area.bounds.getPosition(), juce::Point<int>());
        EXPECT_TRUE (area.key.isEmpty());
        EXPECT_EQ (area.side, -1);
    }

    areas.clear();
    EXPECT_EQ (areas.size(), 0);
    EXPECT_EQ (areas.findAt ({ 10, 10 }), -1);
}
