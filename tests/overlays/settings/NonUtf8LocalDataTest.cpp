// The settings page's local data operations on a data folder whose path is no
// UTF-8: XDG_CONFIG_HOME with a Latin-1 "é" (the byte 0xE9) just before a '/',
// where JUCE's two ways of counting characters disagree most. Export, import
// (into a plain folder and into a mount point, which puts folders of its own
// inside the data folder), deletion and the write probe work on the folders
// the bytes name, leave nothing anywhere else under the test's root (a path cut
// in the wrong place would make "…/K/" or "…/Sable Moor Labs.temp" elsewhere),
// and tell the user the paths as the text they are. A path that juce::String
// cannot hold at all (an overlong UTF-8 form) is refused by each operation
// with the reason, before anything is asked or made.

#include "core/settings/FolderMoves.h"
#include "core/settings/GlobalSettings.h"
#include "core/settings/PathBytes.h"
#include "overlays/settings/SettingsOverlay.h"
#include "plugin/KvlHalyardAudioProcessor.h"
#include "services/localdata/FolderRemoval.h"
#include "tests/common/MessagePump.h"
#include "tests/common/MountedFolder.h"
#include "tests/common/RecordingServices.h"
#include "tests/common/TestDataFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include <dirent.h>
#include <sys/stat.h>

namespace
{
// Every entry below folder by its path relative to it (bytes): a file with
// its bytes, a folder as "<folder>".
using Tree = std::map<std::string, std::string>;

Tree treeOf (const std::string& folder, const std::string& prefix = {})
{
    Tree tree;
    DIR* listing = ::opendir (folder.c_str());

    if (listing == nullptr)
        return tree;

    while (const auto* entry = ::readdir (listing))
    {
        const std::string name (entry->d_name);

        if (name == "." || name == "..")
            continue;

        const auto path = folder + "/" + name;
        struct stat info {};

        if (::lstat (path.c_str(), &info) != 0)
            continue;

        if (S_ISDIR (info.st_mode))
        {
            tree[prefix + name] = "<folder>";
            tree.merge (treeOf (path, prefix + name + "/"));
        }
        else
        {
            std::ifstream in (path, std::ios::binary);
            std::stringstream bytes;
            bytes << in.rdbuf();
            tree[prefix + name] = bytes.str();
        }
    }

    ::closedir (listing);
    return tree;
}

// The entries of a tree that lie in none of the places named (a place: an
// entry itself, and everything below it).
std::set<std::string> outside (const Tree& tree, const std::vector<std::string>& places)
{
    std::set<std::string> found;

    for (const auto& [path, bytes] : tree)
    {
        bool inPlace = false;

        for (const auto& place : places)
            inPlace = inPlace || path == place || path.rfind (place + "/", 0) == 0;

        if (! inPlace)
            found.insert (path);
    }

    return found;
}

juce::File fileOf (const std::string& bytes)
{
    return PathBytes::toFile (bytes).value();
}

std::string text (const std::set<std::string>& entries)
{
    std::string all;

    for (const auto& entry : entries)
        all += PathBytes::readable (entry).toStdString() + "\n";

    return all;
}

// Public throughout: the cases of a table reach the fixture as an argument.
class NonUtf8LocalDataTest : public ::testing::Test
{
public:
    void SetUp() override
    {
        root = TestDataFolder::makeFresh();
        SettingsOverlay::setLastSettingsTab (0);
    }

    void TearDown() override
    {
        page.reset();
        processor.reset();
        FolderRemoval::finish();
        GlobalSettings::release();
        MessagePump::run (10);
    }

    // XDG_CONFIG_HOME becomes root/<home> (not made); the processor then
    // makes the data folder there and writes its settings.
    void startIn (const std::string& configHome)
    {
        ::setenv ("XDG_CONFIG_HOME", (root + "/" + configHome).c_str(), 1);
        GlobalSettings::release();
        processor = std::make_unique<KvlHalyardAudioProcessor>();
    }

    SettingsOverlay& open()
    {
        page = std::make_unique<SettingsOverlay> ("SETTINGS", juce::AudioProcessor::wrapperType_VST3,
                                                  processor->getParamController(), nullptr, processor->getIdentity());
        page->setScale (1.0f);
        page->refreshFromSettings (0, 100, 0, true, true, 1.0f, 512, 48000.0, false);
        return *page;
    }

    // A click as the user makes it, and whatever it started run to its end:
    // the box that tells how it went is the last prompt.
    void clickAndWait (juce::Button& button)
    {
        const auto shown = prompts.prompts.size();
        button.triggerClick();
        MessagePump::flush();
        EXPECT_TRUE (MessagePump::runUntil ([&] { return prompts.prompts.size() > shown; }));
        FolderRemoval::finish();
    }

