/*
 * Tests ParamController over the test product model: undo steps and how they group in time, their
 * texts, preset selection, A/B switching and copying, renaming, change bits, sample-rate retiming
 * and snap-value settings. The undo history reads a clock the fixture owns, and setAfter advances
 * it by exact milliseconds before each edit. That clock starts near the 32-bit wrap, so the
 * grouping intervals are checked across the wrap too. A test that loops over cases calls SetUp
 * again, getting a fresh data folder and controller for each case.
 */
#include <gtest/gtest.h>

#include "core/controller/ParamController.h"
#include "core/params/SlopeParameter.h"
#include "core/presets/ParamManager.h"
#include "tests/common/TestDataFolder.h"
#include "tests/common/TestProductModel.h"

using namespace TestProductModel;

namespace
{
// A controller over the product model on a fresh data folder, with a clock
// that the test moves by hand.
class ControllerTest : public ::testing::Test
{
protected:
    // The undo-changed flag and the change bits are taken after construction and the clock's
    // setup, so a test's first expectation sees only its own edits.
    void SetUp() override
    {
        TestDataFolder::makeFresh();
        controller = std::make_unique<ParamController> (makeManager(), "KVL Brackwater.conf");
        // The lambda reads now at each call, so later steps of the fixture's clock reach the
        // history without setting the clock again.
        controller->lockUndoHistory()->setClock ([this] { return now; });
        controller->takeUndoChanged();
        controller->clearChangeBits();
    }

    float value (int index) const { return controller->getParameters()[index].getValueNormalised(); }
    // std::as_const selects lockManager's const overload, giving read-only access for checking the
    // A and B states.
    LockedPart<const ParamManager> manager() const { return std::as_const (*controller).lockManager(); }

    void setAfter (uint32_t milliseconds, int index, float normalised)
    {
        // Unsigned addition wraps. From 0xfffff000, three 2000 ms steps give 0xfffff7d0,
        // 0xffffffa0 and then 0x770.
        now += milliseconds;
        controller->setParameterWithUndo (index, normalised);
    }

    uint32_t now = 0xfffff000u; // close to the wrap of the 32-bit counter on purpose
    std::unique_ptr<ParamController> controller;
};
} // namespace

// Mix goes from the Default's 100 % to 50 %. The undo text names the value undo returns to, the
// redo text the value redo sets again.
TEST_F (ControllerTest, ParameterChangeIsDescribedUndoneAndRedone)
{
    setAfter (0, mix, 0.5f);

    EXPECT_TRUE (controller->takeUndoChanged());
    EXPECT_EQ (controller->getUndoText(), "Change \"Mix\" parameter value back to 100.0 %");
    EXPECT_EQ (controller->getRedoText(), "");
    EXPECT_EQ (controller->getChangeBits(), ControllerChangeBits::parameterEdit);
    EXPECT_TRUE (controller->isPresetModified());
    EXPECT_FALSE (controller->isABInSync());

    controller->clearChangeBits();
    ASSERT_TRUE (controller->undo());
    EXPECT_FLOAT_EQ (value (mix), 1.0f);
    EXPECT_EQ (controller->getChangeBits(), ControllerChangeBits::undone);
    EXPECT_FALSE (controller->isPresetModified());
    EXPECT_EQ (controller->getRedoText(), "Change \"Mix\" parameter value back to 50.0 %");
    // There is only one step, so a second undo has nothing left and returns false.
    EXPECT_FALSE (controller->undo());

    ASSERT_TRUE (controller->redo());
    EXPECT_FLOAT_EQ (value (mix), 0.5f);
    EXPECT_TRUE (controller->getChangeBits() & ControllerChangeBits::redone);
    EXPECT_FALSE (controller->redo());

    // Undo, then a new change: the redo step is gone.
    ASSERT_TRUE (controller->undo());
    // 5000 ms after the edit before, beyond any joining window, so width makes a new step. A new
    // step drops the redo step left by the undo.
    setAfter (5000, width, 0.75f);
    EXPECT_FALSE (controller->lockUndoHistory()->canRedo());
    EXPECT_EQ (controller->getRedoText(), "");
    EXPECT_EQ (controller->getUndoText(), "Change \"Stereo Width\" parameter value back to 0.0 dB");
}

