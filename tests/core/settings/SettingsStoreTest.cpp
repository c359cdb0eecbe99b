/*
 * Checks the settings store: where the data folder is, the exact XML layout and line wrapping it
 * writes, and that unchanged values cause no write. It also covers how writes from other instances
 * are merged or reloaded, and how unusable or unwritable files are handled. Each test starts from
 * the FreshSettingsTest folder and reads results back as bytes, parsed XML or log lines.
 * GlobalSettings::release is used to make the next access read from disk.
 */
#include <gtest/gtest.h>

#include <juce_core/juce_core.h>

#include "core/settings/DataFolder.h"
#include "core/settings/GlobalSettings.h"
#include "core/settings/SettingsAccess.h"
#include "core/settings/XmlFileFormat.h"
#include "tests/common/RecordingLogger.h"
#include "tests/common/FreshSettingsTest.h"
#include "tests/common/TestDataFolder.h"

#include <set>

namespace
{
class SettingsStore : public FreshSettingsTest
{
protected:
    // The product config file that SettingsAccess reads and writes in these tests.
    static juce::File configFile() { return DataFolder::getFile ("KVL Brackwater.conf"); }

    static juce::MemoryBlock bytesOf (const juce::File& f)
    {
        juce::MemoryBlock block;
        f.loadFileAsData (block);
        return block;
    }

    // Line ends in the text are written as CRLF, like the store's own output.
    static void writeText (const juce::File& f, const juce::String& text)
    {
        ASSERT_TRUE (f.replaceWithText (text, false, false, "\r\n"));
    }
};

// True when every "\n" follows a "\r". A "\n" at index 0 counts as bare.
bool allLineEndsAreCrLf (const juce::String& text)
{
    for (int i = 0; i < text.length(); ++i)
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r'))
            return false;

    return true;
}
} // namespace

TEST_F (SettingsStore, DataFolderFollowsXdgConfigHome)
{
    // With XDG_CONFIG_HOME set by the fixture, the folder is that directory plus a fixed vendor
    // folder.
    const auto home = TestDataFolder::current();
    EXPECT_EQ (DataFolder::getFolder().getFullPathName(), juce::String (home) + "/Sable Moor Labs");
    EXPECT_EQ (getDataFolder ("global.conf"), juce::String (home) + "/Sable Moor Labs/global.conf");

    // A relative XDG_CONFIG_HOME is ignored in favour of ~/.config.
    setenv ("XDG_CONFIG_HOME", "relative/dir", 1);
    const auto fallback = DataFolder::getFolder().getFullPathName();
    setenv ("XDG_CONFIG_HOME", home.c_str(), 1);
    EXPECT_EQ (fallback, juce::File::getSpecialLocation (juce::File::userHomeDirectory)
                             .getChildFile (".config/Sable Moor Labs").getFullPathName());
}

TEST_F (SettingsStore, FirstWriteCreatesFolderAndFileInTheXmlFormat)
{
    // The fresh fixture leaves no data folder, so the first setSetting must create it.
    ASSERT_FALSE (DataFolder::getFolder().exists());

    SettingsAccess settings;
    juce::String value = "untouched";
    // A missing key returns false and leaves the output argument untouched.
    EXPECT_FALSE (settings.getSetting ("rendering", "always_highest_quality", value));
    EXPECT_EQ (value, "untouched");

    EXPECT_TRUE (settings.setSetting ("rendering", "always_highest_quality", "no"));
    EXPECT_TRUE (settings.setSetting ("on_load", "AAX_useLegacyPluginID", "0"));

    const auto text = configFile().loadFileAsString();
    // Exact bytes: header, blank line, two-space indented elements in insertion order, and CRLF
    // line ends.
    EXPECT_EQ (text, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n"
                     "<SableMoorLabs>\r\n"
                     "  <rendering always_highest_quality=\"no\"/>\r\n"
                     "  <on_load AAX_useLegacyPluginID=\"0\"/>\r\n"
                     "</SableMoorLabs>\r\n");

    EXPECT_TRUE (settings.getSetting ("rendering", "always_highest_quality", value));
    EXPECT_EQ (value, "no");
    // Section names are matched exactly.
    EXPECT_FALSE (settings.getSetting ("Rendering", "always_highest_quality", value));
    // Succeeds although nothing is stored under "missing", because the other name given is stored.
    EXPECT_TRUE (settings.getSettingWithFallback ("rendering", "missing", "always_highest_quality", value));
}

