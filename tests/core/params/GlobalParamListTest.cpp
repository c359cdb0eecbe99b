#include <gtest/gtest.h>

#include <juce_core/juce_core.h>

#include "core/settings/DataFolder.h"
#include "core/params/GlobalParamList.h"
#include "core/settings/GlobalSettings.h"
#include "core/settings/SettingsAccess.h"
#include "tests/common/FreshSettingsTest.h"

namespace
{
class GlobalSettingsFile : public FreshSettingsTest
{
protected:
    static juce::File globalFile() { return DataFolder::getFile ("global.conf"); }

    static void writeGlobalFile (const juce::String& text)
    {
        ASSERT_TRUE (DataFolder::ensureExists());
        ASSERT_TRUE (globalFile().replaceWithText (text, false, false, "\r\n"));
    }

    static juce::String childText (const char* id)
    {
        auto root = juce::parseXML (globalFile());
        if (root == nullptr || root->getChildByName (id) == nullptr)
            return "<missing>";
        return root->getChildByName (id)->getAllSubText();
    }
};
} // namespace

TEST_F (GlobalSettingsFile, FreshFolderGetsTheSevenDefaultsInOrder)
{
    SettingsAccess settings;
    settings.getSettingOrStoreDefault ("rendering", "always_highest_quality", "no");

    GlobalParamList list;
    list.setFile();

    const auto id = list.getParameter (GlobalParamList::id)->getText();
    EXPECT_GE (id.getIntValue(), 0);
    EXPECT_LT (id.getIntValue(), 100000000);

    EXPECT_EQ (globalFile().loadFileAsString(),
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n"
               "<SableMoorLabs>\r\n"
               "  <sliderMode>velocity</sliderMode>\r\n"
               "  <mouseSensitivity>100</mouseSensitivity>\r\n"
               "  <useOpenGL>no</useOpenGL>\r\n"
               "  <checkForUpdate>no</checkForUpdate>\r\n"
               "  <showUpdateNotifications>no</showUpdateNotifications>\r\n"
               "  <cacheAnalyzedAudioFiles>no</cacheAnalyzedAudioFiles>\r\n"
               "  <id>" + id + "</id>\r\n"
               "</SableMoorLabs>\r\n");

    EXPECT_EQ (list.getFilePath(), globalFile().getFullPathName());
    EXPECT_EQ (list.getLastModified(), DataFolder::getFileTime (globalFile()));

    // The id stays with the data folder: a second instance takes the stored one
    // (read through the single-precision position, so within 4 of it).
    GlobalParamList second;
    second.setFile();
    EXPECT_NEAR (second.getParameter (GlobalParamList::id)->getValue(), id.getDoubleValue(), 4.0);
}

TEST_F (GlobalSettingsFile, ReadsTextsKeepsForeignContentAndRewritesOnlyTheText)
{
    writeGlobalFile ("<SableMoorLabs version=\"7\">"
                     "<sliderMode>linear</sliderMode>"
                     "<useOpenGL>1</useOpenGL>"                         // a number is accepted for a label
                     "<mouseSensitivity><unit/>150</mouseSensitivity>"
                     "<checkForUpdate>maybe</checkForUpdate>"           // does not parse: value stays
                     "<id>98765432</id><id>5</id>"                      // the first of duplicates counts
                     "<somethingElse>kept</somethingElse>"
                     "</SableMoorLabs>");

    GlobalParamList list;
    list.setFile();

    EXPECT_EQ (list.getIntValue (GlobalParamList::sliderMode), 1);
    EXPECT_EQ (list.getIntValue (GlobalParamList::useOpenGL), 1);
    EXPECT_EQ (list.getIntValue (GlobalParamList::checkForUpdate), 0);
    EXPECT_EQ (list.getParameter (GlobalParamList::mouseSensitivity)->getText(), "150");
    // The value travels through the single-precision position.
    EXPECT_NEAR (list.getParameter (GlobalParamList::id)->getValue(), 98765432.83, 0.01);

    list.getParameter (GlobalParamList::mouseSensitivity)->setValue (120.0, false);
    ASSERT_TRUE (list.save());

    auto root = juce::parseXML (globalFile());
    ASSERT_NE (root, nullptr);
    EXPECT_EQ (root->getStringAttribute ("version"), "7");
    EXPECT_EQ (root->getChildByName ("somethingElse")->getAllSubText(), "kept");
    EXPECT_EQ (root->getChildByName ("useOpenGL")->getAllSubText(), "yes");
    EXPECT_EQ (root->getChildByName ("checkForUpdate")->getAllSubText(), "no");
    EXPECT_EQ (root->getChildByName ("id")->getAllSubText(), "98765433");
    EXPECT_EQ (root->getChildElement (5)->getAllSubText(), "5");

    const auto* sensitivity = root->getChildByName ("mouseSensitivity");
    ASSERT_NE (sensitivity->getChildByName ("unit"), nullptr);
    EXPECT_EQ (sensitivity->getAllSubText(), "120");
}

TEST_F (GlobalSettingsFile, UnparsableFileIsIgnoredAtLoadAndReplacedAtSave)
{
    const juce::String broken ("<SableMoorLabs><sliderMode>linear</sliderMode><mouse");
    writeGlobalFile (broken);
    GlobalParamList list;
    list.setFile();
    EXPECT_EQ (list.getIntValue (GlobalParamList::sliderMode), 0);
    EXPECT_EQ (globalFile().loadFileAsString(), broken);

    EXPECT_TRUE (list.save());
    EXPECT_EQ (childText ("sliderMode"), "velocity");
}

