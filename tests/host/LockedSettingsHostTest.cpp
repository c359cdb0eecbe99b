// The built deliverables, loaded as a host loads them (a scan, a session),
// while someone else has the locks of the shared settings files: another
// process of the user that holds them (a hung instance), and a stranger's
// locks in the system's shared temp folder. A load must not wait on them:
// the time the host waited is printed for the record, never asserted; the
// watch's bound only tells a hang from slow work.

#include "tests/common/HeldLockFiles.h"
#include "tests/common/HostileDocuments.h"
#include "tests/common/LockHoldingInstance.h"
#include "tests/common/SharedTempLocks.h"
#include "tests/common/SpecialFiles.h"
#include "tests/common/TestDataFolder.h"
#include "tests/host/ExpectedPlugin.h"
#include "tests/host/HostedDeliverable.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>

namespace
{
using Format = HostedDeliverable::Format;
using Clock = std::chrono::steady_clock;

juce::File dataFile (const juce::String& name)
{
    return juce::File (TestDataFolder::current()).getChildFile ("Sable Moor Labs").getChildFile (name);
}

class LockedSettingsThroughHost : public ::testing::TestWithParam<Format>
{
protected:
    // A settings file of the user's without what every start makes sure of,
    // so that a load wants to write.
    void SetUp() override
    {
        TestDataFolder::makeFresh();
        ASSERT_TRUE (dataFile ("").createDirectory());
        ASSERT_TRUE (dataFile ("KVL Brackwater.conf")
                         .replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n"
                                           "<SableMoorLabs>\r\n  <ui_scale scale=\"1.25\"/>\r\n</SableMoorLabs>\r\n"));
    }

    // The deliverable loaded as a host loads it, watched for a hang; the time it took.
    std::pair<std::unique_ptr<HostedDeliverable>, double> loadWatched (const std::string& what)
    {
        const auto format = HostedDeliverable::formatName (GetParam()).toStdString();
        const SpecialFiles::HangWatch watch ("Loading the " + format + " while " + what);
        const auto start = Clock::now();
        juce::String error;
        auto plugin = HostedDeliverable::load (GetParam(), error);
        const auto waited = std::chrono::duration<double, std::milli> (Clock::now() - start).count();
        EXPECT_NE (plugin, nullptr) << error;

        std::printf ("[ waited   ] %s load while %s: %.1f ms\n", format.c_str(), what.c_str(), waited);
        std::fflush (stdout);
        ::testing::Test::RecordProperty ("waited_ms", std::to_string (waited));
        return { std::move (plugin), waited };
    }
};

std::string lockedSettingsFormatName (const ::testing::TestParamInfo<Format>& info)
{
    return HostedDeliverable::formatName (info.param).toStdString();
}
} // namespace

TEST_P (LockedSettingsThroughHost, ALoadWhileAnotherProcessHoldsTheLocksGoesOnWithWhatItReadAndWritesNothing)
{
    const std::vector<juce::File> files { dataFile ("KVL Brackwater.conf"), dataFile ("global.conf") };
    const auto before = HostileDocuments::fileBytes (files[0]);

    const std::vector<std::pair<std::string, std::function<std::shared_ptr<void>()>>> holders {
        { "an instance of the plug-in that hangs holds the locks",
          [&]
          {
              auto hung = std::make_shared<LockHoldingInstance> (files, LockHoldingInstance::Then::hangs);
              EXPECT_TRUE (hung->holdsAll());
              return std::shared_ptr<void> (hung);
          } },
        { "another program of the user holds the locks",
          [&]
          {
              auto held = std::make_shared<HeldLockFiles> (files);
              EXPECT_TRUE (held->holdsAll());
              return std::shared_ptr<void> (held);
          } },
    };

    for (const auto& [what, hold] : holders)
    {
        SCOPED_TRACE (what);
        const auto holder = hold();

        auto [plugin, waited] = loadWatched (what);
        ASSERT_NE (plugin, nullptr);
        EXPECT_EQ (plugin->getNumParameters(), ExpectedPlugin::numParameters);
        EXPECT_EQ (plugin->getProgramName (8), "USER001");

        EXPECT_TRUE (HostileDocuments::fileBytes (files[0]) == before) << "byte for byte as it was";
        EXPECT_FALSE (files[1].exists());
    }
}

TEST_P (LockedSettingsThroughHost, AStrangersLockInTheSharedTempFolderHoldsNoLoadUp)
{
    const SharedTempLocks strangers ({ dataFile ("KVL Brackwater.conf"), dataFile ("global.conf") });
    ASSERT_TRUE (strangers.holdsAll());

    auto [plugin, waited] = loadWatched ("a stranger holds locks in the shared temp folder");
    ASSERT_NE (plugin, nullptr);
    EXPECT_EQ (plugin->getNumParameters(), ExpectedPlugin::numParameters);

    // What a start writes is written.
    const auto saved = juce::parseXML (dataFile ("KVL Brackwater.conf"));
    ASSERT_NE (saved, nullptr);
    EXPECT_EQ (saved->getChildByName ("ui_scale")->getStringAttribute ("scale"), "1.25");
    EXPECT_NE (saved->getChildByName ("rendering"), nullptr);
    EXPECT_TRUE (dataFile ("global.conf").existsAsFile());
}

INSTANTIATE_TEST_SUITE_P (Deliverables, LockedSettingsThroughHost, ::testing::Values (Format::vst3, Format::vst2),
                          lockedSettingsFormatName);
