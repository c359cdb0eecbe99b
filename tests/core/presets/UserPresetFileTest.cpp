/*
 * Drives user-preset storage end to end through ParamController over the product model and a fresh
 * data folder, checking the configuration file after each step. A controller reads the file when
 * built, and the tests show it reads the file again when looking for a free slot, saving or
 * restoring host state. So several controllers stand for several instances sharing one file. The
 * tests cover saving, overwriting, deleting and reusing elements, the stored Default, damaged and
 * unwritable files, concurrent saves, defaults that follow the selected preset, A/B states on
 * save, and the preset-name rules.
 */
#include <gtest/gtest.h>

#include <set>
#include <thread>

#include "core/settings/BoundedXml.h"
#include "core/settings/DataFolder.h"
#include "core/controller/ParamController.h"
#include "core/presets/ParamManager.h"
#include "tests/common/HostileDocuments.h"
#include "tests/common/TestDataFolder.h"
#include "tests/common/TestProductModel.h"

using namespace TestProductModel;

namespace
{
// File name of the configuration inside the data folder, shared by every controller in these
// tests.
const juce::String configName ("KVL Brackwater.conf");

// Controllers over the product model on a fresh data folder; each new
// controller stands for a new instance (or a new session) that reads the file.
class UserPresetTest : public ::testing::Test
{
protected:
    // Each test starts on a fresh data folder; a test that loops over cases calls SetUp again by
    // hand.
    void SetUp() override
    {
        TestDataFolder::makeFresh();
        controller = makeController();
    }

    static std::unique_ptr<ParamController> makeController()
    {
        // Each call gives an independent controller with its own manager, reading whatever file is
        // present at that moment.
        return std::make_unique<ParamController> (makeManager(), configName);
    }

    static juce::File configFile() { return DataFolder::getFile (configName); }

    static std::unique_ptr<juce::XmlElement> readConfig()
    {
        return juce::parseXML (configFile());
    }

    // The "preset" elements of the file, in document order.
    static std::vector<juce::XmlElement> presetElements()
    {
        // Copies of the elements, so they stay valid after root goes out of scope.
        std::vector<juce::XmlElement> found;
        if (auto root = readConfig())
            if (auto* presets = root->getChildByName ("presets"))
                for (auto* preset : presets->getChildWithTagNameIterator ("preset"))
                    found.push_back (*preset);
        return found;
    }

    static juce::StringArray attributeNames (const juce::XmlElement& element)
    {
        juce::StringArray names;
        for (int i = 0; i < element.getNumAttributes(); ++i)
            names.add (element.getAttributeName (i));
        return names;
    }

    // Edits go through the controller with undo, after converting the plain value into the
    // parameter's normalised range.
    void setValue (int index, double plain)
    {
        auto& parameter = controller->getParameters()[index];
        controller->setParameterWithUndo (index, parameter.normalise (plain));
    }

    double plain (int index) const { return controller->getParameters()[index].getValue(); }

    std::unique_ptr<ParamController> controller;
};

// The 17 parameter ids in index order, the order in which attributes are expected to appear.
const juce::StringArray parameterIds { "freq", "bypass", "analyserIn", "analyserOut", "slope", "mix", "dynamic",
                                       "reflect", "even", "odd", "analyserTilt", "phase", "fixedLatency", "width",
                                       "filterEnergyFactor", "analyzerSmoothing", "filterEnergyFactorNew" };
} // namespace

