/*
 * Tests that a processor started with a damaged, oversized, empty, mutated or non-UTF-8 settings
 * file in the data folder still comes up usable. Each case resets the settings and the data
 * folder, writes the bytes, and constructs a TestProductProcessor. It then checks the defaults,
 * the logged reason, and the copies renamed to end in ".bak". A bad product config file is moved
 * aside while the processor loads. A bad global.conf stays untouched until the first save.
 */
#include <gtest/gtest.h>

#include "core/settings/BoundedXml.h"
#include "core/settings/DataFolder.h"
#include "core/settings/GlobalSettings.h"
#include "tests/common/RecordingLogger.h"
#include "tests/common/HostileDocuments.h"
#include "tests/common/FreshSettingsTest.h"
#include "tests/core/processor/TestProductProcessor.h"

#include <algorithm>

// A processor is constructed with a damaged or hostile settings file in the
// data folder, as a bad import or a damaged disk leaves one: it must come up
// with its defaults, and the bad bytes must stay on disk.

namespace
{
// The loops run several cases inside one test, and SetUp runs once per test, so each case calls
// fresh() again itself.
class HostileSettingsFiles : public FreshSettingsTest
{
protected:
    void SetUp() override { fresh(); }

    static void fresh()
    {
        freshSettings();
        ASSERT_TRUE (DataFolder::ensureExists());
    }

    // The file must exist afterwards even when empty, so the empty case tests an empty file rather
    // than a missing one.
    static void write (const juce::String& name, const std::string& bytes)
    {
        // replaceWithData deletes the file for no data: an empty file is created.
        const auto file = DataFolder::getFile (name);
        ASSERT_TRUE (bytes.empty() ? file.deleteFile() && file.create().wasOk()
                                   : file.replaceWithData (bytes.data(), bytes.size()));
        ASSERT_TRUE (file.existsAsFile());
    }

    // A non-recursive search for the file's own name, then any middle part, then ".bak". A single
    // aside copy therefore shows as a size of 1.
    static juce::Array<juce::File> filesMovedAside (const juce::String& name)
    {
        return DataFolder::getFolder().findChildFiles (juce::File::findFiles, false, name + ".*.bak");
    }

    // A readable document whose values differ from the defaults: a user preset numbered 1000 named
    // "Mine" with gain 9.5, and always_highest_quality set to "yes". If any of it were read,
    // expectFactoryState or the "no" check would fail.
    static std::string validSettings()
    {
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<SableMoorLabs>\r\n"
               "  <rendering always_highest_quality=\"yes\"/>\r\n"
               "  <presets>\r\n    <preset _No_=\"1000\" _Name_=\"Mine\" gain=\"9.5\"><logical gain=\"9.5\"/></preset>\r\n"
               "  </presets>\r\n</SableMoorLabs>\r\n";
    }

    // Both values differ from the defaults that the global test expects, which are slider mode 0
    // and a sensitivity of "100".
    static std::string validGlobal()
    {
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<SableMoorLabs>\r\n"
               "  <sliderMode>linear</sliderMode>\r\n  <mouseSensitivity>150</mouseSensitivity>\r\n</SableMoorLabs>\r\n";
    }

    // Slot 8 is the first user preset slot. Its placeholder name "USER001" shows that the preset
    // "Mine" from the bad file never reached the processor.
    static void expectFactoryState (TestProductProcessor& processor)
    {
        EXPECT_EQ (processor.getCurrentProgram(), 0);
        EXPECT_DOUBLE_EQ (processor.param (TestProductProcessor::gain).getValue(), 0.0);
        EXPECT_DOUBLE_EQ (processor.param (TestProductProcessor::mix).getValue(), 100.0);
        EXPECT_EQ (processor.getProgramName (8), "USER001") << "no user preset was read";
    }
};
} // namespace

