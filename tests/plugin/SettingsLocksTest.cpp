// The locks of the shared settings files when someone else has them: another
// process of the user that holds them (a hung instance, another host), a
// stranger's lock in the system's shared temp folder, and lock files that are
// not the user's own. A host constructs the processor on its own thread and
// the editor changes settings on the message thread: neither may wait long,
// nothing may be written without the lock, and the user is told. The time
// the host's thread waited is printed for the record, never asserted; the
// bound of the watch only tells a hang from slow work.

#include "plugin/KvlHalyardAudioProcessor.h"

#include "core/settings/DataFolder.h"
#include "core/settings/GlobalSettings.h"
#include "core/settings/SharedFileLock.h"
#include "core/settings/UserNotices.h"
#include "core/settings/XmlFileFormat.h"
#include "tests/common/FreshSettingsTest.h"
#include "tests/common/HeldLockFiles.h"
#include "tests/common/HostileDocuments.h"
#include "tests/common/LockHoldingInstance.h"
#include "tests/common/OwnerFakingDisk.h"
#include "tests/common/SharedTempLocks.h"
#include "tests/common/SpecialFiles.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>

#include <sys/stat.h>
#include <unistd.h>

namespace
{
using Product = KvlHalyardAudioProcessor;
using Clock = std::chrono::steady_clock;

juce::File productConf()
{
    return DataFolder::getFile (GlobalSettings::productConfigFileName);
}

juce::File globalConf()
{
    return DataFolder::getFile ("global.conf");
}

double millisecondsSince (Clock::time_point start)
{
    return std::chrono::duration<double, std::milli> (Clock::now() - start).count();
}

void reportWait (const std::string& what, double milliseconds)
{
    std::printf ("[ waited   ] %s: %.1f ms\n", what.c_str(), milliseconds);
    std::fflush (stdout);
    ::testing::Test::RecordProperty ("waited_ms", std::to_string (milliseconds));
}

juce::StringArray programNames (Product& product)
{
    juce::StringArray names;

    for (int i = 0; i < product.getNumPrograms(); ++i)
        names.add (product.getProgramName (i));

    return names;
}

juce::String lockNoticeTexts (const std::vector<UserNotices::Notice>& notices)
{
    juce::String all;

    for (const auto& n : notices)
        all << n.title << ": " << n.text << "\n";

    return all;
}

// The "Settings not saved" notice about file, if one is among notices.
const UserNotices::Notice* notSavedNoticeOf (const std::vector<UserNotices::Notice>& notices, const juce::File& file)
{
    for (const auto& n : notices)
        if (n.title == "Settings not saved" && n.text.contains (file.getFullPathName()))
            return &n;

    return nullptr;
}

class SettingsLocks : public FreshSettingsTest
{
protected:
    // A data folder as a user's is after some sessions, but for the settings
    // every start makes sure of (so the next start wants to write them): two
    // user presets and a UI scale in the product's file, no "global.conf".
    static void makeUsersData()
    {
        freshSettings();

        {
            Product product;
            auto& controller = product.getParamController();
            ASSERT_TRUE (controller.saveAsNewUserPreset ("Low mono"));
            ASSERT_TRUE (controller.saveAsNewUserPreset ("Wide top"));
            ASSERT_TRUE (controller.setSetting ("ui_scale", "scale", "1.25"));
        }

        GlobalSettings::release();
        auto root = juce::parseXML (productConf());
        ASSERT_NE (root, nullptr);

        for (const auto* section : { "rendering", "on_load", "snap" })
            while (auto* child = root->getChildByName (section))
                root->removeChildElement (child, true);

        ASSERT_TRUE (XmlFileFormat::writeWhole (*root, productConf(), XmlFileFormat::configFileLimits()));
        ASSERT_TRUE (globalConf().deleteFile());
        UserNotices::discardAll();
    }

