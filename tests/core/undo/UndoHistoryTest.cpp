/*
 * Tests UndoHistory, a ring of undo steps with a redo side. The cases cover the 255-step cap, the
 * loss of redo steps on a new step, taking back the newest step, merging parameter edits with
 * clock-stamped times, what copy steps keep, and removing the steps of a deleted preset.
 * ClockedHistory gives each test a history whose clock is a plain field; record builds a history
 * from short tokens and tokensOf reads one back oldest first. Walking back means getUndoStep to
 * see the newest undoable step, then retreatAndStore to move past it onto the redo side.
 */
#include <gtest/gtest.h>

#include "core/undo/UndoHistory.h"

#include <vector>

namespace
{
// A history whose clock the test moves by hand.
struct ClockedHistory
{
    ClockedHistory() : history (17)
    {
        // The clock reads now through this, so a test moves time by changing now; a ClockedHistory
        // must not be copied or moved, or the clock would read the old object's field.
        history.setClock ([this] { return now; });
    }

    // The start value is arbitrary; it makes times such as 5010 and 5530 easy to check.
    uint32_t now = 5000;
    UndoHistory history;
};

} // namespace

TEST (UndoHistory, RingKeepsAtMost255UndoableStepsAndDropsTheOldest)
{
    ClockedHistory h;
    // 256 pushes into a ring that keeps 255, so the first, with value 0, is dropped; indices cycle
    // through 0 to 16.
    for (int i = 0; i < 256; ++i)
        h.history.pushParameterChange (i % 17, (float) i / 1000.0f);

    EXPECT_EQ (h.history.getUndoCount(), 255);
    EXPECT_EQ (h.history.getRedoCount(), 0);

    // Walk back to the oldest step: it is the second one recorded.
    UndoEntry step;
    int undone = 0;
    while (h.history.getUndoStep (step))
    {
        EXPECT_TRUE (h.history.retreatAndStore (step));
        ++undone;
    }
    EXPECT_EQ (undone, 255);
    ASSERT_TRUE (h.history.getRedoStep (step));
    ASSERT_TRUE (step.is<UndoStep::ParameterChange>());
    // The oldest kept step is the push with i = 1, so its old value is 1 / 1000.
    EXPECT_FLOAT_EQ (step.getIf<UndoStep::ParameterChange>()->oldValue, 1.0f / 1000.0f);
    EXPECT_EQ (h.history.getRedoCount(), 255);
    // With every step on the redo side, there is nothing left to retreat past.
    EXPECT_FALSE (h.history.retreatAndStore (step));
}

TEST (UndoHistory, NewStepDiscardsRedoStepsAndPopTakesBackTheNewest)
{
    ClockedHistory h;
    h.history.pushPresetSwitch (0);
    h.history.pushPresetSwitch (3);

    UndoEntry step;
    ASSERT_TRUE (h.history.getUndoStep (step));
    // Undoing the switch to 3 leaves one redo step, which the next push discards.
    h.history.retreatAndStore (step);
    EXPECT_TRUE (h.history.canRedo());

    h.history.pushABSwitch (true);
    EXPECT_FALSE (h.history.canRedo());
    // The two left are the switch from 0 and the A/B switch; the undone switch from 3 is gone.
    EXPECT_EQ (h.history.getUndoCount(), 2);

    h.history.popNewestStep();
    ASSERT_TRUE (h.history.getUndoStep (step));
    EXPECT_EQ (step.step, UndoStep::Any (UndoStep::PresetSwitch { 0 }));

    h.history.popNewestStep();
    h.history.popNewestStep(); // empty: nothing happens
    EXPECT_FALSE (h.history.canUndo());
    EXPECT_FALSE (h.history.canRedo());
}