TEST_F (HostileSettingsFiles, TheProductConfigFileIsMovedAsideAndAFreshOneStarted)
{
    for (const auto& c : HostileDocuments::spoiled ("SableMoorLabs", validSettings(), BoundedXml::settingsFile.maxBytes))
    {
        SCOPED_TRACE (c.what);
        fresh();
        write ("KVL Brackwater.conf", c.bytes);
        RecordingLogger log;

        {
            TestProductProcessor processor;
            expectFactoryState (processor);
            juce::String value;
            EXPECT_TRUE (processor.getParamController().getSetting ("rendering", "always_highest_quality", value));
            EXPECT_EQ (value, "no") << "the default, written into a fresh file";
        }

        // The bad bytes are kept, whole, beside the fresh file.
        const auto aside = filesMovedAside ("KVL Brackwater.conf");
        ASSERT_EQ (aside.size(), 1);
        EXPECT_TRUE (HostileDocuments::fileBytes (aside[0]) == c.bytes);
        auto fresh = juce::parseXML (DataFolder::getFile ("KVL Brackwater.conf"));
        ASSERT_NE (fresh, nullptr);
        EXPECT_EQ (fresh->getTagName(), "SableMoorLabs");
        EXPECT_NE (fresh->getChildByName ("rendering"), nullptr);

        // The log says why.
        EXPECT_TRUE (log.lines.joinIntoString ("\n").contains (aside[0].getFileName())) << log.lines.joinIntoString ("\n");

        // The next start reads the fresh file as usual.
        GlobalSettings::release();
        TestProductProcessor again;
        EXPECT_EQ (filesMovedAside ("KVL Brackwater.conf").size(), 1);
    }
}

TEST_F (HostileSettingsFiles, RefusalsAreLoggedWithTheirReason)
{
    // The three refusals are nesting 200000 levels deep, 5 << 20 = 5,242,880 bytes against the 4
    // MB bound, and an empty file. Each must leave its reason in the log.
    const struct
    {
        std::string bytes;
        const char* reason;
    } cases[] = {
        { HostileDocuments::nested ("SableMoorLabs", 200000), "nested deeper than 64 levels" },
        { HostileDocuments::larger ("SableMoorLabs", 5 << 20), "larger than 4 MB" },
        { "", "empty" },
    };

    for (const auto& c : cases)
    {
        fresh();
        write ("KVL Brackwater.conf", c.bytes);
        RecordingLogger log;
        TestProductProcessor processor;
        EXPECT_TRUE (log.lines.joinIntoString ("\n").contains (c.reason)) << log.lines.joinIntoString ("\n");
    }
}

TEST_F (HostileSettingsFiles, TheGlobalFileIsIgnoredAtLoadAndMovedAsideAtTheNextSave)
{
    for (const auto& c : HostileDocuments::spoiled ("SableMoorLabs", validGlobal(), BoundedXml::settingsFile.maxBytes))
    {
        SCOPED_TRACE (c.what);
        fresh();
        write ("global.conf", c.bytes);
        RecordingLogger log;

        // Loading ignores the bad global file: the defaults apply and the bytes on disk stay as
        // they were.
        TestProductProcessor processor;
        auto& global = processor.getGlobalParams();
        EXPECT_EQ (global.getIntValue (GlobalParamList::sliderMode), 0) << "its default";
        EXPECT_EQ (global.getParameter (GlobalParamList::mouseSensitivity)->getText(), "100");

        // Loading changes nothing on disk.
        EXPECT_TRUE (HostileDocuments::fileBytes (DataFolder::getFile ("global.conf")) == c.bytes);
        EXPECT_EQ (filesMovedAside ("global.conf").size(), 0);

        // A change is saved into a fresh file; the bad one is kept.
        global.getParameter (GlobalParamList::mouseSensitivity)->setValue (120.0, false);
        ASSERT_TRUE (global.save());
        const auto aside = filesMovedAside ("global.conf");
        ASSERT_EQ (aside.size(), 1);
        EXPECT_TRUE (HostileDocuments::fileBytes (aside[0]) == c.bytes);

        // A separate list pointed at the file by setFile reads the saved file back, proving the
        // fresh file holds the change to 120.
        GlobalParamList reread;
        reread.setFile();
        EXPECT_EQ (reread.getParameter (GlobalParamList::mouseSensitivity)->getText(), "120");
    }
}