// Edits of different parameters each within 50 ms of the one before join one SeveralParameters
// step. Its text lists each parameter with the value from before the step.
TEST_F (ControllerTest, ChangesWithin50MsFormOneStepNamingEveryParameter)
{
    setAfter (0, mix, 0.5f);
    setAfter (10, width, 0.25f);
    setAfter (10, filterEnergyFactorNew, 0.1f);
    setAfter (10, mix, 0.2f); // mix again: the value recorded first stays

    {
        const auto history = controller->lockUndoHistory();
        EXPECT_EQ (history->getUndoCount(), 1);
        ASSERT_NE (history->getNewestStep(), nullptr);
        EXPECT_TRUE (history->getNewestStep()->is<UndoStep::SeveralParameters>());
    }
    EXPECT_EQ (controller->getUndoText(),
               "Change \"Mix\" to 100.0 % and \"Stereo Width\" to 0.0 dB and \"Filtered Energy Factor\" to 100.0 %");

    // Undo restores each parameter's value from before the step. Redo sets the last value each
    // reached: mix's 0.2, not its first 0.5.
    ASSERT_TRUE (controller->undo());
    EXPECT_FLOAT_EQ (value (mix), 1.0f);
    EXPECT_FLOAT_EQ (value (width), 0.5f);
    EXPECT_FLOAT_EQ (value (filterEnergyFactorNew), 0.5f);

    ASSERT_TRUE (controller->redo());
    EXPECT_FLOAT_EQ (value (mix), 0.2f);
    EXPECT_FLOAT_EQ (value (width), 0.25f);
    EXPECT_FLOAT_EQ (value (filterEnergyFactorNew), 0.1f);
}

// Six changes and seven give the same text, "<...>" included. The text stops after six entries, in
// ascending parameter index, so the seventh by index (Filtered Energy Factor) never shows.
TEST_F (ControllerTest, SeveralParametersTextStopsAfterSixEntries)
{
    const int indexes[] = { dynamic, reflect, even, odd, mix, width, filterEnergyFactorNew };
    // Ascending parameter index, whatever the order of the changes.
    const juce::String sixth ("Change \"Mix\" to 100.0 % and \"Dynamic\" to Off and \"Reflect\" to Off"
                              " and \"Even\" to Off and \"Odd\" to Off and \"Stereo Width\" to 0.0 dB <...>");

    for (int count : { 6, 7 })
    {
        SCOPED_TRACE (count);
        // Each count starts from a fresh controller, so the second run doesn't add to the first
        // run's step.
        SetUp();
        for (int n = 0; n < count; ++n)
            setAfter (1, indexes[n], n < 4 ? 1.0f : 0.3f);

        EXPECT_EQ (controller->lockUndoHistory()->getUndoCount(), 1);
        EXPECT_EQ (controller->getUndoText(), sixth);
    }
}

// With decibel display on, slope values in the texts are in dB: 50 % reads 13.5 dB and 0 % reads
// 3.0 dB. Switching the display off changes a text already recorded, so each text is built when it
// is read.
TEST_F (ControllerTest, SlopeStepsAreDescribedInDecibelsWhenTheSlopeShowsDecibels)
{
    dynamic_cast<SlopeParameter&> (controller->getParameters()[slope]).setDecibelDisplay (true);

    setAfter (0, slope, 0.0f);   // from the Default's 50 %
    EXPECT_EQ (controller->getUndoText(), "Change \"Slope\" parameter value back to 13.5 dB");

    setAfter (10, mix, 0.5f);    // joins the step: several parameters
    EXPECT_EQ (controller->getUndoText(), "Change \"Slope\" to 13.5 dB and \"Mix\" to 100.0 %");

    ASSERT_TRUE (controller->undo());
    EXPECT_EQ (controller->getRedoText(), "Change \"Slope\" to 3.0 dB and \"Mix\" to 50.0 %");

    dynamic_cast<SlopeParameter&> (controller->getParameters()[slope]).setDecibelDisplay (false);
    EXPECT_EQ (controller->getRedoText(), "Change \"Slope\" to 0.0 % and \"Mix\" to 50.0 %");
}