TEST_F (GlobalSettingsFile, ASettingChangedByAnotherInstanceIsNotReverted)
{
    GlobalParamList first, second;
    first.setFile();
    second.setFile();

    first.getParameter (GlobalParamList::sliderMode)->setValueFromText ("linear");
    ASSERT_TRUE (first.save());

    // The second instance has not looked at the file again yet.
    second.getParameter (GlobalParamList::mouseSensitivity)->setValueFromText ("150");
    ASSERT_TRUE (second.save());

    EXPECT_EQ (childText ("sliderMode"), "linear");
    EXPECT_EQ (childText ("mouseSensitivity"), "150");
    EXPECT_EQ (second.getIntValue (GlobalParamList::sliderMode), 1);

    // And the first one's next save keeps the second one's change.
    first.getParameter (GlobalParamList::checkForUpdate)->setValueFromText ("yes");
    ASSERT_TRUE (first.save());
    EXPECT_EQ (childText ("mouseSensitivity"), "150");
    EXPECT_EQ (childText ("checkForUpdate"), "yes");
}

TEST_F (GlobalSettingsFile, ReloadLooksAtTheFileAtMostOncePerSecond)
{
    GlobalParamList writer, reader;
    writer.setFile();
    reader.setFile();

    juce::int64 now = 1000000;
    reader.setClock ([&now] { return now; });
    EXPECT_FALSE (reader.reloadIfChanged()); // first look: file unchanged

    juce::Thread::sleep (5);
    writer.getParameter (GlobalParamList::sliderMode)->setValueFromText ("linear");
    ASSERT_TRUE (writer.save());

    now += 999;
    EXPECT_FALSE (reader.reloadIfChanged());
    EXPECT_EQ (reader.getIntValue (GlobalParamList::sliderMode), 0);

    now += 1;
    EXPECT_TRUE (reader.reloadIfChanged());
    EXPECT_EQ (reader.getIntValue (GlobalParamList::sliderMode), 1);

    // An own save is not taken for a foreign change.
    now += 1000;
    reader.getParameter (GlobalParamList::useOpenGL)->setValueFromText ("yes");
    ASSERT_TRUE (reader.save());
    now += 1000;
    EXPECT_FALSE (reader.reloadIfChanged());
}

TEST_F (GlobalSettingsFile, FailedSaveReportsFalseAndKeepsTheChange)
{
    GlobalParamList list;
    list.setFile();
    const auto seen = list.getLastModified();

    // A folder in the file's place makes every write fail.
    ASSERT_TRUE (globalFile().deleteFile());
    ASSERT_TRUE (globalFile().getChildFile ("occupied").create());

    list.getParameter (GlobalParamList::sliderMode)->setValueFromText ("linear");
    EXPECT_FALSE (list.save());
    EXPECT_EQ (list.getLastModified(), seen);
    EXPECT_TRUE (list.hasUnsavedChange (GlobalParamList::sliderMode));

    ASSERT_TRUE (globalFile().deleteRecursively());
    ASSERT_TRUE (list.save());
    EXPECT_EQ (childText ("sliderMode"), "linear");
    EXPECT_FALSE (list.hasUnsavedChange (GlobalParamList::sliderMode));
}

TEST (ParamList, BadIndexesReachOnlyAPlaceholderThatIgnoresWrites)
{
    GlobalParamList list;
    auto& placeholder = getInvalidParameter();

    for (int bad : { -1, (int) GlobalParamList::numSettings, 1000 })
    {
        auto* p = list.getParameter (bad);
        ASSERT_EQ (p, &placeholder);
        EXPECT_EQ (p->getId(), "invalid");
        EXPECT_EQ (p->getName(), "invalid");

        p->setValueNormalised (1.0f, true, 0xffff);
        p->setValue (0.75, true);
        p->setDefaultValue (0.5);
        p->addChangeFlags (0xffff);
        EXPECT_FALSE (p->setValueFromText ("1"));
        EXPECT_FALSE (list.testAndClearChangeFlags (bad, 0xffff));
        list.set (bad, std::make_unique<Parameter> ("x", "", "", 0.0, 1.0, 1.0, 0));

        EXPECT_EQ (list.getIntValue (bad), 0);
        EXPECT_EQ (p->getValue(), 0.0);
        EXPECT_EQ (p->getValueNormalised(), 0.0f);
        EXPECT_EQ (p->getDefaultValue(), 0.0);
        EXPECT_EQ (p->getChangeFlags(), 0u);
    }

    EXPECT_EQ (list.getParameter (GlobalParamList::id)->getId(), "id");
}

TEST (ParamList, InitSnapValuesStopsAtTheFirstEmptySlot)
{
    ParamList list (3);
    list.set (0, std::make_unique<Parameter> ("a", "", "", 0.0, 100.0, 0.0, 0));
    list.set (2, std::make_unique<Parameter> ("c", "", "", 0.0, 100.0, 0.0, 0));
    list.initSnapValues();

    EXPECT_FALSE (list.getParameter (0)->getSnapValues().isEmpty());
    EXPECT_EQ (list.getParameter (1), &getInvalidParameter());
    EXPECT_TRUE (list.getParameter (2)->getSnapValues().isEmpty());
}
