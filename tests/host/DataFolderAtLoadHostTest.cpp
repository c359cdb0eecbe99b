// The built deliverables, loaded as a host loads them, look at the data
// folder before they read it: the files and folders of the user's named like
// temporary ones (in the folder and below it, a link among them) survive a load,
// byte for byte, while what an interrupted write of the plug-in left goes;
// and a local data import that another process began and was killed in the
// middle of is set right by the load, which then reads one whole set.

#include "core/settings/ImportJournal.h"
#include "core/settings/PathBytes.h"
#include "services/localdata/LocalDataManager.h"
#include "tests/common/HostilePackages.h"
#include "tests/common/ImportInChild.h"
#include "tests/common/SpecialFiles.h"
#include "tests/common/TestDataFolder.h"
#include "tests/host/ExpectedPlugin.h"
#include "tests/host/HostedDeliverable.h"

#include <gtest/gtest.h>

#include <csignal>
#include <map>

#include <sys/stat.h>
#include <unistd.h>

namespace
{
using Format = HostedDeliverable::Format;

const char* const settingsText = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n"
                                 "<SableMoorLabs>\r\n  <ui_scale scale=\"1.25\"/>\r\n</SableMoorLabs>\r\n";

class DataFolderAtLoad : public ::testing::TestWithParam<Format>
{
protected:
    void SetUp() override
    {
        home = juce::File (TestDataFolder::makeFresh());
        data = home.getChildFile ("Sable Moor Labs");
        ASSERT_TRUE (data.createDirectory());
        ASSERT_TRUE (data.getChildFile ("KVL Brackwater.conf").replaceWithText (settingsText));
    }

    std::unique_ptr<HostedDeliverable> load()
    {
        const SpecialFiles::HangWatch watch ("Loading the " + HostedDeliverable::formatName (GetParam()).toStdString());
        juce::String error;
        auto plugin = HostedDeliverable::load (GetParam(), error);
        EXPECT_NE (plugin, nullptr) << error;
        return plugin;
    }

    juce::File home, data;
};

bool existsAt (const juce::File& file)
{
    struct stat info;
    return ::lstat (file.getFullPathName().toRawUTF8(), &info) == 0;
}

std::string dataFolderFormatName (const ::testing::TestParamInfo<Format>& info)
{
    return HostedDeliverable::formatName (info.param).toStdString();
}
} // namespace

TEST_P (DataFolderAtLoad, FilesOfTheUsersNamedLikeTemporaryFilesSurviveALoad)
{
    ImportInChild::runIfChild();

    // The user's: however they look, in the folder, below it, behind a link.
    std::map<juce::String, std::string> users;

    for (const auto* name : { ".notes.2024.tmp", ".mix.cafe.tmp", ".a.1.tmp", ".session.20261214.tmp",
                              ".global.conf.ff.tmp", "presets/.notes.2024.tmp",
                              "presets/.KVL Brackwater.conf.sml-write-0123456789abcdef.tmp", "mine.conf",
                              ".mine.conf.2024.tmp", ".notes.txt.sml-write-0123456789abcdef.tmp",
                              ".Photos.sml-aside-0123456789abcdef.tmp/photo.jpg",
                              ".Photos.sml-incoming-0123456789abcdef.tmp/photo.jpg" })
    {
        const auto file = data.getChildFile (name);
        ASSERT_TRUE (file.getParentDirectory().createDirectory());
        ASSERT_TRUE (file.replaceWithText (juce::String ("the user's ") + name));
        users[name] = SpecialFiles::describe (file);
    }

    const auto elsewhere = home.getChildFile ("elsewhere.txt");
    ASSERT_TRUE (elsewhere.replaceWithText ("the user's file elsewhere"));
    ASSERT_EQ (::symlink (elsewhere.getFullPathName().toRawUTF8(),
                          data.getChildFile (".KVL Brackwater.conf.sml-write-00000000000000aa.tmp").getFullPathName().toRawUTF8()),
               0);
    users[".KVL Brackwater.conf.sml-write-00000000000000aa.tmp"] =
        SpecialFiles::describe (data.getChildFile (".KVL Brackwater.conf.sml-write-00000000000000aa.tmp"));

    // What interrupted writes of the plug-in left: this release's and the previous one's.
    const juce::StringArray left { ".KVL Brackwater.conf.sml-write-1a2b3c4d5e6f7a8b.tmp", ".KVL Brackwater.conf.3f.tmp" };

    for (const auto& name : left)
        ASSERT_TRUE (data.getChildFile (name).replaceWithText ("<SableMoorLabs><half"));

    {
        const auto plugin = load();
        ASSERT_NE (plugin, nullptr);
        EXPECT_EQ (plugin->getNumParameters(), ExpectedPlugin::numParameters);
    }

    for (const auto& [name, before] : users)
        EXPECT_EQ (SpecialFiles::describe (data.getChildFile (name)), before) << name;

    EXPECT_EQ (elsewhere.loadFileAsString(), "the user's file elsewhere");

    for (const auto& name : left)
        EXPECT_FALSE (existsAt (data.getChildFile (name))) << name;

    // The user's settings were read and kept.
    const auto saved = juce::parseXML (data.getChildFile ("KVL Brackwater.conf"));
    ASSERT_NE (saved, nullptr);
    EXPECT_EQ (saved->getChildByName ("ui_scale")->getStringAttribute ("scale"), "1.25");
}