// Repeats of the same parameter join while each comes less than 1000 ms after the one before: 999
// joins and 1000 does not. Five edits 900 ms apart span 4500 ms, past the clock's wrap at 4096 ms,
// and still make one step.
TEST_F (ControllerTest, RepeatedChangesOfOneParameterJoinWithin1000Ms)
{
    struct Case { uint32_t interval; int expectedSteps; };
    for (const auto& c : { Case { 900, 1 }, Case { 999, 1 }, Case { 1000, 5 }, Case { 3000, 5 } })
    {
        SCOPED_TRACE (c.interval);
        SetUp();
        for (int n = 0; n < 5; ++n)
            setAfter (c.interval, mix, 0.1f * (float) (n + 1));

        EXPECT_EQ (controller->lockUndoHistory()->getUndoCount(), c.expectedSteps);
    }

    // Another parameter after 60 ms is a step of its own.
    SetUp();
    setAfter (0, mix, 0.5f);
    // Sixty ms is past the 50 ms window for a different parameter, though under the 1000 ms window
    // for repeats of one parameter.
    setAfter (60, width, 0.2f);
    EXPECT_EQ (controller->lockUndoHistory()->getUndoCount(), 2);
}

TEST_F (ControllerTest, TheRingHolds255UndoableChanges)
{
    // There are 256 edits 2000 ms apart, each its own step, alternating mix and width. The first
    // sets mix to 0 / 100 = 0.
    for (int n = 0; n < 256; ++n)
        setAfter (2000, n % 2 == 0 ? mix : width, (float) (n % 100) / 100.0f);

    // The history keeps 255 steps, so the oldest is dropped.
    EXPECT_EQ (controller->lockUndoHistory()->getUndoCount(), 255);

    int undone = 0;
    while (controller->undo())
        ++undone;

    EXPECT_EQ (undone, 255);
    // The first change (mix 100 % -> 0 %) fell out of the ring: mix stays at 0 %.
    EXPECT_FLOAT_EQ (value (mix), 0.0f);
    // Width's first edit, to 0.01, is still in the ring, so undoing it brings width back to its
    // starting 0.5.
    EXPECT_FLOAT_EQ (value (width), 0.5f);
}

// Edits between beginParameterEdit and endParameterEdit form one step holding the value from the
// drag's start. If the release value equals that start value, no step remains, yet takeUndoChanged
// still reports a change.
TEST_F (ControllerTest, AKnobDragRecordsOneStepOrNone)
{
    // Released where it started: nothing to undo.
    controller->beginParameterEdit (mix);
    setAfter (100, mix, 0.3f);
    setAfter (100, mix, 0.7f);
    setAfter (100, mix, 1.0f);
    controller->endParameterEdit (mix);
    EXPECT_FALSE (controller->lockUndoHistory()->canUndo());
    EXPECT_TRUE (controller->takeUndoChanged());

    // Released elsewhere: exactly the step of the drag's start.
    controller->beginParameterEdit (mix);
    // These edits are 2000 ms apart, beyond the 1000 ms joining window, yet the drag still makes a
    // single step.
    setAfter (2000, mix, 0.3f);
    setAfter (2000, mix, 0.6f);
    controller->endParameterEdit (mix);
    EXPECT_EQ (controller->lockUndoHistory()->getUndoCount(), 1);
    EXPECT_EQ (controller->getUndoText(), "Change \"Mix\" parameter value back to 100.0 %");

    // Bad indexes are ignored.
    controller->beginParameterEdit (17);
    controller->endParameterEdit (-1);
    controller->setParameterWithUndo (99, 0.5f);
    // Indexes outside the parameter list are ignored by begin, end and set alike, so the count
    // stays at one.
    EXPECT_EQ (controller->lockUndoHistory()->getUndoCount(), 1);
}