TEST_F (SettingsStore, LongElementsWrapAt255Characters)
{
    SettingsAccess settings;

    // Thirty attributes of about 17 characters each, such as key12="0123456789", put near 500
    // characters on one element, well past the wrap width.
    for (int i = 0; i < 30; ++i)
        ASSERT_TRUE (settings.setSetting ("snap", "key" + juce::String (i), "0123456789"));

    const auto text = configFile().loadFileAsString();
    // Wrapped lines must end in CRLF too.
    EXPECT_TRUE (allLineEndsAreCrLf (text));

    juce::StringArray lines;
    lines.addLines (text);
    int longest = 0, snapLines = 0;

    for (auto& line : lines)
    {
        longest = juce::jmax (longest, line.length());

        if (line.contains ("=\"0123456789\""))
            ++snapLines;
    }

    // Each line is broken before the attribute that takes it beyond 255.
    EXPECT_GT (longest, 200);
    // A longest line over 200 shows attributes are packed several to a line rather than one per
    // line.
    EXPECT_LE (longest, 255 + 20);
    // At least two lines with a value shows the one element was split.
    EXPECT_GE (snapLines, 2);
}

TEST_F (SettingsStore, StoringTheSameValueWritesNothing)
{
    // Both instances clear their pending change flags first, so settingsChanged below reports only
    // what the later writes do.
    SettingsAccess settings, otherInstance;
    ASSERT_TRUE (settings.setSetting ("ui_scale", "scale", "1.25"));
    settings.reloadSettingsIfChanged();
    settings.settingsChanged();
    otherInstance.settingsChanged();

    const auto before = bytesOf (configFile());
    // The file time and generation are checked with the bytes, to show that no write happened at
    // all.
    const auto timeBefore = DataFolder::getFileTime (configFile());
    const auto generation = GlobalSettings::getGeneration();

    EXPECT_TRUE (settings.setSetting ("ui_scale", "scale", "1.25"));

    EXPECT_EQ (bytesOf (configFile()), before);
    EXPECT_EQ (DataFolder::getFileTime (configFile()), timeBefore);
    EXPECT_EQ (GlobalSettings::getGeneration(), generation);
    EXPECT_FALSE (otherInstance.settingsChanged());

    // A real change reaches every instance through the generation.
    EXPECT_TRUE (settings.setSetting ("ui_scale", "scale", "1.5"));
    // The second call returns false: the flag clears once it has been read.
    EXPECT_TRUE (otherInstance.settingsChanged());
    EXPECT_FALSE (otherInstance.settingsChanged());
}

TEST_F (SettingsStore, ForeignContentWrittenMeanwhileSurvivesASettingsWrite)
{
    SettingsAccess settings;
    ASSERT_TRUE (settings.setSetting ("rendering", "always_highest_quality", "no"));
    // Saved so the foreign write can be given the same time stamp.
    const auto stamp = configFile().getLastModificationTime();

    // Another instance stores a preset and a setting. Its write keeps the old
    // time stamp, as a write within the file system's time resolution would.
    writeText (configFile(),
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
               "<SableMoorLabs>\n"
               "  <rendering always_highest_quality=\"no\" extra=\"kept\"/>\n"
               "  <presets><preset _No_=\"1000\" _Name_=\"Theirs\" freq=\"90.0\"/></presets>\n"
               "  <handmade note=\"by hand\"><inner/></handmade>\n"
               "</SableMoorLabs>\n");
    // With the stamp restored, the foreign content must survive even though the file time shows no
    // change.
    ASSERT_TRUE (configFile().setLastModificationTime (stamp));

    EXPECT_TRUE (settings.setSetting ("ui_scale", "scale", "1.5"));

    auto root = juce::parseXML (configFile());
    ASSERT_NE (root, nullptr);
    ASSERT_NE (root->getChildByName ("presets"), nullptr);
    EXPECT_EQ (root->getChildByName ("presets")->getChildElement (0)->getStringAttribute ("_Name_"), "Theirs");
    EXPECT_EQ (root->getChildByName ("rendering")->getStringAttribute ("extra"), "kept");
    ASSERT_NE (root->getChildByName ("handmade"), nullptr);
    EXPECT_NE (root->getChildByName ("handmade")->getChildByName ("inner"), nullptr);
    EXPECT_EQ (root->getChildByName ("ui_scale")->getStringAttribute ("scale"), "1.5");
    // New sections are appended after the existing ones, including foreign ones.
    EXPECT_EQ (root->getChildElement (root->getNumChildElements() - 1)->getTagName(), "ui_scale");
}