TEST (UndoHistory, MergingTurnsAParameterStepIntoASeveralParametersStep)
{
    ClockedHistory h;
    // Merging and touching need a newest step, so an empty history refuses both.
    EXPECT_FALSE (h.history.mergeIntoNewestStep (1, 0.5f));
    EXPECT_FALSE (h.history.touchNewestStep());

    h.history.pushParameterChange (5, 1.0f);
    h.now += 10;
    ASSERT_TRUE (h.history.mergeIntoNewestStep (5, 0.2f)); // same parameter: unchanged but refreshed
    EXPECT_EQ (h.history.getNewestStep()->step, UndoStep::Any (UndoStep::ParameterChange { 5, 1.0f }));
    // The time moves to the clock's 5010 even though the value stays.
    EXPECT_EQ (h.history.getNewestStep()->time, 5010u);

    h.now += 10;
    // A second parameter turns the single ParameterChange into SeveralParameters holding both 5
    // and 0.
    ASSERT_TRUE (h.history.mergeIntoNewestStep (0, 0.3f));
    h.now += 10;
    ASSERT_TRUE (h.history.mergeIntoNewestStep (0, 0.9f)); // the value recorded first wins
    ASSERT_TRUE (h.history.mergeIntoNewestStep (13, 0.4f));

    const auto* step = h.history.getNewestStep();
    ASSERT_NE (step, nullptr);
    const std::map<int, float> expected { { 0, 0.3f }, { 5, 1.0f }, { 13, 0.4f } };
    EXPECT_EQ (step->step, UndoStep::Any (UndoStep::SeveralParameters { expected }));
    EXPECT_TRUE (step->coversParameter (13));
    EXPECT_FALSE (step->coversParameter (4));
    // The merge of 13 came at 5030, since the clock did not move after the third merge.
    EXPECT_EQ (step->time, 5030u);

    h.now += 500;
    // touchNewestStep only moves the time, here 500 later to 5530, and adds no step.
    EXPECT_TRUE (h.history.touchNewestStep());
    EXPECT_EQ (h.history.getNewestStep()->time, 5530u);
    EXPECT_EQ (h.history.getUndoCount(), 1);
}

TEST (UndoHistory, CopyStepsKeepValuesOnlyWhenNotLinked)
{
    ClockedHistory h;
    const std::vector<double> values (17, 2.5);
    // With true the step keeps initialState set and drops the values and extra attributes; with
    // false, below, it keeps both.
    h.history.pushCopyAToB (values, { { "x", "1" } }, true);
    const auto* linked = h.history.getNewestStep()->getIf<UndoStep::CopyAToB>();
    ASSERT_NE (linked, nullptr);
    EXPECT_TRUE (linked->initialState);
    EXPECT_TRUE (linked->values.empty());
    EXPECT_TRUE (linked->extraAttributes.empty());

    h.history.pushCopyBToA (values, { { "x", "1" } }, false);
    const auto* unlinked = h.history.getNewestStep()->getIf<UndoStep::CopyBToA>();
    ASSERT_NE (unlinked, nullptr);
    EXPECT_FALSE (unlinked->initialState);
    EXPECT_EQ (unlinked->values, values);
    EXPECT_EQ (unlinked->extraAttributes.at ("x"), "1");
}