TEST_F (ControllerTest, UnrecordedAndUnchangedEditsStillMarkThePreset)
{
    // "phase" is not recorded in undo; setting mix to its own value records nothing.
    for (int index : { (int) phase, (int) mix })
    {
        SCOPED_TRACE (index);
        SetUp();
        // All low 16 change flags are cleared first, so the check after the edit sees only what
        // the edit raised.
        auto& parameter = controller->getParameters()[index];
        parameter.testAndClearChangeFlags (0xffff);

        controller->setParameterWithUndo (index, 1.0f);

        EXPECT_FALSE (controller->lockUndoHistory()->canUndo());
        EXPECT_TRUE (controller->isPresetModified());
        EXPECT_FALSE (controller->isABInSync());
        EXPECT_EQ (controller->getChangeBits(), ControllerChangeBits::parameterEdit);
        // Even without a step, the edit raises every one of the parameter's low 16 change flags.
        EXPECT_EQ (parameter.getChangeFlags() & 0xffffu, 0xffffu);
    }
}

TEST_F (ControllerTest, SettingWithoutUndoRecordsNothingAndLeavesTheSignalPathBit)
{
    // The state migration's route for the energy factor, and any other parameter's.
    for (const int index : { (int) filterEnergyFactorNew, (int) mix })
    {
        SCOPED_TRACE (index);
        auto& parameter = controller->getParameters()[index];
        parameter.testAndClearChangeFlags (0xffff);
        controller->clearChangeBits();

        controller->setParameterWithoutUndo (index, 0.25f);
        EXPECT_FLOAT_EQ (value (index), 0.25f);
        EXPECT_FALSE (controller->lockUndoHistory()->canUndo());
        // Without undo, every low flag except bit 0 is raised.
        EXPECT_EQ (parameter.getChangeFlags() & 0xffffu, 0xfffeu);
        EXPECT_EQ (controller->getChangeBits(), ControllerChangeBits::setWithoutUndo);
        EXPECT_TRUE (controller->isPresetModified());
        EXPECT_FALSE (controller->isABInSync());

        controller->clearChangeBits();
        controller->setParameterWithoutUndo (index, 0.25f); // same value: nothing
        // Setting the same value again changes nothing, so no change bit is set.
        EXPECT_EQ (controller->getChangeBits(), 0u);
    }

    // numParameters is one past the last valid index.
    controller->setParameterWithoutUndo (KvlHalyardAudioProcessor::numParameters, 0.5f); // outside the list
    EXPECT_EQ (controller->getChangeBits(), 0u);
}

TEST_F (ControllerTest, PresetSelectionAndNavigation)
{
    // Selecting a preset is an undo step, and its text names the preset that was left.
    controller->setCurrentPreset (1);
    EXPECT_EQ (controller->getCurrentPresetName(), "Smooth Widener");
    EXPECT_EQ (controller->getUndoText(), "Change the current preset back to \"Default\"");
    EXPECT_EQ (controller->getChangeBits(), ControllerChangeBits::presetSelected);
    EXPECT_FALSE (controller->isPresetModified());

    // Previous and next walk the factory slots; the unused user slots are skipped.
    EXPECT_TRUE (controller->selectNextPreset());
    EXPECT_EQ (controller->lockManager()->getCurrentPreset(), 2);
    EXPECT_TRUE (controller->selectPreviousPreset());
    EXPECT_EQ (controller->lockManager()->getCurrentPreset(), 1);
    EXPECT_EQ (controller->getUndoText(), "Change the current preset back to \"Sharp Center\"");

    // No preset follows slot 7 in this model. selectNextPreset returns false and records no step,
    // though the change bits still report presetSelected.
    controller->setCurrentPreset (7);
    const int steps = controller->lockUndoHistory()->getUndoCount();
    controller->clearChangeBits();
    EXPECT_FALSE (controller->selectNextPreset());
    EXPECT_EQ (controller->lockUndoHistory()->getUndoCount(), steps);
    EXPECT_EQ (controller->getChangeBits(), ControllerChangeBits::presetSelected);
    EXPECT_EQ (controller->lockManager()->getCurrentPreset(), 7);

    // An unused user slot is not offered to the host.
    controller->selectPresetIfAvailable (12);
    EXPECT_EQ (controller->lockManager()->getCurrentPreset(), 7);

    // Undo walks the selections back to the Default.
    while (controller->undo()) {}
    EXPECT_EQ (controller->lockManager()->getCurrentPreset(), 0);
    EXPECT_FLOAT_EQ ((float) controller->getParameters()[freq].getValue(), 120.0f);
}