TEST_F (SettingsStore, ReloadPicksUpAForeignRewrite)
{
    SettingsAccess settings;
    ASSERT_TRUE (settings.setSetting ("refreshRate", "fps", "25"));
    settings.reloadSettingsIfChanged();
    settings.settingsChanged();

    // The foreign write must carry a file time of its own: file systems keep
    // times only as finely as the kernel's clock tick.
    const auto ownWrite = DataFolder::getFileTime (configFile());
    // Rewrites every 5 ms until the file time differs from the store's own write, so the reload
    // has a change to see.
    do
    {
        juce::Thread::sleep (5);
        writeText (configFile(), "<SableMoorLabs><refreshRate fps=\"50\"/></SableMoorLabs>");
    } while (DataFolder::getFileTime (configFile()) == ownWrite);

    settings.reloadSettingsIfChanged();
    EXPECT_TRUE (settings.settingsChanged());
    juce::String fps;
    EXPECT_TRUE (settings.getSetting ("refreshRate", "fps", fps));
    EXPECT_EQ (fps, "50");
}

TEST_F (SettingsStore, UnusableFileIsMovedAsideAndAFreshOneStarted)
{
    struct Case
    {
        const char* what;
        const char* content;
        bool readable;      // its settings can be read before the write
        const char* reason; // in the log line
    };

    // In the cut-short file nothing can be read. With the other root, the value is readable, but
    // the file is not treated as the store's own.
    const Case cases[] = {
        { "cut short", "<SableMoorLabs>\n  <rendering always_highest_quality=\"yes\"/>\n  <ui_sc", false,
          "cannot be parsed" },
        { "another root", "<SomethingElse><rendering always_highest_quality=\"yes\"/></SomethingElse>", true,
          "root element is not \"SableMoorLabs\"" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Reruns the fixture setup, so each case has a fresh folder.
        SetUp();
        ASSERT_TRUE (DataFolder::ensureExists());
        writeText (configFile(), c.content);
        const auto before = bytesOf (configFile());

        SettingsAccess settings;
        juce::String value;
        EXPECT_EQ (settings.getSetting ("rendering", "always_highest_quality", value), c.readable);

        // Another root is read but not loaded as ours.
        juce::File path;
        // Neither file is loaded as the store's own.
        EXPECT_FALSE (GlobalSettings::loadFromFile ("KVL Brackwater.conf", path));

        RecordingLogger log;
        // The first write moves the old file aside; the second only edits the new file, so one log
        // line is expected.
        EXPECT_TRUE (settings.setSetting ("ui_scale", "scale", "1.5"));
        EXPECT_TRUE (settings.setSetting ("refreshRate", "fps", "30"));

        // The old file sits beside the new one under a dated name, byte for byte.
        const auto aside = DataFolder::getFolder().findChildFiles (juce::File::findFiles, false, "*.bak");
        ASSERT_EQ (aside.size(), 1);
        EXPECT_TRUE (aside[0].getFileName().startsWith ("KVL Brackwater.conf."));
        const auto stamp = aside[0].getFileName().fromFirstOccurrenceOf ("KVL Brackwater.conf.", false, false)
                               .upToLastOccurrenceOf (".bak", false, false);
        // The stamp is checked only by its shape: 19 characters of digits, dashes and underscores,
        // with an underscore at index 10.
        EXPECT_TRUE (stamp.length() == 19 && stamp.containsOnly ("0123456789-_") && stamp[10] == '_') << stamp;
        EXPECT_EQ (bytesOf (aside[0]), before);

        // A fresh file with only what was set since, and nothing left unwritten.
        auto root = juce::parseXML (configFile());
        ASSERT_NE (root, nullptr);
        EXPECT_EQ (root->getTagName(), "SableMoorLabs");
        // Exactly two elements: the old content is not carried into the new file, even where it
        // was readable.
        EXPECT_EQ (root->getNumChildElements(), 2);
        EXPECT_EQ (root->getChildByName ("ui_scale")->getStringAttribute ("scale"), "1.5");
        EXPECT_EQ (root->getChildByName ("refreshRate")->getStringAttribute ("fps"), "30");
        EXPECT_EQ (GlobalSettings::getNumUnwrittenSettings(), 0);

        // Said once, in the log, naming both files and why.
        ASSERT_EQ (log.lines.size(), 1);
        EXPECT_TRUE (log.lines[0].contains (configFile().getFullPathName())) << log.lines[0];
        EXPECT_TRUE (log.lines[0].contains (aside[0].getFileName())) << log.lines[0];
        EXPECT_TRUE (log.lines[0].contains (c.reason)) << log.lines[0];

        // A later start reads the settings back.
        GlobalSettings::release();
        // After release, a new access reads from disk.
        EXPECT_TRUE (SettingsAccess().getSetting ("ui_scale", "scale", value));
        EXPECT_EQ (value, "1.5");
    }
}

TEST_F (SettingsStore, EachUnusableFileKeepsItsOwnCopy)
{
    ASSERT_TRUE (DataFolder::ensureExists());
    SettingsAccess settings;
    RecordingLogger log;

    for (int round = 0; round < 3; ++round)
    {
        // Each round writes different broken content, so three distinct copies show that none
        // overwrote another.
        writeText (configFile(), "<broken round=\"" + juce::String (round));
        EXPECT_TRUE (settings.setSetting ("refreshRate", "fps", juce::String (25 + round)));
    }

    const auto aside = DataFolder::getFolder().findChildFiles (juce::File::findFiles, false, "*.bak");
    EXPECT_EQ (aside.size(), 3);

    std::set<juce::String> contents;
    for (const auto& file : aside)
        contents.insert (file.loadFileAsString());
    EXPECT_EQ (contents.size(), 3u);
    // One log line per file set aside.
    EXPECT_EQ (log.lines.size(), 3);
}

TEST_F (SettingsStore, FailedWriteIsReportedAndKeepsTheValue)
{
    SettingsAccess settings;
    ASSERT_TRUE (settings.setSetting ("rendering", "always_highest_quality", "no"));

    // A folder in the file's place makes every write fail.
    ASSERT_TRUE (configFile().deleteFile());
    // A non-empty folder at the path.
    ASSERT_TRUE (configFile().getChildFile ("occupied").create());

    // The write fails, but the value stays available in memory.
    EXPECT_FALSE (settings.setSetting ("ui_scale", "scale", "1.25"));
    juce::String value;
    EXPECT_TRUE (settings.getSetting ("ui_scale", "scale", value));
    EXPECT_EQ (value, "1.25");
    EXPECT_TRUE (settings.getSetting ("rendering", "always_highest_quality", value));

    ASSERT_TRUE (configFile().deleteRecursively());
    // Once the folder is gone, the next write also carries the 1.25 that failed earlier.
    EXPECT_TRUE (settings.setSetting ("refreshRate", "fps", "30"));

    auto root = juce::parseXML (configFile());
    ASSERT_NE (root, nullptr);
    EXPECT_EQ (root->getChildByName ("ui_scale")->getStringAttribute ("scale"), "1.25");
    EXPECT_EQ (root->getChildByName ("refreshRate")->getStringAttribute ("fps"), "30");
}

TEST_F (SettingsStore, WholeFileWriteLeavesNoTemporaryFilesBehind)
{
    ASSERT_TRUE (DataFolder::ensureExists());
    juce::XmlElement root ("SableMoorLabs");
    root.createNewChildElement ("a")->setAttribute ("b", "c");
    // Written twice, so the second call replaces an existing file.
    ASSERT_TRUE (XmlFileFormat::writeWhole (root, DataFolder::getFile ("x.conf"), XmlFileFormat::configFileLimits()));
    ASSERT_TRUE (XmlFileFormat::writeWhole (root, DataFolder::getFile ("x.conf"), XmlFileFormat::configFileLimits()));

    // Directories are counted too, so a leftover temporary folder would also fail the check.
    const auto files = DataFolder::getFolder().findChildFiles (juce::File::findFilesAndDirectories, false);
    ASSERT_EQ (files.size(), 1);
    EXPECT_EQ (files[0].getFileName(), "x.conf");
}
