/*
 * Tests ParamManager, which holds the parameters, a list of preset slots (factory slots followed
 * by user slots), saved copies of those slots and two A/B states. Managers come either from the
 * product model or from a small three-parameter set. The tests check slot names, program numbers,
 * navigation, A/B linking, rename and revert. They also check the XML forms: a preset element with
 * display texts as attributes plus a "logical" child of exact numbers, a presets list keyed by
 * "_No_", and a state element of texts only. PresetSlot's own assignment and setValue rules close
 * the file.
 */
#include <gtest/gtest.h>

#include <cmath>

#include <juce_core/juce_core.h>

#include "core/params/BooleanParameter.h"
#include "core/presets/ParamManager.h"
#include "tests/common/TestProductModel.h"

using namespace TestProductModel;

namespace
{
// A small manager: a continuous parameter with an alias id, a switch and a
// parameter that is never stored in presets.
std::unique_ptr<ParamManager> makeSmallManager()
{
    auto m = std::make_unique<ParamManager> (3, 2, 3);
    m->set (0, std::make_unique<Parameter> ("gain|oldGain", "Gain", "dB", -10.0, 10.0, 0.0, 1));
    m->set (1, std::make_unique<BooleanParameter> ("power", "Power", "", true, "Off|On", 0));
    m->set (2, std::make_unique<Parameter> ("scratch", "Scratch", "", 0.0, 1.0, 0.0, 2, "", 0x400));
    // The slots are initialised only after every parameter is in place; both builders in this file
    // keep that order.
    m->initPresetSlots();
    return m;
}

// EXPECT_NE is non-fatal, so a parse failure is logged together with the text and the null pointer
// is still returned.
std::unique_ptr<juce::XmlElement> xml (const char* text)
{
    auto e = juce::parseXML (juce::String (text));
    EXPECT_NE (e, nullptr) << text;
    return e;
}

// Writes a plain, unnormalised value straight onto the parameter object as a live edit; tests such
// as the round trip then call storeCurrentValues to move it into a slot.
void setPlain (ParamManager& m, int index, double value)
{
    m.getParameter (index)->setValue (value, false);
}
} // namespace

TEST (ParamManager, SlotNamesBeforeAndAfterTheFactoryPresets)
{
    // Two parameters, 8 factory slots and 30 user slots give 38 slots. With no factory presets
    // loaded, slot 0 is named Default, slots 1..7 PRST001..PRST007 and slots 8..37
    // USER001..USER030.
    ParamManager fresh (2, 8, 30);
    fresh.set (0, std::make_unique<Parameter> ("a", "", "", 0.0, 1.0, 0.0, 2));
    fresh.set (1, std::make_unique<Parameter> ("b", "", "", 0.0, 1.0, 0.0, 2));
    fresh.initPresetSlots();

    ASSERT_EQ (fresh.getNumSlots(), 38);
    EXPECT_EQ (fresh.getPresetName (0), "Default");
    EXPECT_EQ (fresh.getPresetName (1), "PRST001");
    EXPECT_EQ (fresh.getPresetName (7), "PRST007");
    EXPECT_EQ (fresh.getPresetName (8), "USER001");
    EXPECT_EQ (fresh.getPresetName (37), "USER030");

    // The product model loads its eight factory presets, which replace the generic names; user
    // slot 8 keeps USER001.
    const auto m = makeManager();
    const char* factory[] = { "Default", "Smooth Widener", "Sharp Center", "Snobbish Mono Bass",
                              "Traditional Disk Mastering", "Morning Coffee (Linear Phase)",
                              "Subtle LF Control (Linear Phase)", "Advanced Disk Mastering (Linear Phase)" };

    for (int i = 0; i < 8; ++i)
        EXPECT_EQ (m->getPresetName (i), factory[i]);

    EXPECT_EQ (m->getPresetName (8), "USER001");

    // After loading, every slot matches its saved copy and is unmodified, and both A/B states
    // start from slot 0's values.
    for (int s = 0; s < m->getNumSlots(); ++s)
    {
        EXPECT_EQ (m->getSlot (s).name, m->getSavedSlot (s).name);
        EXPECT_EQ (m->getSlot (s).values, m->getSavedSlot (s).values);
        EXPECT_FALSE (m->getSlot (s).modified);
    }

    EXPECT_EQ (m->getStateA().values, m->getSlot (0).values);
    EXPECT_EQ (m->getStateB().values, m->getSlot (0).values);
    EXPECT_FALSE (m->isCurrentPresetModified());
    EXPECT_TRUE (m->isABInSync());
}