TEST_F (ControllerTest, ABSwitchAndCopiesWithUndo)
{
    controller->switchToB();
    EXPECT_TRUE (controller->lockManager()->isStateBActive());
    EXPECT_EQ (controller->getUndoText(), "Restore A/B back to A");
    EXPECT_EQ (controller->getChangeBits(), ControllerChangeBits::abSwitched);
    ASSERT_TRUE (controller->undo());
    EXPECT_FALSE (controller->lockManager()->isStateBActive());
    EXPECT_EQ (controller->getRedoText(), "Restore A/B back to B");

    // A copy while A and B are linked: undo only relinks them.
    controller->copyAToB();
    EXPECT_FALSE (controller->lockManager()->isABLinked());
    EXPECT_TRUE (controller->isABInSync());
    EXPECT_EQ (controller->getUndoText(), "Revert A>B to initial state");
    ASSERT_TRUE (controller->undo());
    EXPECT_TRUE (controller->lockManager()->isABLinked());

    // Separate them, make B different, then copy A over B and undo it.
    controller->copyAToB();
    controller->switchToB();
    setAfter (5000, mix, 0.25f);
    controller->switchToA();
    EXPECT_FLOAT_EQ (value (mix), 1.0f);
    EXPECT_FALSE (controller->isABInSync());

    // B now differs from A, so the copy records B's overwritten values. Undo puts 25 back into B
    // and leaves A and B separate.
    controller->copyAToB();
    EXPECT_EQ (controller->getUndoText(), "Restore overwritten values by copy A>B operation");
    // getValue gives plain values: 100.0 and 25.0 for normalised 1.0 and 0.25.
    EXPECT_DOUBLE_EQ (manager()->getStateB().getValue (mix), 100.0);

    ASSERT_TRUE (controller->undo());
    EXPECT_DOUBLE_EQ (manager()->getStateB().getValue (mix), 25.0);
    EXPECT_FALSE (controller->lockManager()->isABLinked());
    controller->switchToB();
    EXPECT_FLOAT_EQ (value (mix), 0.25f);

    // Copy B>A while B is active, then undo: A gets its old values back.
    controller->copyBToA();
    EXPECT_EQ (controller->getUndoText(), "Restore overwritten values by copy B>A operation");
    ASSERT_TRUE (controller->undo());
    EXPECT_DOUBLE_EQ (manager()->getStateA().getValue (mix), 100.0);
}