namespace
{
// One way into a history, a token per step: "p<slot>" switch from slot, "e"
// parameter edit, "v" preset values, "n" rename, "ab" A/B switch, "c" copy A>B.
void record (UndoHistory& history, const std::vector<std::string>& tokens)
{
    for (const auto& t : tokens)
    {
        // Any token starting with p is a preset switch whose number follows the p; an unknown
        // token adds nothing.
        if (t[0] == 'p')
            history.pushPresetSwitch (std::stoi (t.substr (1)));
        else if (t == "e")
            history.pushParameterChange (5, 0.5f);
        else if (t == "v")
            history.pushPresetValues ("X", std::vector<double> (17, 0.0), {});
        else if (t == "n")
            history.pushRename ("old");
        else if (t == "ab")
            history.pushABSwitch (false);
        else if (t == "c")
            history.pushCopyAToB ({}, {}, true);
    }
}

std::vector<std::string> tokensOf (const UndoHistory& history)
{
    std::vector<std::string> tokens;
    // Works on a copy, so reading the steps leaves the caller's history where it was.
    UndoHistory copy = history;
    UndoEntry step;
    while (copy.getUndoStep (step))
    {
        // A kind without a token, such as CopyBToA, shows as "?".
        std::string t = "?";
        if (const auto* presetSwitch = step.getIf<UndoStep::PresetSwitch>())
            t = std::string ("p").append (std::to_string (presetSwitch->presetIndex));
        else if (step.is<UndoStep::ParameterChange>())
            t = "e";
        else if (step.is<UndoStep::PresetValues>())
            t = "v";
        else if (step.is<UndoStep::PresetName>())
            t = "n";
        else if (step.is<UndoStep::ABSwitch>())
            t = "ab";
        else if (step.is<UndoStep::CopyAToB>())
            t = "c";
        // Undo walks from newest to oldest, so inserting at the front gives oldest first, the
        // order record takes.
        tokens.insert (tokens.begin(), t);
        copy.retreatAndStore (step);
    }
    return tokens;
}
} // namespace

TEST (UndoHistory, RemovingTheStepsOfADeletedPreset)
{
    struct Case
    {
        const char* what;
        std::vector<std::string> recorded;  // oldest first; the deleted slot is 8 and current
        std::vector<std::string> kept;
        // The slot removeStepsOfPreset returns to go back to.
        int answer;
    };

    // Third case, worked: from e, p0, e, p3, e, v, the switch from 3 into X and the steps on X go,
    // leaving e, p0, e, and the answer is 3, the slot X was entered from.
    const Case cases[] = {
        { "Default, into X, edits on X, delete: all gone, back to the Default",
          { "p0", "e", "e", "v" }, {}, 0 },
        { "edits on the Default survive; the switch into X does not",
          { "e", "n", "p0", "e", "v" }, { "e", "n" }, 0 },
        { "Default, slot 3, X: back to slot 3 with the history of 0 and 3",
          { "e", "p0", "e", "p3", "e", "v" }, { "e", "p0", "e" }, 3 },
        { "A/B steps made on X stay, and so does the switch before them",
          { "p0", "e", "ab", "c", "v" }, { "p0", "ab", "c" }, 0 },
        { "X, away to 3 and back to X: the round trip through X disappears",
          { "p0", "e", "p8", "p3", "e", "v" }, { "p0" }, 3 },
        { "no switch at all: everything belongs to X, the answer is 0",
          { "e", "e", "v" }, {}, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ClockedHistory h;
        record (h.history, c.recorded);

        // A redo step is discarded too.
        UndoEntry step;
        // The rename is pushed and undone at once, so each case starts with exactly one redo step
        // that the removal must clear.
        h.history.pushRename ("redo me");
        h.history.getUndoStep (step);
        h.history.retreatAndStore (step);

        // Slot 8 is the deleted preset in every case.
        EXPECT_EQ (h.history.removeStepsOfPreset (8), c.answer);
        EXPECT_EQ (tokensOf (h.history), c.kept);
        EXPECT_FALSE (h.history.canRedo());
    }
}

TEST (UndoHistory, RemovingStepsCompactsAWrappedRing)
{
    ClockedHistory h;
    // 300 A/B switches wrap the 255-step ring before the steps of X are recorded.
    for (int i = 0; i < 300; ++i)
        h.history.pushABSwitch (i % 2 == 0);
    record (h.history, { "p0", "e", "v" });

    EXPECT_EQ (h.history.removeStepsOfPreset (8), 0);
    EXPECT_EQ (h.history.getUndoCount(), 252);  // 255 minus the three steps of X

    // A push after the removal counts on from 252 to 253, so the ring's count stays right after
    // steps were taken out of its middle.
    h.history.pushRename ("after");
    EXPECT_EQ (h.history.getUndoCount(), 253);
}