    // The processor made as a host makes it, watched for a hang; the time it took.
    static std::pair<std::unique_ptr<Product>, double> constructWatched (const std::string& what)
    {
        const SpecialFiles::HangWatch watch ("Constructing the processor while " + what);
        const auto start = Clock::now();
        auto product = std::make_unique<Product>();
        return { std::move (product), millisecondsSince (start) };
    }
};

// Each way someone else may have the locks of both shared files, made before
// the start; undone when the case ends.
struct LockCase
{
    std::string what;
    std::string told; // what the notices say of it
    std::function<std::shared_ptr<void> (const std::vector<juce::File>&)> arrange;
};

std::vector<LockCase> lockCases()
{
    const auto eachLockFile = [] (const std::vector<juce::File>& files, const std::function<void (const std::string&)>& change)
    {
        for (const auto& file : files)
        {
            {
                const SharedFileLock made (file);
            }

            change (SharedFileLock::lockFileFor (file));
        }
    };

    return {
        { "an instance of the plug-in that hangs holds both locks", "held its lock",
          [] (const std::vector<juce::File>& files) -> std::shared_ptr<void>
          {
              auto hung = std::make_shared<LockHoldingInstance> (files, LockHoldingInstance::Then::hangs);
              EXPECT_TRUE (hung->holdsAll());
              return hung;
          } },
        { "another program of the user holds both locks", "held its lock",
          [] (const std::vector<juce::File>& files) -> std::shared_ptr<void>
          {
              auto held = std::make_shared<HeldLockFiles> (files);
              EXPECT_TRUE (held->holdsAll());
              return held;
          } },
        { "each lock file is another user's", "belongs to nobody",
          [eachLockFile] (const std::vector<juce::File>& files) -> std::shared_ptr<void>
          {
              auto disk = std::make_shared<OwnerFakingDisk> (OwnerFakingDisk::OwnerChanges::refused);
              eachLockFile (files, [&] (const std::string& lock) { disk->showAs (lock, 65534, 65534); });
              return disk;
          } },
        { "the lock folder may be written by other users", "may be written by other users",
          [eachLockFile] (const std::vector<juce::File>& files) -> std::shared_ptr<void>
          {
              eachLockFile (files, [] (const std::string& lock)
                            { EXPECT_EQ (::chmod (lock.substr (0, lock.find_last_of ('/')).c_str(), 0777), 0); });
              return {};
          } },
        { "each lock file is a link to a file elsewhere", "is a link",
          [eachLockFile] (const std::vector<juce::File>& files) -> std::shared_ptr<void>
          {
              eachLockFile (files, [] (const std::string& lock)
                            {
                                const auto elsewhere = lock + ".elsewhere";
                                EXPECT_TRUE (juce::File (elsewhere).replaceWithText ("not a lock"));
                                EXPECT_EQ (::unlink (lock.c_str()), 0);
                                EXPECT_EQ (::symlink (elsewhere.c_str(), lock.c_str()), 0);
                            });
              return {};
          } },
        { "each lock file has another name besides", "has other names besides",
          [eachLockFile] (const std::vector<juce::File>& files) -> std::shared_ptr<void>
          {
              eachLockFile (files, [] (const std::string& lock)
                            { EXPECT_EQ (::link (lock.c_str(), (lock + ".other name").c_str()), 0); });
              return {};
          } },
    };
}
} // namespace