TEST (ParamManager, FactoryIntakeAppliesTheDefaultPresetAndItsDefaults)
{
    const auto m = makeManager();
    auto& p = *m;

    // The live values come from the Default preset, including the texts of choice parameters.
    EXPECT_DOUBLE_EQ (p[freq].getValue(), 120.0);
    EXPECT_DOUBLE_EQ (p[slope].getValue(), 50.0);
    EXPECT_DOUBLE_EQ (p[mix].getValue(), 100.0);
    EXPECT_EQ (p[phase].getText(), "Min. Phase");
    EXPECT_EQ (p[analyzerSmoothing].getText(), "1/12 oct");
    EXPECT_EQ (p[filterEnergyFactor].getText(), "100");
    EXPECT_DOUBLE_EQ (p[filterEnergyFactorNew].getValue(), 100.0);
    // The default marker moves to the Default preset's value, not the constructor's 160.
    EXPECT_DOUBLE_EQ (p[freq].getDefaultValue(), 120.0);
    EXPECT_DOUBLE_EQ (p[freq].getFactoryDefault(), 160.0);

    // Selecting a factory preset takes its values as the defaults.
    m->selectPreset (1);
    EXPECT_EQ (m->getCurrentPreset(), 1);
    // Worked case: preset 1 gives freq 140 and slope a default of 25, with dynamic and even
    // switched on.
    EXPECT_DOUBLE_EQ (p[freq].getValue(), 140.0);
    EXPECT_DOUBLE_EQ (p[freq].getDefaultValue(), 140.0);
    EXPECT_DOUBLE_EQ (p[slope].getDefaultValue(), 25.0);
    EXPECT_TRUE (p[dynamic].getBoolValue());
    EXPECT_TRUE (p[even].getBoolValue());

    m->selectPreset (5);
    EXPECT_EQ (p[phase].getText(), "Lin. Phase");

    // Out-of-range selections do nothing.
    m->selectPreset (38);
    m->selectPreset (-1);
    // 38 is one past the last slot (0..37) and -1 is below the first, so preset 5 stays current.
    EXPECT_EQ (m->getCurrentPreset(), 5);
}

TEST (ParamManager, ProgramNumbers)
{
    const auto m = makeManager();
    // Factory slots map to slot + 1 (slot 7 -> 8); user slots map to 1000 + (slot - 8), so slot 9
    // -> 1001 and slot 37 -> 1029.
    const struct { int slot, number; } pairs[] = { { 0, 1 }, { 1, 2 }, { 7, 8 }, { 8, 1000 }, { 9, 1001 }, { 37, 1029 } };

    for (auto pair : pairs)
    {
        EXPECT_EQ (m->programNumberOfSlot (pair.slot), pair.number);
        EXPECT_EQ (m->slotOfProgramNumber (pair.number), pair.slot);
    }

    // Each of these lies outside both 1..8 and 1000..1029, so no slot answers.
    for (int noSlot : { 0, -5, 39, 999, 1030 })
        EXPECT_EQ (m->slotOfProgramNumber (noSlot), -1) << noSlot;
}

TEST (ParamManager, NavigationSkipsUnusedUserSlots)
{
    const auto m = makeManager();
    // Slot 0 has nothing before it, so previous is -1 and selectPrevious reports failure.
    EXPECT_EQ (m->previousSelectableSlot(), -1);
    EXPECT_FALSE (m->selectPrevious());

    m->selectPreset (3);
    EXPECT_EQ (m->nextSelectableSlot(), 4);
    EXPECT_EQ (m->previousSelectableSlot(), 2);

    m->selectPreset (7);
    // From slot 7 every later slot is an unused user slot, so there is no next.
    EXPECT_EQ (m->nextSelectableSlot(), -1);
    EXPECT_FALSE (m->canSelectNext());

    // Marking slot 12 used makes it the only selectable user slot; 8..11 and 13..37 are still
    // skipped.
    m->getSlot (12).used = true;
    EXPECT_EQ (m->nextSelectableSlot(), 12);
    EXPECT_TRUE (m->selectNext());
    EXPECT_EQ (m->getCurrentPreset(), 12);
    // Going back from 12 skips the unused 8..11 and lands on the last factory slot.
    EXPECT_EQ (m->previousSelectableSlot(), 7);
    EXPECT_EQ (m->nextSelectableSlot(), -1);
    EXPECT_TRUE (m->isUnusedUserSlot (13));
    EXPECT_FALSE (m->isUnusedUserSlot (12));
    EXPECT_FALSE (m->isUnusedUserSlot (3));
}