// The same damaged bytes go into both files in each round. Either outcome is accepted: the file
// was read as it is, or exactly its bytes sit in one aside copy.
TEST_F (HostileSettingsFiles, MutatedSettingsFilesNeverStopAProcessor)
{
    HostileDocuments::Mutator mutator (validSettings(), 11);
    RecordingLogger log;

    for (int i = 0; i < 100; ++i)
    {
        fresh();
        const auto damaged = mutator.next();
        write ("KVL Brackwater.conf", damaged);
        write ("global.conf", damaged);

        TestProductProcessor processor;
        juce::String value;
        EXPECT_TRUE (processor.getParamController().getSetting ("rendering", "always_highest_quality", value)) << i;

        // The file as read, or its bytes kept aside.
        const auto aside = filesMovedAside ("KVL Brackwater.conf");
        EXPECT_TRUE (aside.isEmpty() || HostileDocuments::fileBytes (aside[0]) == damaged) << i;
    }
}

// Bytes that are not valid UTF-8 must be read as Latin-1 or Windows-1252 characters, so that no
// preset is lost and nothing is set aside.
TEST_F (HostileSettingsFiles, AByteThatIsNotUtf8CostsNoPreset)
{
    // Five user presets; another tool wrote one name in Latin-1 ("Café"),
    // and a Windows-1252 dash into a setting.
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<SableMoorLabs>\r\n"
                       "  <ui_scale scale=\"1.25\" note=\"a \x96 b\"/>\r\n  <presets>\r\n";

    for (int i = 0; i < 5; ++i)
    {
        // Only preset index 2 carries the Latin-1 name. The others are "Mine 0", "Mine 1", "Mine
        // 3" and "Mine 4", numbered 1000 to 1004 with gain i.0.
        const auto name = i == 2 ? std::string ("Caf\xe9") : "Mine " + std::to_string (i);
        text += "    <preset _No_=\"" + std::to_string (1000 + i) + "\" _Name_=\"" + name + "\" gain=\""
                + std::to_string (i) + ".0\"><logical gain=\"" + std::to_string (i) + ".0\"/></preset>\r\n";
    }

    text += "  </presets>\r\n</SableMoorLabs>\r\n";
    write ("KVL Brackwater.conf", text);

    // User presets begin at program slot 8, so presets 0 to 4 are expected in slots 8 to 12.
    const auto expectEveryPreset = [] (TestProductProcessor& processor)
    {
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ (processor.getProgramName (8 + i), i == 2 ? juce::String::fromUTF8 ("Caf\xc3\xa9")
                                                                : "Mine " + juce::String (i));
    };

    {
        TestProductProcessor processor;
        expectEveryPreset (processor);
        juce::String note;
        EXPECT_TRUE (processor.getParamController().getSetting ("ui_scale", "note", note));
        EXPECT_EQ (note, juce::String::fromUTF8 ("a \xe2\x80\x93 b"));

        // A setting is written into the file as it was read, now all UTF-8.
        EXPECT_TRUE (processor.getParamController().setSetting ("ui_scale", "scale", "1.50"));
    }

    // The file was recovered rather than refused, so no ".bak" copy exists.
    EXPECT_EQ (filesMovedAside ("KVL Brackwater.conf").size(), 0) << "nothing was set aside";
    // JUCE writes every character past ASCII as a reference.
    const auto rewritten = HostileDocuments::fileBytes (DataFolder::getFile ("KVL Brackwater.conf"));
    // The é is written back as the reference &#233;, and no byte of the rewritten file reaches
    // 0x80.
    EXPECT_NE (rewritten.find ("Caf&#233;"), std::string::npos);
    EXPECT_TRUE (std::all_of (rewritten.begin(), rewritten.end(), [] (char c) { return (unsigned char) c < 0x80; }));

    // After the release, a new processor reads the rewritten, all-ASCII file and must find the
    // same five names.
    GlobalSettings::release();
    TestProductProcessor again;
    expectEveryPreset (again);
}
