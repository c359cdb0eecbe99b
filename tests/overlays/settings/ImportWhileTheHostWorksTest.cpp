// A local data import started from the settings page, into each kind of data
// folder, held at its first step that changes the data folder: meanwhile the
// host's message thread goes on (timers fire, the page shows progress), and
// nothing else touches the folder: another instance's save is refused and
// the user told why, another process finds the settings locks held, export
// refuses. Let go, the import ends with the package's data, byte for byte,
// whether the page is still open or was closed mid-import.

#include "core/processor/LastInstanceRelease.h"
#include "core/settings/DataFolder.h"
#include "core/settings/GlobalSettings.h"
#include "core/settings/SharedFileLock.h"
#include "core/settings/UserNotices.h"
#include "overlays/settings/SettingsOverlay.h"
#include "plugin/KvlHalyardAudioProcessor.h"
#include "services/localdata/FolderRemoval.h"
#include "services/localdata/LocalDataImport.h"
#include "tests/common/HeldAtFirstRename.h"
#include "tests/common/HostilePackages.h"
#include "tests/common/MessagePump.h"
#include "tests/common/MountedFolder.h"
#include "tests/common/RecordingServices.h"
#include "tests/common/TestDataFolder.h"
#include "tests/common/WaitLimits.h"

#include <gtest/gtest.h>

#include <optional>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace
{
// Counts the timer callbacks the message loop delivers.
struct TickCounter final : juce::Timer
{
    void timerCallback() override { ++ticks; }
    int ticks = 0;
};

// Whether another process could take the lock of file now: an flock belongs
// to the open file, so a lock file opened anew here is as another process's.
bool anotherProcessCouldLock (const juce::File& file)
{
    const auto path = SharedFileLock::lockFileFor (file);
    const int fd = ::open (path.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);

    if (fd < 0)
        return true; // no lock file: nothing holds it

    const bool locked = ::flock (fd, LOCK_EX | LOCK_NB) == 0;
    ::close (fd);
    return locked;
}

struct DataFolderKind
{
    const char* what;
    bool linked;
    bool mounted; // the folder the data lives in is a mount point (the backup is copied)
};

const DataFolderKind dataFolderKinds[] = {
    { "a plain folder", false, false },
    { "a link to a folder on the same disk", true, false },
    { "a link to a mount point", true, true },
};

HostilePackages::Entries packageEntries()
{
    HostilePackages::Entries entries {
        { "global.conf", HostilePackages::bytesOf ("<SableMoorLabs><sliderMode>linear</sliderMode></SableMoorLabs>") },
        { "KVL Brackwater.conf", HostilePackages::bytesOf ("<SableMoorLabs><ui_scale scale=\"1.5\"/></SableMoorLabs>") },
    };

    // Enough files for the import to take a while on a slow disk.
    for (int i = 0; i < 300; ++i)
        entries.push_back ({ "items/" + juce::String (i % 10) + "/item" + juce::String (i) + ".dat",
                             HostilePackages::bytesOf ("entry " + juce::String (i)) });

    return entries;
}

class ImportWhileTheHostWorksTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        root = juce::File (TestDataFolder::makeFresh());
        UserNotices::discardAll();
        prompts.prompts.clear();
        SettingsOverlay::setLastSettingsTab (0);
    }

    void TearDown() override
    {
        page.reset();
        other.reset();
        processor.reset();
        LocalDataImport::finish();
        GlobalSettings::release();
        MessagePump::run (10);
    }

    // The data folder made the kind the case names, holding what a first
    // session leaves; then the instances start. The folder the data is in.
    juce::File arrange (const DataFolderKind& kind)
    {
        const auto data = root.getChildFile ("Sable Moor Labs");
        auto content = data;

        if (kind.linked)
        {
            content = root.getChildFile ("Synced/Sable Moor Labs");
            EXPECT_TRUE (content.createDirectory());
            EXPECT_EQ (::symlink ("Synced/Sable Moor Labs", data.getFullPathName().toRawUTF8()), 0);
        }

        EXPECT_TRUE (content.createDirectory());
        EXPECT_TRUE (content.getChildFile ("global.conf").replaceWithText ("<SableMoorLabs/>"));
        EXPECT_TRUE (content.getChildFile ("KVL Brackwater.conf")
                         .replaceWithText ("<SableMoorLabs><ui_scale scale=\"1.25\"/></SableMoorLabs>"));

        GlobalSettings::release();
        processor = std::make_unique<KvlHalyardAudioProcessor>();
        other = std::make_unique<KvlHalyardAudioProcessor>();
        return content;
    }

    SettingsOverlay& open()
    {
        page = std::make_unique<SettingsOverlay> ("SETTINGS", juce::AudioProcessor::wrapperType_VST3,
                                                  processor->getParamController(), nullptr, processor->getIdentity());
        page->setScale (1.0f);
        page->addToDesktop (0);
        page->setVisible (true);
        page->refreshFromSettings (0, 100, 0, true, true, 1.0f, 512, 48000.0, false);
        page->showTab (SettingsOverlay::localData);
        return *page;
    }

    // The package written, the chooser set to answer with it.
    std::map<juce::String, juce::MemoryBlock> preparePackage()
    {
        const auto entries = packageEntries();
        const auto package = root.getChildFile ("other.zip");
        EXPECT_TRUE (HostilePackages::writePackage (package, HostilePackages::zipOf (entries)));
        prompts.fileAnswer = package;

        std::map<juce::String, juce::MemoryBlock> files;

        for (const auto& entry : entries)
            files[entry.first] = entry.second;

        return files;
    }

    juce::File root;
    RecordingPrompts prompts;
    std::unique_ptr<KvlHalyardAudioProcessor> processor, other;
    std::unique_ptr<SettingsOverlay> page;
};
} // namespace

