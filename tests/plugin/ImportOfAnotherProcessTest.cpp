// Another process imports into the data folder, held still (stopped) while
// it unpacks and while it swaps: an instance of this process, made before,
// finds everything refused at once with the import's words (a setting, a
// preset, an export, a deletion, another import), never waits for it, and
// an export never says there is no local data; once the import has ended,
// the instance writes again into the package's data.

#include "plugin/KvlHalyardAudioProcessor.h"

#include "core/settings/DataFolder.h"
#include "core/settings/GlobalSettings.h"
#include "core/settings/ImportJournal.h"
#include "core/settings/PathBytes.h"
#include "core/settings/UserNotices.h"
#include "services/localdata/LocalDataImport.h"
#include "services/localdata/LocalDataManager.h"
#include "tests/common/FreshSettingsTest.h"
#include "tests/common/HostilePackages.h"
#include "tests/common/ImportInChild.h"
#include "tests/common/SpecialFiles.h"

#include <gtest/gtest.h>

#include <csignal>
#include <map>

namespace
{
using Product = KvlHalyardAudioProcessor;
using Files = std::map<juce::String, juce::MemoryBlock>;

// Fixture on a fresh settings folder whose tear-down also ends the import machinery of this
// process.
class ImportOfAnotherProcess : public FreshSettingsTest
{
protected:
    void TearDown() override
    {
        // Runs before the base TearDown, while the fixture's settings are still in place.
        LocalDataImport::finish();
        FreshSettingsTest::TearDown();
    }
};
} // namespace