TEST (ParamManager, ABStatesFollowTogetherUntilACopySeparatesThem)
{
    const auto m = makeManager();
    auto& p = *m;

    // While A and B are linked, an edit on A is carried by B as well, so switching either way
    // keeps 40.
    setPlain (p, mix, 40.0);
    m->switchAB (true);          // linked: B holds the same edit
    EXPECT_DOUBLE_EQ (p[mix].getValue(), 40.0);
    EXPECT_TRUE (m->isStateBActive());
    m->switchAB (false);
    EXPECT_DOUBLE_EQ (p[mix].getValue(), 40.0);

    // copyAToB breaks the link; from here an edit on B no longer reaches A.
    m->copyAToB();
    EXPECT_FALSE (m->isABLinked());
    m->switchAB (true);
    setPlain (p, mix, 70.0);     // an edit on B
    EXPECT_FALSE (m->isABInSync());
    m->switchAB (false);
    EXPECT_DOUBLE_EQ (p[mix].getValue(), 40.0);
    m->switchAB (true);
    EXPECT_DOUBLE_EQ (p[mix].getValue(), 70.0);

    // Copying B over A while B is active leaves the current values alone.
    m->copyBToA();
    EXPECT_DOUBLE_EQ (p[mix].getValue(), 70.0);
    // After the copy both states hold 70, so they are in sync and switching back to A keeps 70.
    EXPECT_TRUE (m->isABInSync());
    m->switchAB (false);
    EXPECT_DOUBLE_EQ (p[mix].getValue(), 70.0);

    // Copying A over B while B is active applies it.
    setPlain (p, mix, 10.0);
    m->switchAB (true);
    // A now holds 10 and B still holds 70; the copy replaces both B's 70 and the live value with
    // 10.
    EXPECT_DOUBLE_EQ (p[mix].getValue(), 70.0);
    m->copyAToB();
    EXPECT_DOUBLE_EQ (p[mix].getValue(), 10.0);

    // Resetting from the saved slots returns to slot 0 with A active and linked, and mix back at
    // the Default's 100.
    m->resetFromSavedSlots();
    EXPECT_TRUE (m->isABLinked());
    EXPECT_FALSE (m->isStateBActive());
    EXPECT_EQ (m->getCurrentPreset(), 0);
    EXPECT_DOUBLE_EQ (p[mix].getValue(), 100.0);
}

TEST (ParamManager, RenameRevertAndModifiedState)
{
    const auto m = makeManager();
    // Drained first so that the later checks see only the changes made in this test.
    m->takePresetListChanged();

    EXPECT_FALSE (m->renamePreset (0, "Mine"));   // nothing selected yet
    EXPECT_TRUE (m->renamePreset (3, "Renamed"));
    EXPECT_TRUE (m->takePresetListChanged());
    // Renaming to the name the slot already has changes nothing and returns false.
    EXPECT_FALSE (m->renamePreset (3, "Renamed"));

    m->selectPreset (0);
    // Once slot 0 is current, renaming it succeeds and marks it modified against its saved name.
    EXPECT_TRUE (m->renamePreset (0, "Mine"));
    EXPECT_TRUE (m->isCurrentPresetModified());

    m->selectPreset (3);
    EXPECT_TRUE (m->isCurrentPresetModified());   // its name differs from the saved one
    // An edit on top of the rename; the list flag is drained so that the revert's own change can
    // be seen.
    setPlain (*m, freq, 333.0);
    m->takePresetListChanged();

    // Reverting restores both the saved name and freq's saved 80.0 for slot 3, and clears the
    // modified state.
    m->revertCurrentPreset();
    EXPECT_EQ (m->getPresetName (3), "Snobbish Mono Bass");
    EXPECT_TRUE (m->takePresetListChanged());
    EXPECT_DOUBLE_EQ ((*m)[freq].getValue(), 80.0);
    EXPECT_FALSE (m->isCurrentPresetModified());
}