TEST_F (ControllerTest, RenamingAndNames)
{
    // Slot 0 refuses a new name until a preset has been selected.
    EXPECT_FALSE (controller->renameCurrentPreset ("Mine"));
    EXPECT_FALSE (controller->lockUndoHistory()->canUndo());

    controller->setCurrentPreset (3);
    const int steps = controller->lockUndoHistory()->getUndoCount();
    // Slot 3's current name is "Snobbish Mono Bass", as the undo text below shows. Giving it that
    // same name is refused and records no step.
    EXPECT_FALSE (controller->renameCurrentPreset ("Snobbish Mono Bass"));
    EXPECT_EQ (controller->lockUndoHistory()->getUndoCount(), steps);

    EXPECT_TRUE (controller->renameCurrentPreset ("Mono Bass"));
    EXPECT_EQ (controller->getUndoText(), "Restore the preset name back to \"Snobbish Mono Bass\"");
    EXPECT_TRUE (controller->lockManager()->takePresetListChanged());
    ASSERT_TRUE (controller->undo());
    EXPECT_EQ (controller->getCurrentPresetName(), "Snobbish Mono Bass");

    // Another slot: renamed without a step, the preset counts as modified.
    EXPECT_TRUE (controller->renamePreset (5, ""));
    EXPECT_EQ (controller->lockUndoHistory()->getUndoCount(), steps);
    EXPECT_TRUE (controller->isPresetModified());
    EXPECT_EQ (controller->getPresetName (5), "N/A");
    EXPECT_EQ (controller->getPresetName (99), "N/A");

    // "default" finds the preset "Default", so the name lookup ignores case.
    EXPECT_TRUE (controller->presetNameExists ("default"));
    EXPECT_TRUE (controller->presetNameExists ("user001"));
    EXPECT_FALSE (controller->presetNameExists ("My Bass"));
}

TEST_F (ControllerTest, RevertingAFactoryPresetRecordsItsValues)
{
    controller->setCurrentPreset (1);
    setAfter (5000, mix, 0.5f);
    controller->clearChangeBits();

    // Reverting records the edited values as a step, so undo brings mix back to the edited 50 %.
    controller->revertCurrentPreset();
    EXPECT_FLOAT_EQ (value (mix), 1.0f);
    EXPECT_FALSE (controller->isPresetModified());
    EXPECT_EQ (controller->getChangeBits(), ControllerChangeBits::presetReverted);
    EXPECT_EQ (controller->getUndoText(), "Restore \"Smooth Widener\" preset values");

    ASSERT_TRUE (controller->undo());
    EXPECT_FLOAT_EQ (value (mix), 0.5f);
}

TEST_F (ControllerTest, ResetToDefaultsKeepsTheHistory)
{
    controller->setCurrentPreset (5);
    setAfter (5000, mix, 0.5f);
    const int steps = controller->lockUndoHistory()->getUndoCount();
    // Both manager flags are taken first, so the checks after the reset see only what the reset
    // raised.
    controller->lockManager()->takePresetListChanged();
    controller->lockManager()->takePresetSelectionChanged();
    controller->clearChangeBits();

    controller->resetToDefaults();
    EXPECT_EQ (controller->lockManager()->getCurrentPreset(), 0);
    EXPECT_FLOAT_EQ (value (mix), 1.0f);
    EXPECT_TRUE (controller->lockManager()->isABLinked());
    EXPECT_EQ (controller->getChangeBits(), ControllerChangeBits::resetToDefaults);
    // The step count is unchanged: the reset adds no step and doesn't clear the history.
    EXPECT_EQ (controller->lockUndoHistory()->getUndoCount(), steps);
    EXPECT_TRUE (controller->lockManager()->takePresetListChanged());
    EXPECT_TRUE (controller->lockManager()->takePresetSelectionChanged());
}