TEST_F (ImportWhileTheHostWorksTest, TheMessageThreadGoesOnAndNothingElseTouchesTheFolderUntilTheImportEnds)
{
    for (const auto& kind : dataFolderKinds)
    {
        SCOPED_TRACE (kind.what);
        SetUp();
        const auto content = arrange (kind);
        std::optional<MountedFolder> mount;

        if (kind.mounted)
            mount.emplace (std::vector<juce::File> { content });

        const auto imported = preparePackage();
        const auto settingsBefore = content.getChildFile ("KVL Brackwater.conf").loadFileAsString();
        auto& p = open();
        HeldAtFirstRename held;

        p.getControls().importZip.triggerClick();
        ASSERT_TRUE (MessagePump::runUntil ([&] { return held.isHeld() || held.renamesOnMessageThread > 0; }));
        ASSERT_EQ (held.renamesOnMessageThread, 0) << "the import ran on the message thread";

        // The host's message thread goes on: timers fire, and the page shows how far the import is.
        TickCounter ticks;
        ticks.startTimer (10);
        EXPECT_TRUE (MessagePump::runUntil ([&] { return ticks.ticks >= 3; }));
        ticks.stopTimer();
        EXPECT_TRUE (p.isImportUnderWay());
        EXPECT_TRUE (p.getControls().importProgress.isVisible());
        EXPECT_FALSE (p.getControls().importZip.isVisible());
        EXPECT_FALSE (p.getControls().exportZip.isEnabled());
        EXPECT_FALSE (p.getControls().deleteData.isEnabled());
        EXPECT_TRUE (MessagePump::runUntil ([&] { return p.getImportProgressText() == "Backing up the local data"; }))
            << p.getImportProgressText();
        EXPECT_TRUE (prompts.prompts.empty());

        // Another instance's saves are refused at once, and the user is told why.
        UserNotices::discardAll();
        EXPECT_FALSE (other->getParamController().setSetting ("ui_scale", "scale", "1.0"));
        const auto preset = other->getParamController().saveAsNewUserPreset ("Saved during the import");
        EXPECT_FALSE (static_cast<bool> (preset));
        EXPECT_TRUE (preset.getDetail().contains (LocalDataManager::importUnderWay)) << preset.getDetail();
        const auto notices = UserNotices::takeAll();
        ASSERT_FALSE (notices.empty());
        EXPECT_EQ (notices.front().title, "Settings not saved");
        EXPECT_TRUE (notices.front().text.contains (LocalDataManager::importUnderWay)) << notices.front().text;
        EXPECT_EQ (content.getChildFile ("KVL Brackwater.conf").loadFileAsString(), settingsBefore);

        // Another process finds the settings locks held; an export or another import is refused.
        EXPECT_FALSE (anotherProcessCouldLock (DataFolder::getFile ("global.conf")));
        EXPECT_FALSE (anotherProcessCouldLock (DataFolder::getFile ("KVL Brackwater.conf")));
        const LocalDataManager elsewhere (DataFolder::getFolder());
        const auto exported = elsewhere.exportTo (root.getChildFile ("during.zip"));
        EXPECT_EQ (exported.result, LocalDataManager::ExportResult::unavailable);
        EXPECT_EQ (exported.reason, LocalDataManager::importUnderWay);
        EXPECT_EQ (elsewhere.importFrom (root.getChildFile ("other.zip")).result,
                   LocalDataManager::ImportResult::unavailable);
        EXPECT_FALSE (root.getChildFile ("during.zip").exists());

        // Let go, it ends with the package's data, and the page says so.
        held.letGo();
        ASSERT_TRUE (MessagePump::runUntil ([&] { return ! p.isImportUnderWay(); }));
        ASSERT_EQ (prompts.prompts.size(), 1u);
        EXPECT_EQ (prompts.prompts[0].title, "Local data import complete") << prompts.prompts[0].text;
        EXPECT_TRUE (p.getControls().importZip.isVisible());
        EXPECT_TRUE (p.getControls().exportZip.isEnabled());
        EXPECT_FALSE (p.getControls().importProgress.isVisible());
        LocalDataImport::finish();
        EXPECT_EQ (HostilePackages::snapshot (content), imported);
        EXPECT_EQ (held.renamesOnMessageThread, 0);

        // Once it has ended, the folder is everyone's again.
        EXPECT_TRUE (anotherProcessCouldLock (DataFolder::getFile ("global.conf")));
        EXPECT_TRUE (other->getParamController().setSetting ("ui_scale", "scale", "1.0"));

        TearDown();
    }
}