TEST_F (UserPresetTest, SavingANewUserPresetWritesItsElementAndAFreshInstanceSeesIt)
{
    // No folder exists yet, so the save below must create it.
    ASSERT_FALSE (DataFolder::getFolder().exists());
    // Slot 8 is the first user slot, stored as program number 1000.
    EXPECT_EQ (controller->findFreeUserSlot(), 8);

    setValue (mix, 50.0);
    setValue (dynamic, 1.0);
    ASSERT_TRUE (controller->saveAsUserPreset (controller->findFreeUserSlot(), "My Bass"));

    EXPECT_EQ (controller->lockManager()->getCurrentPreset(), 8);
    EXPECT_EQ (controller->getCurrentPresetName(), "My Bass");
    EXPECT_TRUE (controller->lockManager()->isSlotUsed (8));
    EXPECT_FALSE (controller->isPresetModified());
    EXPECT_TRUE (controller->lockManager()->takePresetListChanged());
    EXPECT_DOUBLE_EQ (plain (mix), 50.0);

    // The file: root, "presets", one "preset" with its attributes in order.
    auto root = readConfig();
    ASSERT_NE (root, nullptr);
    EXPECT_EQ (root->getTagName(), "SableMoorLabs");
    EXPECT_TRUE (configFile().loadFileAsString().startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"));

    const auto presets = presetElements();
    ASSERT_EQ (presets.size(), 1u);
    const auto& element = presets[0];

    // Attribute order: _No_ and _Name_ first, then one text per parameter in index order.
    juce::StringArray expectedNames { "_No_", "_Name_" };
    expectedNames.addArray (parameterIds);
    EXPECT_EQ (attributeNames (element), expectedNames);
    EXPECT_EQ (element.getStringAttribute ("_No_"), "1000");
    EXPECT_EQ (element.getStringAttribute ("_Name_"), "My Bass");
    // Switches are stored as Off/On texts, while the logical child stores them as 0.0/1.0.
    EXPECT_EQ (element.getStringAttribute ("bypass"), "Off");
    EXPECT_EQ (element.getStringAttribute ("analyserIn"), "On");
    EXPECT_EQ (element.getStringAttribute ("slope"), "50.0");
    EXPECT_EQ (element.getStringAttribute ("mix"), "50.0");
    EXPECT_EQ (element.getStringAttribute ("dynamic"), "On");
    EXPECT_EQ (element.getStringAttribute ("phase"), "Min. Phase");
    EXPECT_EQ (element.getStringAttribute ("width"), "0.0");
    EXPECT_EQ (element.getStringAttribute ("filterEnergyFactorNew"), "100.0");

    ASSERT_EQ (element.getNumChildElements(), 1);
    const auto* logical = element.getChildElement (0);
    EXPECT_EQ (logical->getTagName(), "logical");
    EXPECT_EQ (attributeNames (*logical), parameterIds);
    EXPECT_EQ (logical->getStringAttribute ("freq"), "120.0");
    EXPECT_EQ (logical->getStringAttribute ("bypass"), "0.0");
    EXPECT_EQ (logical->getStringAttribute ("analyserIn"), "1.0");
    EXPECT_EQ (logical->getStringAttribute ("mix"), "50.0");
    EXPECT_EQ (logical->getStringAttribute ("width"), "0.0");

    // A second instance created afterwards finds it, and selecting it shows
    // the stored values without calling the preset modified.
    auto second = makeController();
    EXPECT_TRUE (second->lockManager()->isSlotUsed (8));
    EXPECT_EQ (second->getPresetName (8), "My Bass");
    EXPECT_EQ (second->findFreeUserSlot(), 9);
    EXPECT_EQ (second->lockManager()->getCurrentPreset(), 0);
    second->setCurrentPreset (8);
    EXPECT_DOUBLE_EQ (second->getParameters()[mix].getValue(), 50.0);
    EXPECT_TRUE (second->getParameters()[dynamic].getBoolValue());
    EXPECT_FALSE (second->isPresetModified());

    // An edit marks it modified; reverting reads it back from the file.
    second->setParameterWithUndo (mix, 0.9f);
    EXPECT_TRUE (second->isPresetModified());
    second->revertCurrentPreset();
    EXPECT_DOUBLE_EQ (second->getParameters()[mix].getValue(), 50.0);
    EXPECT_FALSE (second->isPresetModified());
    // The revert is an undoable step named after the preset.
    EXPECT_EQ (second->getUndoText(), "Restore \"My Bass\" preset values");
}

TEST_F (UserPresetTest, OverwritingTheCurrentUserPresetUpdatesItsElementInPlace)
{
    // saveAsNewUserPreset picks the free slot itself and reports which one it used.
    ASSERT_EQ (controller->saveAsNewUserPreset ("Bass").getSlot(), 8);
    setValue (mix, 25.0);
    EXPECT_TRUE (controller->isPresetModified());
    ASSERT_TRUE (controller->saveCurrentPreset());
    EXPECT_FALSE (controller->isPresetModified());

    // Still a single element: the save updated slot 8's element instead of appending a second one.
    const auto presets = presetElements();
    ASSERT_EQ (presets.size(), 1u);
    EXPECT_EQ (presets[0].getStringAttribute ("mix"), "25.0");
    EXPECT_EQ (presets[0].getChildByName ("logical")->getStringAttribute ("mix"), "25.0");

    // After a rename and a save the element carries the new name.
    EXPECT_TRUE (controller->renameCurrentPreset ("Deep Bass"));
    ASSERT_TRUE (controller->saveCurrentPreset());
    EXPECT_EQ (presetElements()[0].getStringAttribute ("_Name_"), "Deep Bass");
}

TEST_F (UserPresetTest, DeletingMarksTheElementAndTheSlotIsReusedLater)
{
    ASSERT_EQ (controller->saveAsNewUserPreset ("Doomed").getSlot(), 8);
    // Visiting preset 3 first gives the delete a previous preset to go back to.
    controller->setCurrentPreset (3);
    controller->setCurrentPreset (8);
    setValue (mix, 12.5);
    controller->lockManager()->takePresetListChanged();

    // Deleting keeps the element in the file, with _Deleted_ set and its old name, instead of
    // removing it.
    ASSERT_TRUE (controller->deleteCurrentUserPreset());

    auto presets = presetElements();
    ASSERT_EQ (presets.size(), 1u);
    EXPECT_EQ (presets[0].getStringAttribute ("_Deleted_"), "1");
    EXPECT_EQ (presets[0].getStringAttribute ("_Name_"), "Doomed");

    // Back to the preset that was current before, the slot empty again, and
    // the history holds nothing that leads to the deleted preset.
    EXPECT_EQ (controller->lockManager()->getCurrentPreset(), 3);
    EXPECT_FALSE (controller->lockManager()->isSlotUsed (8));
    EXPECT_EQ (controller->getPresetName (8), "USER001");
    EXPECT_TRUE (controller->lockManager()->takePresetListChanged());
    EXPECT_FALSE (controller->isPresetModified());
    // Undoing every step must never select the deleted slot 8 again; undo returns false once the
    // history is empty.
    while (controller->undo())
        EXPECT_NE (controller->lockManager()->getCurrentPreset(), 8);

    // A new instance reading the file sees slot 8 as free as well.
    EXPECT_FALSE (makeController()->lockManager()->isSlotUsed (8));

    // Only a user preset can be deleted.
    controller->setCurrentPreset (0);
    EXPECT_FALSE (controller->deleteCurrentUserPreset());

    // The free slot is 8 again, and saving reuses the deleted element.
    ASSERT_EQ (controller->findFreeUserSlot(), 8);
    setValue (mix, 75.0);
    ASSERT_TRUE (controller->saveAsUserPreset (8, "Reborn"));

    presets = presetElements();
    ASSERT_EQ (presets.size(), 1u);
    EXPECT_EQ (presets[0].getStringAttribute ("_Deleted_"), "0");
    EXPECT_EQ (presets[0].getStringAttribute ("_Name_"), "Reborn");
    EXPECT_EQ (presets[0].getStringAttribute ("mix"), "75.0");
    EXPECT_TRUE (makeController()->lockManager()->isSlotUsed (8));
}

TEST_F (UserPresetTest, DeletingAPresetReachedFromTheDefaultReturnsToTheDefault)
{
    // Save X in slot 8, go to the Default and edit slope, then go to slot 8 and make two edits
    // there.
    ASSERT_EQ (controller->saveAsNewUserPreset ("X").getSlot(), 8);
    controller->setCurrentPreset (0);
    setValue (slope, 25.0);
    controller->setCurrentPreset (8);
    setValue (mix, 12.5);
    setValue (width, 6.0);

    // Deleting returns to the Default and drops the history that leads into slot 8, including both
    // edits made there.
    ASSERT_TRUE (controller->deleteCurrentUserPreset());
    EXPECT_EQ (controller->lockManager()->getCurrentPreset(), 0);

    // Only the edit made on the Default is left to undo.
    EXPECT_EQ (controller->lockUndoHistory()->getUndoCount(), 1);
    // The one step left is the slope edit from 50 to 25 on the Default.
    EXPECT_EQ (controller->getUndoText(), "Change \"Slope\" parameter value back to 50.0 %");
}

TEST_F (UserPresetTest, FreeSlotFollowsTheFileOnly)
{
    // 1000 and 1002 live, 1001 deleted: the free slot is 9.
    juce::XmlElement root ("SableMoorLabs");
    // An unrelated child before presets must not get in the way of the lookup.
    root.createNewChildElement ("rendering")->setAttribute ("always_highest_quality", "no");
    auto* presets = root.createNewChildElement ("presets");
    for (int number : { 1000, 1001, 1002 })
    {
        auto* preset = presets->createNewChildElement ("preset");
        preset->setAttribute ("_No_", number);
        preset->setAttribute ("_Name_", "P" + juce::String (number));
        if (number == 1001)
            preset->setAttribute ("_Deleted_", 1);
    }
    ASSERT_TRUE (DataFolder::ensureExists());
    ASSERT_TRUE (root.writeTo (configFile()));

    // The controller was built before this file was written, so findFreeUserSlot reads the file
    // itself: 1000 and 1002 are live and the deleted 1001 maps to slot 9.
    EXPECT_EQ (controller->findFreeUserSlot(), 9);
    EXPECT_EQ (controller->whyNoUserPresetCanBeSaved(), std::nullopt);

    // A live element for every number 1000..1029, with an upper-case tag, takes all 30 user slots
    // even though 1001 also has a deleted element.
    for (int number = 1000; number <= 1029; ++number)
    {
        auto* preset = presets->createNewChildElement ("PRESET"); // element names ignore case
        preset->setAttribute ("_No_", number);
    }
    ASSERT_TRUE (root.writeTo (configFile()));
    EXPECT_EQ (controller->findFreeUserSlot(), -1);
    EXPECT_EQ (controller->saveAsNewUserPreset ("No room").getSlot(), std::nullopt);

    // The editor tells a full list apart from a broken file.
    EXPECT_EQ (controller->whyNoUserPresetCanBeSaved(), PresetSaveError::allUserSlotsInUse);
    EXPECT_EQ (controller->saveAsNewUserPreset ("No room").getError(), PresetSaveError::allUserSlotsInUse);
    // Saving into slot 8, which the file holds, fails with the same error and leaves the session's
    // slot 8 unused.
    const auto intoTakenSlot = controller->saveAsUserPreset (8, "No room");
    EXPECT_FALSE (intoTakenSlot);
    EXPECT_EQ (intoTakenSlot.getError(), PresetSaveError::allUserSlotsInUse);
    EXPECT_FALSE (controller->lockManager()->isSlotUsed (8));
}

TEST_F (UserPresetTest, SaveAsDefaultThenRevertToFactory)
{
    // Saving the Default from another preset that carries an edit makes slot 0 current and stored.
    controller->setCurrentPreset (2);
    setValue (mix, 37.5);
    ASSERT_TRUE (controller->saveAsDefaultPreset());

    EXPECT_EQ (controller->lockManager()->getCurrentPreset(), 0);
    EXPECT_DOUBLE_EQ (plain (mix), 37.5);
    EXPECT_TRUE (controller->lockManager()->isSlotUsed (0));
    EXPECT_FALSE (controller->isPresetModified());

    auto presets = presetElements();
    ASSERT_EQ (presets.size(), 1u);
    EXPECT_EQ (presets[0].getStringAttribute ("_No_"), "1");
    EXPECT_EQ (presets[0].getStringAttribute ("_Name_"), "Default");
    EXPECT_EQ (presets[0].getStringAttribute ("mix"), "37.5");
    // The stored text equals freq's live display text.
    EXPECT_EQ (presets[0].getStringAttribute ("freq"), controller->getParameters()[freq].getText());

    // A new instance starts with the stored Default, unmodified; a host state
    // restore returns to it as well.
    auto second = makeController();
    EXPECT_DOUBLE_EQ (second->getParameters()[mix].getValue(), 37.5);
    EXPECT_FALSE (second->isPresetModified());
    second->setCurrentPreset (4);
    // From preset 4, resetToDefaults returns to the stored Default's 37.5, not the factory 100.
    second->resetToDefaults();
    EXPECT_DOUBLE_EQ (second->getParameters()[mix].getValue(), 37.5);

    // Reverting gives the factory Default, marks the element deleted, and is undoable.
    controller->setCurrentPreset (5);
    // Reverting the Default brings back the factory values (mix 100, freq 120, slope 50) and marks
    // element 1 deleted in the file.
    ASSERT_TRUE (controller->revertDefaultPreset());
    EXPECT_EQ (controller->lockManager()->getCurrentPreset(), 0);
    EXPECT_DOUBLE_EQ (plain (mix), 100.0);
    EXPECT_DOUBLE_EQ (plain (freq), 120.0);
    EXPECT_DOUBLE_EQ (plain (slope), 50.0);
    EXPECT_FALSE (controller->lockManager()->isSlotUsed (0));
    EXPECT_EQ (controller->getUndoText(), "Restore \"Default\" preset values");

    presets = presetElements();
    ASSERT_EQ (presets.size(), 1u);
    EXPECT_EQ (presets[0].getStringAttribute ("_No_"), "1");
    EXPECT_EQ (presets[0].getStringAttribute ("_Deleted_"), "1");
    EXPECT_DOUBLE_EQ (makeController()->getParameters()[mix].getValue(), 100.0);

    // The revert can be undone back to the stored 37.5.
    ASSERT_TRUE (controller->undo());
    EXPECT_DOUBLE_EQ (plain (mix), 37.5);
}

TEST_F (UserPresetTest, ACorruptFileIsLeftAloneAndTheSaveFails)
{
    ASSERT_TRUE (DataFolder::ensureExists());
    // A truncated document whose last attribute value is never closed.
    const juce::String garbage ("<SableMoorLabs><presets><preset _No_=\"1000\" _Name_=\"Half");
    ASSERT_TRUE (configFile().replaceWithText (garbage));
    // The bytes are kept to show at the end that nothing wrote to the file.
    juce::MemoryBlock before;
    configFile().loadFileAsData (before);

    auto broken = makeController();
    // With the file unreadable no slot is offered: -1, not 8.
    EXPECT_EQ (broken->findFreeUserSlot(), -1);
    EXPECT_EQ (broken->whyNoUserPresetCanBeSaved(), PresetSaveError::fileUnusable);
    EXPECT_FALSE (broken->saveAsUserPreset (8, "Lost"));
    EXPECT_EQ (broken->saveAsNewUserPreset ("Lost").getSlot(), std::nullopt);
    EXPECT_FALSE (broken->saveAsDefaultPreset());

    // Each says the file is at fault, not that the slots are full.
    EXPECT_EQ (broken->saveAsUserPreset (8, "Lost").getError(), PresetSaveError::fileUnusable);
    EXPECT_EQ (broken->saveAsNewUserPreset ("Lost").getError(), PresetSaveError::fileUnusable);
    EXPECT_EQ (broken->saveAsDefaultPreset().getError(), PresetSaveError::fileUnusable);

    // 0.5 is normalised; the edit stays unsaved and the preset stays modified.
    broken->setParameterWithUndo (mix, 0.5f);
    EXPECT_FALSE (broken->saveCurrentPreset());
    EXPECT_TRUE (broken->isPresetModified());
    EXPECT_FALSE (broken->lockManager()->isSlotUsed (8));
    EXPECT_FALSE (broken->lockManager()->isSlotUsed (0));
    EXPECT_EQ (broken->getPresetName (8), "USER001");
    EXPECT_EQ (broken->lockManager()->getCurrentPreset(), 0);

    broken->setCurrentPreset (0);
    // Reverting the Default needs the file too, and fails.
    EXPECT_FALSE (broken->revertDefaultPreset());

    juce::MemoryBlock after;
    configFile().loadFileAsData (after);
    EXPECT_EQ (before, after);
}

TEST_F (UserPresetTest, HostileFilesAreReadAsUnusableAndLeftAlone)
{
    const std::string valid = "<SableMoorLabs><presets><preset _No_=\"1000\" _Name_=\"Mine\" mix=\"25\"/></presets></SableMoorLabs>";

    // Each case is a damaged form of the valid document, built with the userPresetFile byte limit.
    for (const auto& c : HostileDocuments::spoiled ("SableMoorLabs", valid, BoundedXml::userPresetFile.maxBytes))
    {
        if (c.what == "wrong root" || c.what == "empty")
            continue; // the settings store moves those aside; see the settings tests

        SCOPED_TRACE (c.what);
        // A fresh folder per case, holding only the damaged bytes.
        TestDataFolder::makeFresh();
        ASSERT_TRUE (DataFolder::ensureExists());
        ASSERT_TRUE (configFile().replaceWithData (c.bytes.data(), c.bytes.size()));

        // A new instance starts with the factory presets only.
        auto broken = makeController();
        EXPECT_EQ (broken->getPresetName (8), "USER001");
        EXPECT_FALSE (broken->lockManager()->isSlotUsed (8));
        EXPECT_DOUBLE_EQ (broken->getParameters()[mix].getValue(), 100.0);

        // Nothing is stored into it, and it says the file is at fault.
        EXPECT_EQ (broken->findFreeUserSlot(), -1);
        EXPECT_EQ (broken->whyNoUserPresetCanBeSaved(), PresetSaveError::fileUnusable);
        EXPECT_EQ (broken->saveAsNewUserPreset ("Lost").getError(), PresetSaveError::fileUnusable);
        EXPECT_FALSE (broken->saveAsDefaultPreset());
        // Even a host state restore must leave the file untouched, as the byte comparison below
        // checks.
        broken->resetToDefaults();

        juce::MemoryBlock after;
        configFile().loadFileAsData (after);
        EXPECT_TRUE (after.matches (c.bytes.data(), c.bytes.size()));
    }
}

TEST_F (UserPresetTest, MutatedFilesAreReadOrLeftAlone)
{
    // Two real presets give the mutator a document with several elements to damage.
    ASSERT_TRUE (controller->saveAsUserPreset (8, "Mine"));
    controller->setCurrentPreset (0);
    ASSERT_TRUE (controller->saveAsUserPreset (9, "Yours"));
    const auto valid = configFile().loadFileAsString().toStdString();
    HostileDocuments::Mutator mutator (valid, 5);

    // 300 damaged variants; each is written over the file and read by a new controller.
    for (int i = 0; i < 300; ++i)
    {
        const auto damaged = mutator.next();
        ASSERT_TRUE (configFile().replaceWithData (damaged.data(), damaged.size()));

        auto reader = makeController();
        const int free = reader->findFreeUserSlot();
        // Whatever survives, the offered slot is either none or a user slot in 8..37.
        EXPECT_TRUE (free == -1 || (free >= 8 && free <= 37)) << i;
        reader->resetToDefaults();
    }
}

TEST_F (UserPresetTest, SavingFailsWhenTheDataFolderCannotBeCreated)
{
    // The configuration folder is a plain file: nothing can be created under it.
    const auto base = juce::File (TestDataFolder::makeFresh()).getChildFile ("not-a-folder");
    ASSERT_TRUE (base.replaceWithText ("x"));
    setenv ("XDG_CONFIG_HOME", base.getFullPathName().toRawUTF8(), 1);

    auto homeless = makeController();
    const auto result = homeless->saveAsUserPreset (8, "Nowhere");
    EXPECT_FALSE (result);
    EXPECT_EQ (result.getError(), PresetSaveError::fileUnusable);
    EXPECT_EQ (homeless->saveAsNewUserPreset ("Nowhere").getError(), PresetSaveError::fileUnusable);
    EXPECT_FALSE (homeless->lockManager()->isSlotUsed (8));
    EXPECT_EQ (homeless->lockManager()->getCurrentPreset(), 0);

    TestDataFolder::makeFresh();
}

TEST_F (UserPresetTest, AnotherInstanceSavingMeanwhileIsNeverOverwritten)
{
    // Both controllers are built before either one saves, so both start from the same empty file.
    auto other = makeController();
    const int offered = controller->findFreeUserSlot();
    ASSERT_EQ (offered, 8);

    ASSERT_EQ (other->saveAsNewUserPreset ("Theirs").getSlot(), 8);
    // controller was offered 8, but other has taken it meanwhile; the save goes to 9 (1001)
    // instead of overwriting 8.
    ASSERT_TRUE (controller->saveAsUserPreset (offered, "Mine"));
    EXPECT_EQ (controller->lockManager()->getCurrentPreset(), 9);

    const auto presets = presetElements();
    ASSERT_EQ (presets.size(), 2u);
    EXPECT_EQ (presets[0].getStringAttribute ("_Name_"), "Theirs");
    EXPECT_EQ (presets[0].getStringAttribute ("_No_"), "1000");
    EXPECT_EQ (presets[1].getStringAttribute ("_Name_"), "Mine");
    EXPECT_EQ (presets[1].getStringAttribute ("_No_"), "1001");
}

TEST_F (UserPresetTest, InstancesSavingAtTheSameTimeEachGetTheirOwnSlots)
{
    auto other = makeController();
    std::vector<int> mine, theirs;

    // Each save looks for a free slot on its own; -1 stands for a failed save.
    auto saveTen = [] (ParamController& c, const juce::String& prefix, std::vector<int>& slots)
    {
        for (int n = 0; n < 10; ++n)
            slots.push_back (c.saveAsNewUserPreset (prefix + juce::String (n)).getSlot().value_or (-1));
    };

    // The two controllers save at the same time into the same file.
    std::thread a ([&] { saveTen (*controller, "A", mine); });
    std::thread b ([&] { saveTen (*other, "B", theirs); });
    a.join();
    b.join();

    // 20 distinct slots and no failures: no slot was handed to both controllers, and 20 fit within
    // the 30 user slots.
    std::set<int> all (mine.begin(), mine.end());
    all.insert (theirs.begin(), theirs.end());
    EXPECT_EQ (all.size(), 20u);
    EXPECT_EQ (all.count (-1), 0u);

    // The file holds 20 elements with 20 distinct program numbers, so no save overwrote another.
    std::set<juce::String> numbers;
    for (const auto& element : presetElements())
        numbers.insert (element.getStringAttribute ("_No_"));
    EXPECT_EQ (numbers.size(), 20u);
    EXPECT_EQ (presetElements().size(), 20u);
}

TEST_F (UserPresetTest, StoredElementsFillOnlyTheDefaultAndUserSlots)
{
    juce::XmlElement root ("SableMoorLabs");
    auto* presets = root.createNewChildElement ("presets");

    auto* ghost = presets->createNewChildElement ("preset"); // no "_No_": no slot
    ghost->setAttribute ("_Name_", "Ghost");
    ghost->setAttribute ("mix", "5.0");

    auto* factory = presets->createNewChildElement ("preset"); // factory slot 3: not from the file
    factory->setAttribute ("_No_", 4);
    factory->setAttribute ("_Name_", "Impostor");

    auto* user = presets->createNewChildElement ("preset");
    // 1003 maps to slot 11 (8 + 3); its mix text is not a number, so the logical 42 applies.
    user->setAttribute ("_No_", 1003);
    user->setAttribute ("_Name_", "Logical");
    user->setAttribute ("mix", "not a number");
    user->createNewChildElement ("logical")->setAttribute ("mix", 42.0);

    ASSERT_TRUE (DataFolder::ensureExists());
    ASSERT_TRUE (root.writeTo (configFile()));

    auto reader = makeController();
    EXPECT_EQ (reader->getPresetName (0), "Default");
    // The Default keeps its factory 100; the file's mix of 5 belonged to the ghost element.
    EXPECT_DOUBLE_EQ (reader->getParameters()[mix].getValue(), 100.0);
    EXPECT_EQ (reader->getPresetName (3), "Snobbish Mono Bass");
    // The ghost element has no slot, so its name is unknown to the controller.
    EXPECT_FALSE (reader->presetNameExists ("Ghost"));

    EXPECT_TRUE (reader->lockManager()->isSlotUsed (11));
    reader->setCurrentPreset (11);
    EXPECT_EQ (reader->getCurrentPresetName(), "Logical");
    EXPECT_DOUBLE_EQ (reader->getParameters()[mix].getValue(), 42.0);
    EXPECT_FALSE (reader->isPresetModified());
}

TEST_F (UserPresetTest, RestoringTheHostStateKeepsTheSessionsUserPresets)
{
    // mix 62.5 is saved in slot 8, then preset 3 is renamed and both change flags are drained.
    setValue (mix, 62.5);
    ASSERT_EQ (controller->saveAsNewUserPreset ("Keep").getSlot(), 8);
    controller->setCurrentPreset (3);
    EXPECT_TRUE (controller->renameCurrentPreset ("Renamed factory"));
    controller->lockManager()->takePresetListChanged();
    controller->lockManager()->takePresetSelectionChanged();

    // resetToDefaults returns to the Default, undoes the factory rename and keeps user preset 8,
    // raising both flags.
    controller->resetToDefaults();

    EXPECT_EQ (controller->lockManager()->getCurrentPreset(), 0);
    EXPECT_DOUBLE_EQ (plain (mix), 100.0);
    EXPECT_TRUE (controller->lockManager()->isSlotUsed (8));
    EXPECT_EQ (controller->getPresetName (8), "Keep");
    EXPECT_EQ (controller->getPresetName (3), "Snobbish Mono Bass");
    EXPECT_TRUE (controller->lockManager()->takePresetListChanged());
    EXPECT_TRUE (controller->lockManager()->takePresetSelectionChanged());
    EXPECT_FALSE (controller->isPresetModified());
    EXPECT_TRUE (controller->isABInSync());

    // The kept preset still carries its stored mix.
    controller->selectPresetIfAvailable (8);
    EXPECT_EQ (controller->lockManager()->getCurrentPreset(), 8);
    EXPECT_DOUBLE_EQ (plain (mix), 62.5);
}

TEST_F (UserPresetTest, RestoringTheHostStateTakesInWhatOtherInstancesStored)
{
    // other saves after controller was built, so controller does not see slot 8 until it restores
    // state.
    auto other = makeController();
    ASSERT_EQ (other->saveAsNewUserPreset ("Theirs").getSlot(), 8);
    EXPECT_FALSE (controller->lockManager()->isSlotUsed (8));

    controller->resetToDefaults();
    EXPECT_TRUE (controller->lockManager()->isSlotUsed (8));
    EXPECT_EQ (controller->getPresetName (8), "Theirs");

    // other's current preset is the one it just saved, so deleting it frees 1000 in the file, and
    // the next restore drops it here too.
    ASSERT_TRUE (other->deleteCurrentUserPreset());
    controller->resetToDefaults();
    EXPECT_FALSE (controller->lockManager()->isSlotUsed (8));
    EXPECT_EQ (controller->getPresetName (8), "USER001");
}

TEST_F (UserPresetTest, SettingsWrittenAfterAPresetKeepThePreset)
{
    ASSERT_EQ (controller->saveAsNewUserPreset ("Survivor").getSlot(), 8);
    // A setting written after a preset must leave the presets element intact in the same file; the
    // reverse is checked below.
    EXPECT_TRUE (controller->setSetting ("ui_scale", "scale", "1.25"));

    auto root = readConfig();
    ASSERT_NE (root, nullptr);
    EXPECT_NE (root->getChildByName ("ui_scale"), nullptr);
    ASSERT_EQ (presetElements().size(), 1u);
    EXPECT_EQ (presetElements()[0].getStringAttribute ("_Name_"), "Survivor");

    // And a preset saved after a setting keeps the setting.
    ASSERT_EQ (controller->saveAsNewUserPreset ("Second").getSlot(), 9);
    juce::String scale;
    // A fresh controller reads the setting back from that same file.
    auto fresh = makeController();
    ASSERT_TRUE (fresh->getSetting ("ui_scale", "scale", scale));
    EXPECT_EQ (scale, "1.25");
    EXPECT_EQ (presetElements().size(), 2u);
}

TEST_F (UserPresetTest, PresetsFromTheFileCarryTheirOwnValuesAsDefaults)
{
    // The parameter defaults a double-click and the default marker go to.
    const auto defaultOf = [] (ParamController& c, int index) { return c.getParameters()[index].getDefaultValue(); };

    setValue (mix, 50.0);
    setValue (freq, 80.0);
    const auto saved = controller->saveAsNewUserPreset ("Mine");
    ASSERT_TRUE (saved);
    EXPECT_EQ (saved.getSlot(), 8);
    // Saving a new preset makes its values the defaults at once.
    EXPECT_DOUBLE_EQ (defaultOf (*controller, mix), 50.0);
    // freq's default matches the live value exactly but matches 80 only to within 1e-4, after the
    // round trip through the normalised range.
    EXPECT_DOUBLE_EQ (defaultOf (*controller, freq), plain (freq));
    EXPECT_NEAR (defaultOf (*controller, freq), 80.0, 1e-4);

    controller->setCurrentPreset (0);
    // Back on the Default, mix's default is the factory 100 again.
    EXPECT_DOUBLE_EQ (defaultOf (*controller, mix), 100.0);
    setValue (mix, 37.5);
    ASSERT_TRUE (controller->saveAsDefaultPreset());
    EXPECT_DOUBLE_EQ (defaultOf (*controller, mix), 37.5);

    // A later session: the stored Default and the user preset give their own
    // values as defaults, whether selected, started on or read back.
    auto later = makeController();
    EXPECT_DOUBLE_EQ (defaultOf (*later, mix), 37.5);
    later->setCurrentPreset (8);
    EXPECT_DOUBLE_EQ (defaultOf (*later, mix), 50.0);
    EXPECT_DOUBLE_EQ (defaultOf (*later, freq), later->getParameters()[freq].getValue());
    EXPECT_NEAR (defaultOf (*later, freq), 80.0, 1e-4);
    // Leaving the preset and coming back, then editing and reverting, still leaves the stored 50
    // as mix's default.
    later->setCurrentPreset (3);
    later->setCurrentPreset (8);
    later->setParameterWithUndo (mix, 0.9f);
    later->revertCurrentPreset();
    EXPECT_DOUBLE_EQ (defaultOf (*later, mix), 50.0);

    // Overwriting the preset moves its defaults to the new values at once.
    later->setParameterWithUndo (mix, later->getParameters()[mix].normalise (25.0));
    ASSERT_TRUE (later->saveCurrentPreset());
    EXPECT_DOUBLE_EQ (defaultOf (*later, mix), 25.0);
    later->setCurrentPreset (0);
    later->setCurrentPreset (8);
    EXPECT_DOUBLE_EQ (defaultOf (*later, mix), 25.0);
    // A new session starts on the stored Default, whose mix is 37.5.
    EXPECT_DOUBLE_EQ (defaultOf (*makeController(), mix), 37.5);
}

TEST_F (UserPresetTest, SavingAsANewPresetLeavesTheActiveStateHoldingIt)
{
    struct Case
    {
        const char* what;
        bool separateStates; // A copied to B and B made active before the edit
        // The mix expected in the state that is not active after the save.
        double inactiveMix;
        bool inSync;
    };

    const Case cases[] = {
        { "A and B linked", false, 50.0, true },
        { "B active, A separate", true, 100.0, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Calling SetUp again gives each case a fresh folder and controller.
        SetUp();

        if (c.separateStates)
        {
            controller->copyAToB();
            controller->switchToB();
        }

        setValue (mix, 50.0);
        // The active state holds the saved 50; only with A and B linked does the other state hold
        // 50 as well.
        ASSERT_EQ (controller->saveAsNewUserPreset ("Saved").getSlot(), 8);

        const auto lockedManager = controller->lockManager();
        const auto& manager = *lockedManager;
        const auto& active = manager.isStateBActive() ? manager.getStateB() : manager.getStateA();
        const auto& inactive = manager.isStateBActive() ? manager.getStateA() : manager.getStateB();
        EXPECT_DOUBLE_EQ (active.getValue (mix), 50.0);
        // With separate states, A keeps the Default's 100, so A and B are no longer in sync.
        EXPECT_DOUBLE_EQ (inactive.getValue (mix), c.inactiveMix);
        EXPECT_EQ (controller->isABInSync(), c.inSync);
        EXPECT_FALSE (controller->isPresetModified());
    }
}

TEST_F (UserPresetTest, ANewPresetNameMeetsTheNameDialogsRules)
{
    // A saved preset named Mine gives the taken cases something to clash with.
    ASSERT_TRUE (controller->saveAsUserPreset (controller->findFreeUserSlot(), "Mine"));
    using P = PresetName::Problem;

    // 32 characters pass and 33 are too long. Surrounding blanks are trimmed, and blank-only names
    // count as empty. Underscores, line breaks and the UTF-8 case are bad characters. Names clash
    // ignoring case and surrounding blanks, which includes the factory Default.
    const std::pair<juce::String, std::optional<P>> cases[] = {
        { "Deep Sub", std::nullopt },
        { "  Deep Sub  ", std::nullopt }, // stored trimmed
        { "(Low-End) +3, 40", std::nullopt },
        { juce::String::repeatedString ("x", 32), std::nullopt },
        { juce::String::repeatedString ("x", 33), P::tooLong },
        { "", P::empty },
        { " \t ", P::empty },
        { "Under_score", P::badCharacter },
        { "Line\nbreak", P::badCharacter },
        { juce::String::fromUTF8 ("Gr\xc3\xbcn"), P::badCharacter },
        { "mine", P::taken },
        { " MINE ", P::taken },
        { "default", P::taken },
    };

    for (const auto& [name, expected] : cases)
        EXPECT_EQ (controller->checkNewPresetName (name), expected) << name;
}