    juce::String readableRoot() const { return PathBytes::readable (root); }

    std::string root;
    Tree changed; // what an import case left in the data folder before it imported
    RecordingLauncher launcher;
    RecordingPrompts prompts;
    std::unique_ptr<KvlHalyardAudioProcessor> processor;
    std::unique_ptr<SettingsOverlay> page;
};

const std::string latinHome = "caf\xE9/KVL";
const std::string latinData = latinHome + "/Sable Moor Labs";
const std::string latinBackup = latinHome + "/Sable Moor Labs.old";
const std::string latinLocks = latinHome + "/.Sable Moor Labs.locks";
const std::string latinPackage = "caf\xE9/exported.zip";
// What the user reads for the backup folder: the é as the character it is.
const juce::String readableBackup = juce::CharPointer_UTF8 ("caf\xc3\xa9/KVL/Sable Moor Labs.old");
} // namespace

TEST_F (NonUtf8LocalDataTest, ExportImportDeletionAndTheProbeWorkWhereTheBytesLeadAndNowhereElse)
{
    struct Case
    {
        const char* what;
        // What the user does, on the page of a data folder that holds the
        // processor's settings and a preset of another plug-in.
        std::function<void (NonUtf8LocalDataTest&, SettingsOverlay&)> act;
        // Checked afterwards: before is the data folder's tree as it was.
        std::function<void (NonUtf8LocalDataTest&, const Tree& before)> check;
    };

    const auto exportPackage = [] (NonUtf8LocalDataTest& t, SettingsOverlay& p)
    {
        t.prompts.fileAnswer = fileOf (t.root + "/" + latinPackage);
        t.clickAndWait (p.getControls().exportZip);
        ASSERT_EQ (t.prompts.prompts.back().title, "Local data export complete") << t.prompts.prompts.back().text;
    };

    // Imports the package exported from the data folder as it was, after
    // global.conf changed: the data as exported comes back, the changed data
    // goes into the backup.
    const auto importBack = [exportPackage] (NonUtf8LocalDataTest& t, SettingsOverlay& p)
    {
        exportPackage (t, p);
        std::ofstream (t.root + "/" + latinData + "/global.conf", std::ios::binary | std::ios::trunc)
            << "<SableMoorLabs><changed/></SableMoorLabs>";
        t.changed = treeOf (t.root + "/" + latinData);
        t.clickAndWait (p.getControls().importZip);
    };

    const auto checkImported = [] (NonUtf8LocalDataTest& t, const Tree& before)
    {
        const auto& box = t.prompts.prompts.back();
        EXPECT_EQ (box.title, "Local data import complete") << box.text;
        EXPECT_TRUE (box.text.contains ("\"" + t.readableRoot() + "/" + readableBackup + "\"")) << box.text;
        EXPECT_EQ (treeOf (t.root + "/" + latinData), before);
        EXPECT_EQ (treeOf (t.root + "/" + latinBackup), t.changed);
    };

    const Case cases[] = {
        { "the write probe",
          [] (NonUtf8LocalDataTest&, SettingsOverlay&) {},
          [] (NonUtf8LocalDataTest& t, const Tree& before)
          {
              EXPECT_TRUE (t.prompts.prompts.empty()) << t.prompts.prompts.front().text;
              EXPECT_EQ (treeOf (t.root + "/" + latinData), before) << "the probe file is removed";
          } },
        { "the write probe of a data folder that is gone",
          [] (NonUtf8LocalDataTest& t, SettingsOverlay&)
          {
              // Made again by the probe of the next page, where it belongs.
              t.page.reset();
              ASSERT_TRUE (FolderMoves::removeTree (fileOf (t.root + "/" + latinData)));
              t.open();
          },
          [] (NonUtf8LocalDataTest& t, const Tree&)
          {
              EXPECT_TRUE (t.prompts.prompts.empty()) << t.prompts.prompts.front().text;
              EXPECT_TRUE (fileOf (t.root + "/" + latinData).isDirectory());
              EXPECT_TRUE (treeOf (t.root + "/" + latinData).empty());
          } },
        { "an export",
          exportPackage,
          [] (NonUtf8LocalDataTest& t, const Tree& before)
          {
              EXPECT_EQ (treeOf (t.root + "/" + latinData), before);
              juce::ZipFile zip (fileOf (t.root + "/" + latinPackage));
              Tree packed;

              for (int i = 0; i < zip.getNumEntries(); ++i)
              {
                  juce::MemoryBlock bytes;
                  const std::unique_ptr<juce::InputStream> in (zip.createStreamForEntry (i));
                  ASSERT_NE (in, nullptr) << zip.getEntry (i)->filename;
                  in->readIntoMemoryBlock (bytes);
                  packed[zip.getEntry (i)->filename.toStdString()] = bytes.toString().toStdString();
              }

              Tree files;

              for (const auto& [path, bytes] : before)
                  if (bytes != "<folder>")
                      files[path] = bytes;

              EXPECT_EQ (packed, files);
          } },
        { "an import", importBack, checkImported },
        { "an import into a mount point",
          [importBack] (NonUtf8LocalDataTest& t, SettingsOverlay& p)
          {
              const MountedFolder mount ({ fileOf (t.root + "/" + latinData) });
              importBack (t, p);
          },
          checkImported },
        { "a deletion",
          [] (NonUtf8LocalDataTest& t, SettingsOverlay& p)
          {
              t.prompts.confirmAnswers = { true, true };
              t.clickAndWait (p.getControls().deleteData);
          },
          [] (NonUtf8LocalDataTest& t, const Tree&)
          {
              EXPECT_EQ (t.prompts.prompts.back().title, "Local data deleted") << t.prompts.prompts.back().text;
              EXPECT_FALSE (fileOf (t.root + "/" + latinData).exists());
              EXPECT_TRUE (fileOf (t.root + "/" + latinLocks).isDirectory()) << "nothing beside it is removed";
          } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        TearDown();
        SetUp();
        startIn (latinHome);
        ASSERT_EQ (::mkdir ((root + "/" + latinData + "/presets").c_str(), 0755), 0);
        std::ofstream (root + "/" + latinData + "/presets/Other Plugin.conf", std::ios::binary)
            << "<SableMoorLabs><other/></SableMoorLabs>";
        const auto before = treeOf (root + "/" + latinData);
        ASSERT_EQ (before.count ("global.conf"), 1u);

        auto& p = open();
        ASSERT_NO_FATAL_FAILURE (c.act (*this, p));
        c.check (*this, before);

        // Nothing anywhere else: no folder made by a path cut in the wrong place.
        const auto strays = outside (treeOf (root), { latinData, latinBackup, latinLocks, latinPackage });
        const std::set<std::string> parents { "caf\xE9", latinHome };
        std::set<std::string> unexpected;

        for (const auto& entry : strays)
            if (parents.count (entry) == 0)
                unexpected.insert (entry);

        EXPECT_TRUE (unexpected.empty()) << text (unexpected);
    }
}

TEST_F (NonUtf8LocalDataTest, APathJuceCannotHoldIsRefusedByEveryOperationWithTheReason)
{
    // "\xC1\xA1" is "!" in an overlong form: JUCE would read it as one byte and keep two.
    startIn ("\xC1\xA1 settings");

    auto& p = open();
    ASSERT_EQ (prompts.prompts.size(), 1u) << "the probe's box";
    EXPECT_EQ (prompts.prompts[0].title, "KVL Brackwater");
    EXPECT_TRUE (prompts.prompts[0].text.startsWith ("Can't get write access to config directory: the local data "
                                                     "folder cannot be used: "))
        << prompts.prompts[0].text;
    EXPECT_TRUE (prompts.prompts[0].text.contains ("overlong")) << prompts.prompts[0].text;
    EXPECT_TRUE (launcher.revealedFiles.empty()) << "no such folder can be shown";

    const struct
    {
        const char* what;
        juce::Button& button;
        const char* title;
        const char* start;
    } cases[] = {
        { "export", p.getControls().exportZip, "Local data export failed", "The local data cannot be exported: " },
        { "import", p.getControls().importZip, "Local data import failed", "The local data cannot be imported: " },
        { "deletion", p.getControls().deleteData, "Local data not deleted", "The local data cannot be deleted: " },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        prompts.confirmAnswers = { true, true };
        clickAndWait (c.button);
        const auto& box = prompts.prompts.back();
        EXPECT_EQ (box.title, c.title);
        EXPECT_EQ (box.kind, PromptLayer::Kind::warning);
        EXPECT_TRUE (box.text.startsWith (juce::String (c.start) + "the local data folder cannot be used: its path \""))
            << box.text;
        EXPECT_TRUE (box.text.contains ("overlong")) << box.text;
    }

    EXPECT_TRUE (prompts.fileRequests.empty()) << "no chooser is opened for what cannot be done";
    EXPECT_EQ (prompts.prompts.size(), 4u) << "nothing is asked either";
    EXPECT_TRUE (treeOf (root).empty()) << text (outside (treeOf (root), {}));
}