TEST (ParamManager, PresetValuesElementRoundTrip)
{
    const auto m = makeManager();
    // The edits go into slot 2 through storeCurrentValues before that slot is written.
    m->selectPreset (2);
    setPlain (*m, width, -3.5);
    setPlain (*m, freq, 123.45);
    m->storeCurrentValues();

    juce::XmlElement element ("preset");
    // A pre-existing attribute shows that the writer appends to the element instead of rebuilding
    // it.
    element.setAttribute ("_No_", 1003);
    m->writePresetElement (m->getSlot (2), element, true);

    // Existing attributes stay in place, parameters follow in index order.
    EXPECT_EQ (element.getAttributeName (0), "_No_");
    // Index 0 is _No_, so the 17 parameters take attributes 1..17 in index order.
    EXPECT_EQ (element.getAttributeName (1), "freq");
    EXPECT_EQ (element.getAttributeName (17), "filterEnergyFactorNew");
    // The text holds freq's display form, rounded to one decimal, while the logical child keeps
    // 123.45 exactly.
    EXPECT_EQ (element.getStringAttribute ("freq"), "123.5");
    EXPECT_EQ (element.getStringAttribute ("bypass"), "Off");
    EXPECT_EQ (element.getStringAttribute ("phase"), "Min. Phase");
    EXPECT_EQ (element.getStringAttribute ("width"), "-3.5");
    EXPECT_FALSE (element.hasAttribute ("_Partial_"));

    const auto* logical = element.getChildByName ("logical");
    ASSERT_NE (logical, nullptr);
    EXPECT_EQ (logical->getStringAttribute ("slope"), "100.0");
    EXPECT_EQ (logical->getStringAttribute ("dynamic"), "1.0");
    EXPECT_EQ (logical->getDoubleAttribute ("freq"), 123.45);

    // Reading into a user slot marks it used; the element has no _Partial_, so the slot counts as
    // full.
    auto& target = m->getSlot (20);
    m->readPresetElement (target, element);
    EXPECT_TRUE (target.used);
    EXPECT_FALSE (target.partial);

    // The text wins over logical when reading, so freq comes back from "123.5", 0.05 away from
    // 123.45; hence the 0.051 tolerance, while every other value must match to 1e-12.
    for (int i = 0; i < m->size(); ++i)
        EXPECT_NEAR (target.getValue (i), m->getSlot (2).getValue (i), i == freq ? 0.051 : 1e-12) << i;

    // The plain numbers read back exactly, even where 16 digits would not do.
    const double awkward[] = { 0.1 + 0.2, 123.456789012345678, 1.0 / 3.0, -13.377770000000001, 4.35e-7, 98765432.83 };

    // Each value goes into a fresh slot's mix and must read back bit for bit from the logical
    // attribute; 0.1 + 0.2, for one, needs 17 significant digits.
    for (double v : awkward)
    {
        PresetSlot s (m->size());
        s.setValue (mix, v, true);
        juce::XmlElement e ("p");
        m->writePresetElement (s, e, true);
        EXPECT_EQ (e.getChildByName ("logical")->getDoubleAttribute ("mix"), v);
    }

    // Writing again into the same element overwrites in place: one logical child.
    m->writePresetElement (m->getSlot (2), element, true);
    EXPECT_EQ (element.getNumChildElements(), 1);
}

TEST (ParamManager, ReadingFallsBackToLogicalThenToTheOldValue)
{
    const auto m = makeManager();
    auto& slot = m->getSlot (9);
    const double slopeBefore = slot.getValue (slope);

    // The freq and slope texts do not parse and mix's does; the child's tag is upper case and its
    // freq supplies the fallback.
    auto e = xml ("<preset freq=\"not a number\" mix=\"55.0\" slope=\"oops\">"
                  "<LOGICAL freq=\"140.0\" mix=\"1.0\"/></preset>");
    m->readPresetElement (slot, *e);

    EXPECT_DOUBLE_EQ (slot.getValue (freq), 140.0);        // from "logical" (matched ignoring case)
    EXPECT_DOUBLE_EQ (slot.getValue (mix), 55.0);          // the text wins over "logical"
    EXPECT_DOUBLE_EQ (slot.getValue (slope), slopeBefore); // neither: unchanged
    EXPECT_TRUE (slot.isValueSet (slope));                 // a full preset owns every value
}