TEST_F (ImportOfAnotherProcess, EverythingHereIsRefusedAtOnceWithItsWordsUntilItEnds)
{
    ImportInChild::runIfChild();

    struct Moment
    {
        const char* what;
        // Index of the write or rename at which the child is held; -1 leaves that kind of step
        // unheld. So the first moment stops after 60 of the 120 package files, the second after 50
        // of the 103 old entries were moved out.
        int stopAtWrite, stopAtRename;
        // Whether the import journal must be on disk at the stop: only while the old entries are
        // being swapped out.
        bool swapping;
    };

    // The package's 120 files are written one by one; the old entries are 3 + 100.
    const Moment moments[] = {
        { "while it unpacks", 60, -1, false },
        { "while it swaps, the old entries half out", -1, 50, true },
    };

    for (const auto& moment : moments)
    {
        SCOPED_TRACE (moment.what);
        // Each moment starts from new settings and no pending notices, so nothing carries over
        // from the previous moment.
        freshSettings();
        UserNotices::discardAll();
        const auto home = juce::File (TestDataFolder::current());
        const auto data = DataFolder::getFolder();
        ASSERT_TRUE (data.getChildFile ("global.conf").create());
        ASSERT_TRUE (data.getChildFile ("global.conf").replaceWithText ("<SableMoorLabs/>"));

        for (int i = 0; i < 100; ++i)
            ASSERT_TRUE (data.getChildFile ("user " + juce::String (i) + ".txt").replaceWithText ("the user's"));

        // Replaces global.conf and brings the product's own config file, whose ui_scale of 1.5 is
        // overwritten once the import has ended.
        Files package { { "global.conf", HostilePackages::bytesOf ("<SableMoorLabs><global sliderMode=\"2\"/></SableMoorLabs>") },
                        { "KVL Brackwater.conf", HostilePackages::bytesOf ("<SableMoorLabs><ui_scale scale=\"1.5\"/></SableMoorLabs>") } };

        for (int i = 0; i < 120; ++i)
            package["items/item " + juce::String (i) + ".dat"] = HostilePackages::bytesOf ("item " + juce::String (i));

        const auto packageFile = home.getChildFile ("package.zip");
        ASSERT_TRUE (HostilePackages::writePackage (packageFile, HostilePackages::zipOf ({ package.begin(), package.end() })));

        // Made before the child starts, so this instance already exists when the other process
        // begins its import.
        auto product = std::make_unique<Product>();
        auto& controller = product->getParamController();

        auto request = ImportInChild::requestOfThisTest (home, packageFile, home.getChildFile ("outcome.txt"));
        request.stopAtWrite = moment.stopAtWrite;
        request.stopAtRename = moment.stopAtRename;
        auto child = ImportInChild::start (request);
        ASSERT_TRUE (child.has_value());
        // Everything up to SIGCONT runs while the child is held at its chosen write or rename.
        ASSERT_TRUE (child->waitUntilStopped());
        EXPECT_EQ (ImportJournal::exists (PathBytes::of (data)), moment.swapping);
        // Taken now so that the refused calls below can be shown to leave every file as it was.
        const auto before = HostilePackages::snapshot (data);

        {
            // Nothing here waits for the import: a hang is a failure.
            const SpecialFiles::HangWatch watch ("Working beside another process's import");
            const LocalDataManager manager;
            // Every refusal below must carry exactly this text, whether as a notice, a preset
            // detail or a reason.
            const juce::String words (LocalDataManager::importUnderWay);

            // Cleared again so that the front notice can only come from the refused setSetting.
            UserNotices::discardAll();
            EXPECT_FALSE (controller.setSetting ("ui_scale", "scale", "1.75"));
            const auto notices = UserNotices::takeAll();
            ASSERT_FALSE (notices.empty());
            EXPECT_TRUE (notices.front().text.contains (words)) << notices.front().text;

            const auto preset = controller.saveAsNewUserPreset ("Saved during the import");
            EXPECT_FALSE (static_cast<bool> (preset));
            EXPECT_TRUE (preset.getDetail().contains (words)) << preset.getDetail();

            EXPECT_EQ (manager.whyUnavailable(), words);
            const auto exported = manager.exportTo (home.getChildFile ("during.zip"));
            EXPECT_EQ (exported.result, LocalDataManager::ExportResult::unavailable) << "never \"no local data\"";
            EXPECT_EQ (exported.reason, words);
            // A refused export must not leave even a partial archive behind.
            EXPECT_FALSE (home.getChildFile ("during.zip").exists());

            const auto deleted = manager.deleteAll();
            EXPECT_EQ (deleted.result, LocalDataManager::DeleteResult::unavailable);
            EXPECT_EQ (deleted.reason, words);

            const auto imported = manager.importFrom (packageFile);
            EXPECT_EQ (imported.result, LocalDataManager::ImportResult::unavailable);
            EXPECT_EQ (imported.reason, words);

            // A string alternative is the refusal reason; any other alternative would mean a
            // second import had started.
            const auto started = LocalDataImport::start (manager, packageFile, nullptr);
            ASSERT_TRUE (std::holds_alternative<juce::String> (started));
            EXPECT_EQ (std::get<juce::String> (started), words);
        }

        EXPECT_EQ (HostilePackages::snapshot (data), before) << "nothing here touched the folder";

        // Let go, the import ends with the package's data, and the instance writes again.
        ASSERT_EQ (::kill (child->id(), SIGCONT), 0);
        // Exit status 0 is required before the outcome file written by the child is read.
        ASSERT_EQ (ImportInChild::waitFor (*child), 0);
        const auto outcome = ImportInChild::outcomeOf (request);
        ASSERT_TRUE (outcome.has_value());
        // On failure, the child's reason is printed beside the result.
        EXPECT_EQ (outcome->result, (int) LocalDataManager::ImportResult::done) << outcome->reason;
        // The folder now holds exactly the package: the 100 user files and the old global.conf are
        // gone.
        EXPECT_EQ (HostilePackages::snapshot (data), package);

        // Accepted again, and written into the config file that came from the package, so its
        // scale goes from 1.5 to 1.75.
        EXPECT_TRUE (controller.setSetting ("ui_scale", "scale", "1.75"));
        const auto saved = juce::parseXML (data.getChildFile ("KVL Brackwater.conf"));
        ASSERT_NE (saved, nullptr);
        EXPECT_EQ (saved->getChildByName ("ui_scale")->getStringAttribute ("scale"), "1.75");
        // Destroyed inside the loop so that the next moment's fresh settings are not shared with
        // this instance.
        product.reset();
    }
}