TEST_F (ImportWhileTheHostWorksTest, AnEditorClosedMidImportLeavesTheOutcomeToTheNextOne)
{
    for (const auto& kind : dataFolderKinds)
    {
        SCOPED_TRACE (kind.what);
        SetUp();
        const auto content = arrange (kind);
        std::optional<MountedFolder> mount;

        if (kind.mounted)
            mount.emplace (std::vector<juce::File> { content });

        const auto imported = preparePackage();
        open();
        HeldAtFirstRename held;

        page->getControls().importZip.triggerClick();
        ASSERT_TRUE (MessagePump::runUntil ([&] { return held.isHeld() || held.renamesOnMessageThread > 0; }));
        ASSERT_EQ (held.renamesOnMessageThread, 0) << "the import ran on the message thread";

        // The page and both instances go while the import holds the folder;
        // the last instance waits for the import, which is let go meanwhile.
        page.reset();
        other.reset();
        MessagePump::run (10);
        held.letGo();
        processor.reset();

        EXPECT_TRUE (prompts.prompts.empty()) << "no box without a page";
        EXPECT_EQ (HostilePackages::snapshot (content), imported);

        const auto notices = UserNotices::takeAll();
        ASSERT_EQ (notices.size(), 1u);
        EXPECT_EQ (notices[0].title, "Local data import complete");
        EXPECT_TRUE (notices[0].text.contains (root.getChildFile ("Sable Moor Labs.old").getFullPathName()))
            << notices[0].text;
        EXPECT_EQ (held.renamesOnMessageThread, 0);

        TearDown();
    }
}