TEST (ParamManager, NonFiniteLogicalNumbersNeverEnterASlot)
{
    // Spellings that a number parser may turn into NaN or infinity; 1e999 overflows a double to
    // infinity.
    const char* nonFinite[] = { "nan", "NaN", "-nan", "inf", "-inf", "Infinity", "1e999", "-1e999" };

    for (const auto* number : nonFinite)
    {
        SCOPED_TRACE (number);
        // A fresh manager per case, so one case's result cannot carry into the next.
        const auto m = makeManager();
        auto& slot = m->getSlot (9);
        const double widthBefore = slot.getValue (width);

        // freq's text is good, width's is not: the text is used, or the old value stays.
        auto e = xml ("<preset freq=\"140.0\" width=\"wide\"><logical/></preset>");
        // Both logical values get the non-finite text; only freq has a usable text attribute to
        // fall back on.
        e->getChildByName ("logical")->setAttribute ("freq", number);
        e->getChildByName ("logical")->setAttribute ("width", number);
        m->readPresetElement (slot, *e);

        EXPECT_DOUBLE_EQ (slot.getValue (freq), 140.0);
        EXPECT_DOUBLE_EQ (slot.getValue (width), widthBefore);

        // The whole slot is checked, not just the two values named in the element.
        for (int i = 0; i < slot.getCount(); ++i)
            EXPECT_TRUE (std::isfinite (slot.getValue (i))) << i;
    }
}

TEST (ParamManager, AliasIdsAndUnstoredParameters)
{
    const auto m = makeSmallManager();
    auto& slot = m->getSlot (1);

    // oldGain, the part after the bar in gain|oldGain, is accepted in place of gain, and power's
    // "Off" text reads as 0.0.
    m->readPresetElement (slot, *xml ("<p oldGain=\"3.5\" power=\"Off\"/>"));
    EXPECT_DOUBLE_EQ (slot.getValue (0), 3.5);
    EXPECT_DOUBLE_EQ (slot.getValue (1), 0.0);

    // The alias works inside the logical child as well.
    m->readPresetElement (slot, *xml ("<p><logical oldGain=\"-2.25\"/></p>"));
    EXPECT_DOUBLE_EQ (slot.getValue (0), -2.25);

    // The id wins over the alias.
    m->readPresetElement (slot, *xml ("<p gain=\"1.0\" oldGain=\"9.0\"/>"));
    EXPECT_DOUBLE_EQ (slot.getValue (0), 1.0);

    juce::XmlElement out ("p");
    // Only gain and power are written, gain under its first id only; scratch appears neither as a
    // text nor in logical.
    m->writePresetElement (slot, out, true);
    EXPECT_EQ (out.getNumAttributes(), 2);
    EXPECT_TRUE (out.hasAttribute ("gain"));
    EXPECT_FALSE (out.hasAttribute ("oldGain"));
    EXPECT_FALSE (out.hasAttribute ("scratch"));
    EXPECT_FALSE (out.getChildByName ("logical")->hasAttribute ("scratch"));
}

TEST (ParamManager, PartialPresetChangesOnlyWhatItNames)
{
    const auto m = makeManager();
    auto& p = *m;
    // A live freq of 90 that the partial preset must leave alone.
    setPlain (p, freq, 90.0);
    auto& slot = m->getSlot (10);

    // _Partial_ makes the slot record only the values the element names, here mix.
    m->readPresetElement (slot, *xml ("<preset _Partial_=\"1\" mix=\"25.0\"/>"));
    EXPECT_TRUE (slot.partial);
    EXPECT_TRUE (slot.isValueSet (mix));
    EXPECT_FALSE (slot.isValueSet (freq));

    // Applying sets mix to 25 and leaves freq at the live 90.
    m->applyPreset (slot, true, true);
    EXPECT_DOUBLE_EQ (p[mix].getValue(), 25.0);
    EXPECT_DOUBLE_EQ (p[freq].getValue(), 90.0);

    // "_Partial_" is never written.
    juce::XmlElement out ("preset");
    m->writePresetElement (slot, out, false);
    EXPECT_FALSE (out.hasAttribute ("_Partial_"));
}