//==============================================================================
TEST_F (SettingsLocks, AStartGoesOnWithWhatItReadAndTellsWhyNothingWasSaved)
{
    for (const auto& c : lockCases())
    {
        SCOPED_TRACE (c.what);
        makeUsersData();
        const auto before = HostileDocuments::fileBytes (productConf());
        auto arrangement = c.arrange ({ productConf(), globalConf() });

        auto [product, waited] = constructWatched (c.what);
        reportWait ("construction while " + c.what, waited);

        // What it read is in use: the user's presets and settings.
        EXPECT_TRUE (programNames (*product).contains ("Low mono"));
        EXPECT_TRUE (programNames (*product).contains ("Wide top"));
        juce::String scale;
        EXPECT_TRUE (product->getParamController().getSetting ("ui_scale", "scale", scale));
        EXPECT_EQ (scale, "1.25");

        // Nothing was written without the lock.
        EXPECT_TRUE (HostileDocuments::fileBytes (productConf()) == before) << "byte for byte as it was";
        EXPECT_FALSE (globalConf().exists());

        // Told, for each file, with the reason.
        const auto notices = UserNotices::takeAll();

        for (const auto& file : { productConf(), globalConf() })
        {
            const auto* notice = notSavedNoticeOf (notices, file);
            ASSERT_NE (notice, nullptr) << file.getFullPathName() << "\n" << lockNoticeTexts (notices);
            EXPECT_TRUE (notice->text.contains (c.told)) << notice->text;
        }

        // Once the lock is the user's again, the next setting saves what was kept.
        arrangement.reset();

        if (c.what.find ("may be written") != std::string::npos || c.what.find ("link") != std::string::npos
            || c.what.find ("other name") != std::string::npos)
        {
            // What the user would do on being told: take the bad lock files away.
            for (const auto& file : { productConf(), globalConf() })
                juce::File (SharedFileLock::lockFileFor (file)).getParentDirectory().deleteRecursively();
        }

        EXPECT_TRUE (product->getParamController().setSetting ("ui_scale", "scale", "1.50"));
        EXPECT_TRUE (product->getGlobalParams().save());

        const auto saved = juce::parseXML (productConf());
        ASSERT_NE (saved, nullptr);
        EXPECT_EQ (saved->getChildByName ("ui_scale")->getStringAttribute ("scale"), "1.50");
        EXPECT_EQ (saved->getChildByName ("rendering")->getStringAttribute ("always_highest_quality"), "no");
        EXPECT_NE (saved->getChildByName ("snap"), nullptr);
        EXPECT_EQ (saved->getChildByName ("presets")->getNumChildElements(), 2);
        EXPECT_TRUE (globalConf().existsAsFile());
        EXPECT_FALSE (UserNotices::anyWaiting()) << lockNoticeTexts (UserNotices::takeAll());

        product.reset();
        GlobalSettings::release();
    }
}

TEST_F (SettingsLocks, AStrangersLockInTheSharedTempFolderHoldsNothingUp)
{
    makeUsersData();

    // Another local user made lock files under the names every user's
    // instance once met at, in the folder everyone may write, and holds them.
    const SharedTempLocks strangers ({ productConf(), globalConf() });
    ASSERT_TRUE (strangers.holdsAll());

    auto [product, waited] = constructWatched ("a stranger holds locks in the shared temp folder");
    reportWait ("construction while a stranger holds locks in the shared temp folder", waited);

    // Everything a start writes is written, and nothing is told.
    const auto saved = juce::parseXML (productConf());
    ASSERT_NE (saved, nullptr);
    EXPECT_EQ (saved->getChildByName ("rendering")->getStringAttribute ("always_highest_quality"), "no");
    EXPECT_EQ (saved->getChildByName ("ui_scale")->getStringAttribute ("scale"), "1.25");
    EXPECT_EQ (saved->getChildByName ("presets")->getNumChildElements(), 2);
    EXPECT_TRUE (globalConf().existsAsFile());
    EXPECT_FALSE (UserNotices::anyWaiting()) << lockNoticeTexts (UserNotices::takeAll());

    const auto start = Clock::now();
    EXPECT_TRUE (product->getParamController().setSetting ("ui_scale", "scale", "1.50"));
    reportWait ("UI-scale change while a stranger holds locks in the shared temp folder", millisecondsSince (start));

}