TEST_F (ControllerTest, SampleRateRetimesOnlyOnAChange)
{
    // Before any rate is set, the smoothers already ramp over 4410 samples.
    EXPECT_EQ (controller->getSmoother (0).getRampLength(), 4410);
    auto& frequency = controller->getParameters()[freq];
    frequency.testAndClearChangeFlags (0xffff);

    controller->setSampleRate (44100.0); // first call: the stored rate starts at 0
    EXPECT_TRUE (frequency.hasChangeFlags (0x1));
    EXPECT_EQ (controller->getSmoother (3).getRampLength(), 4410);

    frequency.testAndClearChangeFlags (0xffff);
    // The same rate again retimes nothing and raises no flag.
    controller->setSampleRate (44100.0);
    EXPECT_FALSE (frequency.hasChangeFlags (0xffff));

    controller->setSampleRate (48000.0);
    EXPECT_TRUE (frequency.hasChangeFlags (0x1));
    EXPECT_FALSE (frequency.hasChangeFlags (ParameterChangeBits::host)) << "the host has the unchanged value";
    // The ramp lasts 0.1 s at each rate: 4410 samples at 44.1 kHz, 4800 at 48 kHz, with a step of
    // 1 / 4800 per sample.
    EXPECT_EQ (controller->getSmoother (16).getRampLength(), 4800);
    EXPECT_DOUBLE_EQ (controller->getSmoother (16).getRampStep(), 1.0 / 4800.0);
}

TEST_F (ControllerTest, SnapValuesComeFromTheSettingsWhenTheUserEditedThem)
{
    const juce::String freqDefault ("40,50,65,85,110,140,180,220,300,400,500");
    // The default list holds 11 frequencies. Storing writes the parameter's snap text to the
    // settings.
    controller->setSnapValues (freq, freqDefault);
    controller->storeSnapValuesInSettings();

    juce::String stored;
    ASSERT_TRUE (controller->getSetting ("snap", "freq", stored));
    EXPECT_EQ (stored, controller->getParameters()[freq].getSnapValuesText());
    EXPECT_EQ (controller->getParameters()[freq].getSnapValues().size(), 11);

    // The user edits the list: the next instance takes it and keeps it.
    EXPECT_TRUE (controller->setSetting ("snap", "freq", "100,200"));
    ParamController second (makeManager(), "KVL Brackwater.conf");
    second.setSnapValues (freq, freqDefault);
    second.storeSnapValuesInSettings();
    // The result is the user's two values bounded by the default list's ends, 40 and 500.
    EXPECT_EQ (second.getParameters()[freq].getSnapValues().size(), 4); // 40, 100, 200, 500
    ASSERT_TRUE (second.getSetting ("snap", "freq", stored));
    EXPECT_EQ (stored, "100,200");

    // A snap list that breaks the limits falls back to the default without touching the file.
    EXPECT_TRUE (controller->setSetting ("snap", "freq", ":40:500:5000S"));
    second.setSnapValues (freq, freqDefault);
    EXPECT_EQ (second.getParameters()[freq].getSnapValues().size(), 11);
    ASSERT_TRUE (second.getSetting ("snap", "freq", stored));
    EXPECT_EQ (stored, ":40:500:5000S");
}

// Each state keeps the parameter defaults of the preset it came from. While A and B are linked,
// switching keeps preset 1's slope default of 25.
TEST_F (ControllerTest, SwitchingBetweenAAndBKeepsThePresetsDefaults)
{
    const auto slopeDefault = [this] { return controller->getParameters()[slope].getDefaultValue(); };

    // "Smooth Widener" gives the slope its own 25 as default, the Default 50.
    controller->setCurrentPreset (1);
    ASSERT_DOUBLE_EQ (slopeDefault(), 25.0);

    for (int round = 0; round < 2; ++round)
    {
        controller->switchToB();
        EXPECT_DOUBLE_EQ (slopeDefault(), 25.0);
        controller->switchToA();
        EXPECT_DOUBLE_EQ (slopeDefault(), 25.0);
    }

    // Once separate, each state keeps the defaults of the preset it came from.
    controller->copyAToB();
    controller->switchToB();
    // After copyAToB separates them, selecting preset 0 in B gives B the default 50, while A keeps
    // 25.
    controller->setCurrentPreset (0);
    ASSERT_DOUBLE_EQ (slopeDefault(), 50.0);
    controller->switchToA();
    EXPECT_DOUBLE_EQ (slopeDefault(), 25.0);
    controller->switchToB();
    EXPECT_DOUBLE_EQ (slopeDefault(), 50.0);
}