TEST (ParamManager, PresetListWithProgramNumbersAndDeletedEntries)
{
    const auto m = makeManager();
    // Drained so that the check at the end reflects only this read.
    m->takePresetListChanged();

    // 1000 is deleted and 1001 fills slot 9. 5000 matches no slot, and the element not tagged
    // preset is skipped, so slot 10 (1002) keeps its generic name.
    auto e = xml ("<PRESETS>"
                  "<preset _No_=\"1000\" _Name_=\"Gone\" _Deleted_=\"1\" freq=\"50.0\"/>"
                  "<preset _No_=\"1001\" _Name_=\"Mine\" freq=\"77.0\"/>"
                  "<preset _No_=\"5000\" _Name_=\"Nowhere\"/>"
                  "<other _No_=\"1002\" _Name_=\"Ignored\"/>"
                  "</PRESETS>");
    m->readPresetsElement (*e);

    EXPECT_EQ (m->getPresetName (8), "USER001");
    EXPECT_FALSE (m->getSlot (8).used);
    EXPECT_EQ (m->getPresetName (9), "Mine");
    EXPECT_TRUE (m->getSlot (9).used);
    EXPECT_DOUBLE_EQ (m->getSlot (9).getValue (freq), 77.0);
    EXPECT_EQ (m->getPresetName (10), "USER003");
    EXPECT_TRUE (m->takePresetListChanged());
}

TEST (ParamManager, StateXmlHoldsOnlyTheCurrentValueTexts)
{
    const auto m = makeManager();
    // A live edit that is not stored into any slot.
    setPlain (*m, mix, 42.0);

    juce::XmlElement state ("KVLBrackwater");
    m->writeStateXml (state);

    EXPECT_EQ (state.getNumChildElements(), 0);
    // One attribute per parameter, 17 in all, in index order, and no logical child.
    ASSERT_EQ (state.getNumAttributes(), 17);
    const char* ids[] = { "freq", "bypass", "analyserIn", "analyserOut", "slope", "mix", "dynamic", "reflect", "even",
                          "odd", "analyserTilt", "phase", "fixedLatency", "width", "filterEnergyFactor",
                          "analyzerSmoothing", "filterEnergyFactorNew" };

    for (int i = 0; i < 17; ++i)
        EXPECT_EQ (state.getAttributeName (i), ids[i]);

    // The texts reflect the live values, so mix shows the unstored 42.
    EXPECT_EQ (state.getStringAttribute ("mix"), "42.0");
    EXPECT_EQ (state.getStringAttribute ("freq"), "120.0");
    EXPECT_EQ (state.getStringAttribute ("analyzerSmoothing"), "1/12 oct");

    // Writing the state stores nothing into the slots.
    EXPECT_DOUBLE_EQ (m->getSlot (0).getValue (mix), 100.0);
}

TEST (PresetSlot, AssignmentKeepsTheTargetsCountAndPartialFlag)
{
    // The source has three values and the target two; assignment keeps the target at two.
    PresetSlot source (3), target (2);
    source.setValue (0, 1.5, true);
    source.setValue (2, 7.0, true);
    source.setName ("Src");
    source.partial = true;
    source.used = true;
    source.extraAttributes["x"] = "y";

    target = source;
    EXPECT_EQ (target.getCount(), 2);
    // partial is not copied. used, name, extra attributes and the values within the target's count
    // are copied, and the target counts as modified.
    EXPECT_FALSE (target.partial);
    EXPECT_TRUE (target.used);
    EXPECT_TRUE (target.modified);
    EXPECT_EQ (target.name, "Src");
    EXPECT_EQ (target.extraAttributes.at ("x"), "y");
    EXPECT_DOUBLE_EQ (target.getValue (0), 1.5);
    EXPECT_DOUBLE_EQ (target.getValue (2), 0.0); // beyond its count

    PresetSlot slot (2);
    // Indices outside 0..count-1 are dropped without marking the slot modified.
    slot.setValue (5, 1.0, true);    // ignored
    slot.setValue (-1, 1.0, true);   // ignored
    EXPECT_FALSE (slot.modified);
    // Writing the value the slot already holds marks it set but not modified.
    slot.setValue (1, 0.0, true);    // same value: not modified
    EXPECT_FALSE (slot.modified);
    EXPECT_TRUE (slot.isValueSet (1));
    // An empty name is refused.
    EXPECT_FALSE (slot.setName (""));
}