TEST_F (SettingsLocks, AnInstanceAtWorkWithTheLocksIsWaitedForAndNothingIsLost)
{
    makeUsersData();

    // Another instance in the middle of writing both files, for a while.
    LockHoldingInstance working ({ productConf(), globalConf() }, LockHoldingInstance::Then::worksOn, 300);
    ASSERT_TRUE (working.holdsAll());

    auto [product, waited] = constructWatched ("an instance at work holds the locks");
    reportWait ("construction while an instance at work holds the locks for 300 ms", waited);
    EXPECT_TRUE (working.waitForEnd());

    // Everything a start writes is written, and nothing is told.
    const auto saved = juce::parseXML (productConf());
    ASSERT_NE (saved, nullptr);
    EXPECT_EQ (saved->getChildByName ("rendering")->getStringAttribute ("always_highest_quality"), "no");
    EXPECT_EQ (saved->getChildByName ("ui_scale")->getStringAttribute ("scale"), "1.25");
    EXPECT_EQ (saved->getChildByName ("presets")->getNumChildElements(), 2);
    EXPECT_TRUE (globalConf().existsAsFile());
    EXPECT_FALSE (UserNotices::anyWaiting()) << lockNoticeTexts (UserNotices::takeAll());
}

TEST_F (SettingsLocks, ChangesWhileAnotherProcessHoldsTheLocksAreKeptAndToldAndSavedLater)
{
    Product product;
    auto& controller = product.getParamController();
    ASSERT_TRUE (controller.saveAsNewUserPreset ("Low mono"));
    ASSERT_TRUE (product.getGlobalParams().save());
    const auto confBefore = HostileDocuments::fileBytes (productConf());
    const auto globalBefore = HostileDocuments::fileBytes (globalConf());
    UserNotices::discardAll();

    HeldLockFiles held ({ productConf(), globalConf() });
    ASSERT_TRUE (held.holdsAll());

    // A UI-scale change, as the editor stores it, twice.
    for (const auto* scale : { "1.50", "1.25" })
    {
        const SpecialFiles::HangWatch watch ("A UI-scale change while another process holds the lock");
        const auto start = Clock::now();
        EXPECT_FALSE (controller.setSetting ("ui_scale", "scale", scale));
        reportWait (std::string ("UI-scale change to ") + scale + " while another process holds the locks",
                    millisecondsSince (start));

        juce::String inUse;
        EXPECT_TRUE (controller.getSetting ("ui_scale", "scale", inUse));
        EXPECT_EQ (inUse, scale);
    }

    {
        const SpecialFiles::HangWatch watch ("A preset save while another process holds the lock");
        const auto start = Clock::now();
        const auto result = controller.saveAsNewUserPreset ("Wide top");
        reportWait ("preset save while another process holds the locks", millisecondsSince (start));
        EXPECT_FALSE (result);
        EXPECT_TRUE (result.getDetail().contains ("held its lock")) << result.getDetail();
    }

    {
        const SpecialFiles::HangWatch watch ("A global setting's save while another process holds the lock");
        const auto start = Clock::now();
        EXPECT_FALSE (product.getGlobalParams().save());
        reportWait ("global settings save while another process holds the locks", millisecondsSince (start));
    }

    EXPECT_TRUE (HostileDocuments::fileBytes (productConf()) == confBefore) << "byte for byte as it was";
    EXPECT_TRUE (HostileDocuments::fileBytes (globalConf()) == globalBefore) << "byte for byte as it was";

    // Told once for each file, with the reason.
    const auto notices = UserNotices::takeAll();
    ASSERT_EQ (notices.size(), 2u) << lockNoticeTexts (notices);

    for (const auto& file : { productConf(), globalConf() })
    {
        const auto* notice = notSavedNoticeOf (notices, file);
        ASSERT_NE (notice, nullptr) << lockNoticeTexts (notices);
        EXPECT_TRUE (notice->text.contains ("held its lock")) << notice->text;
    }

    // The next write once the lock is free saves the change that was kept.
    held.letGo();
    EXPECT_TRUE (controller.setSetting ("refreshRate", "fps", "30"));
    const auto saved = juce::parseXML (productConf());
    ASSERT_NE (saved, nullptr);
    EXPECT_EQ (saved->getChildByName ("ui_scale")->getStringAttribute ("scale"), "1.25");
    EXPECT_EQ (saved->getChildByName ("refreshRate")->getStringAttribute ("fps"), "30");
    EXPECT_EQ (saved->getChildByName ("presets")->getNumChildElements(), 1);
    EXPECT_TRUE (controller.saveAsNewUserPreset ("Wide top"));
}