TEST_P (DataFolderAtLoad, AnImportAnotherProcessWasKilledInIsSetRightBeforeTheLoadReadsTheFolder)
{
    ImportInChild::runIfChild();

    std::map<juce::String, juce::MemoryBlock> old { { "KVL Brackwater.conf", HostilePackages::bytesOf (settingsText) },
                                                    { "global.conf", HostilePackages::bytesOf ("<SableMoorLabs/>") } };

    for (int i = 0; i < 50; ++i)
        old["user " + juce::String (i) + ".txt"] = HostilePackages::bytesOf ("the user's " + juce::String (i));

    for (const auto& [name, bytes] : old)
        ASSERT_TRUE (HostilePackages::writePackage (data.getChildFile (name), bytes));

    const std::map<juce::String, juce::MemoryBlock> imported {
        { "KVL Brackwater.conf", HostilePackages::bytesOf ("<SableMoorLabs><ui_scale scale=\"1.5\"/></SableMoorLabs>") },
        { "global.conf", HostilePackages::bytesOf ("<SableMoorLabs><global sliderMode=\"2\"/></SableMoorLabs>") },
        { "presets/Other Plugin.conf", HostilePackages::bytesOf ("<SableMoorLabs><other/></SableMoorLabs>") }
    };
    const auto package = home.getChildFile ("package.zip");
    ASSERT_TRUE (HostilePackages::writePackage (package, HostilePackages::zipOf ({ imported.begin(), imported.end() })));

    // Another process imports, and is killed with half of the old entries moved out.
    auto request = ImportInChild::requestOfThisTest (home, package, home.getChildFile ("outcome.txt"));
    request.cutAtRename = 25;
    auto child = ImportInChild::start (request);
    ASSERT_TRUE (child.has_value());
    ASSERT_EQ (ImportInChild::waitFor (*child), 128 + SIGKILL);
    ASSERT_TRUE (ImportJournal::exists (PathBytes::of (data)));
    ASSERT_NE (HostilePackages::snapshot (data), old) << "the data folder is split";

    {
        const auto plugin = load();
        ASSERT_NE (plugin, nullptr);
        EXPECT_EQ (plugin->getNumParameters(), ExpectedPlugin::numParameters);
    }

    // The whole package in place, the whole old set in the backup, the record gone.
    EXPECT_FALSE (ImportJournal::exists (PathBytes::of (data)));
    auto now = HostilePackages::snapshot (data);
    const auto settings = juce::parseXML (juce::String::fromUTF8 ((const char*) now["KVL Brackwater.conf"].getData(),
                                                                  (int) now["KVL Brackwater.conf"].getSize()));
    ASSERT_NE (settings, nullptr);
    EXPECT_EQ (settings->getChildByName ("ui_scale")->getStringAttribute ("scale"), "1.5") << "what the load read";
    now.erase ("KVL Brackwater.conf"); // the load adds what every start makes sure of
    auto expected = imported;
    expected.erase ("KVL Brackwater.conf");
    EXPECT_EQ (now, expected);
    EXPECT_EQ (HostilePackages::snapshot (LocalDataManager (data).getBackupFolder()), old);
}

INSTANTIATE_TEST_SUITE_P (Deliverables, DataFolderAtLoad, ::testing::Values (Format::vst3, Format::vst2),
                          dataFolderFormatName);
