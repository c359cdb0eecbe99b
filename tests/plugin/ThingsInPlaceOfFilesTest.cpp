// The product's settings files and the user's help file with something else
// in their place: a named pipe, a device, a folder, a socket, a link to each,
// an endless file and a file that grows while it is read. The processor's
// construction reads the settings on the host's thread while it holds the
// shared file lock, so a read that waited would hang every instance and every
// plug-in scan; the help file is read on the message thread each time help is
// switched on. No display is needed, so the sanitizer build runs these too.

#include "plugin/KvlHalyardAudioProcessor.h"

#include "core/settings/DataFolder.h"
#include "core/settings/GlobalSettings.h"
#include "overlays/help/HelpResources.h"
#include "tests/common/FreshSettingsTest.h"
#include "tests/common/RecordingLogger.h"
#include "tests/common/SpecialFiles.h"
#include "tests/common/WaitLimits.h"

#include <gtest/gtest.h>

#include <map>

namespace
{
using Product = KvlHalyardAudioProcessor;

class ThingsInPlaceOfFiles : public FreshSettingsTest
{
protected:
    // A fresh data folder with the case's thing at name; what it was, for the
    // comparison afterwards.
    static std::string makeInDataFolder (const SpecialFiles::Case& c, const juce::String& name)
    {
        freshSettings();
        EXPECT_TRUE (DataFolder::ensureExists());
        const auto path = DataFolder::getFile (name);
        EXPECT_TRUE (c.make (path, DataFolder::getFolder().getSiblingFile ("elsewhere"))) << c.what;
        return SpecialFiles::describe (path);
    }

    // What was at name is still there, or kept beside it under a dated name.
    static void expectKept (const juce::String& name, const std::string& before)
    {
        const auto aside = DataFolder::getFolder().findChildFiles (juce::File::findFilesAndDirectories, false,
                                                                    name + ".*.bak", juce::File::FollowSymlinks::no);
        const auto now = SpecialFiles::describe (DataFolder::getFile (name));

        if (now == before)
            EXPECT_TRUE (aside.isEmpty());
        else
            EXPECT_TRUE (aside.size() == 1 && SpecialFiles::describe (aside[0]) == before)
                << name << " was " << before << ", is " << now << ", " << aside.size() << " kept aside";
    }
};
} // namespace

TEST_F (ThingsInPlaceOfFiles, TheProductComesUpAndKeepsWhatWasThere)
{
    for (const juce::String name : { "KVL Brackwater.conf", "global.conf" })
    {
        for (const auto& c : SpecialFiles::cases())
        {
            SCOPED_TRACE (name + ": " + c.what);
            const auto before = makeInDataFolder (c, name);
            RecordingLogger log;

            {
                const SpecialFiles::HangWatch watch ("A processor's construction over a " + c.what + " as " + name.toStdString());
                Product processor;
                EXPECT_EQ (processor.getCurrentProgram(), 0);
                EXPECT_EQ (processor.getGlobalParams().getIntValue (GlobalParamList::sliderMode), 0);
                juce::String value;
                EXPECT_TRUE (processor.getParamController().getSetting ("rendering", "always_highest_quality", value));
            }

            expectKept (name, before);

            // The settings file cannot be used, and the log says why (global.conf
            // is left alone until a global setting is saved).
            if (name == "KVL Brackwater.conf")
            {
                EXPECT_TRUE (log.lines.joinIntoString ("\n").contains (c.reason)) << "log: " << log.lines.joinIntoString ("\n");
            }
        }
    }
}

TEST_F (ThingsInPlaceOfFiles, PresetAndGlobalSettingWritesDoNotWaitOnThem)
{
    for (const auto& c : SpecialFiles::cases())
    {
        SCOPED_TRACE (c.what);
        freshSettings();
        Product processor;
        auto& controller = processor.getParamController();

        // Put in place once the processor runs: the user preset operations and
        // a save of the global settings read the files again.
        std::map<juce::String, std::string> before;

        for (const juce::String name : { "KVL Brackwater.conf", "global.conf" })
        {
            const auto path = DataFolder::getFile (name);
            ASSERT_TRUE (path.deleteFile());
            ASSERT_TRUE (c.make (path, DataFolder::getFolder().getSiblingFile ("elsewhere " + name)));
            before[name] = SpecialFiles::describe (path);
        }

        {
            const SpecialFiles::HangWatch watch ("User preset operations over a " + c.what);
            [[maybe_unused]] const auto slot = controller.findFreeUserSlot();
            [[maybe_unused]] const auto saved = controller.saveAsNewUserPreset ("Mine");
            [[maybe_unused]] const auto deleted = controller.deleteCurrentUserPreset();
        }

        {
            const SpecialFiles::HangWatch watch ("Saving the global settings over a " + c.what);
            processor.getGlobalParams().getParameter (GlobalParamList::mouseSensitivity)->setValue (120.0, false);
            [[maybe_unused]] const auto saved = processor.getGlobalParams().save();
        }

        for (const auto& [name, thing] : before)
            expectKept (name, thing);
    }
}

TEST_F (ThingsInPlaceOfFiles, ASettingsFileThatGrowsWhileItIsReadNeverStopsTheProcessor)
{
    for (const juce::String name : { "KVL Brackwater.conf", "global.conf" })
    {
        SCOPED_TRACE (name);
        freshSettings();
        ASSERT_TRUE (DataFolder::ensureExists());
        const SpecialFiles::GrowingFile growing (DataFolder::getFile (name), "<SableMoorLabs><rendering/>");

        for (int i = 0; i < 5; ++i)
        {
            GlobalSettings::release();
            const SpecialFiles::HangWatch watch ("A processor's construction over a growing " + name.toStdString());
            Product processor;
            EXPECT_EQ (processor.getCurrentProgram(), 0);
        }

        // Whatever was read of it, its bytes are still on disk (in its place or moved aside).
        const auto kept = DataFolder::getFolder().findChildFiles (juce::File::findFiles, false, name + "*");
        juce::int64 bytes = 0;

        for (const auto& file : kept)
            bytes += file.getSize();

        EXPECT_GT (bytes, 0);
    }
}

TEST_F (ThingsInPlaceOfFiles, TheHelpFileIsSkippedOrReportedAndTheShippedTextsStay)
{
    for (const auto& c : SpecialFiles::cases())
    {
        SCOPED_TRACE (c.what);
        const auto before = makeInDataFolder (c, "KVL Brackwater_help.json");
        const auto resources = [&]
        {
            const SpecialFiles::HangWatch watch ("Loading the help over a " + c.what);
            return HelpResources::load ("KVL Brackwater");
        }();

        // A folder of that name is passed over without a word; anything else
        // is reported in the alert that switching help on shows.
        const auto error = resources.getUserFileError().value_or ("(none)");

        if (c.what.find ("folder") != std::string::npos)
            EXPECT_FALSE (resources.getUserFileError().has_value()) << error;
        else
            EXPECT_TRUE (error.contains (c.reason)) << error;

        EXPECT_EQ (resources.lookup ("mix")->title, "Mix");
        EXPECT_EQ (SpecialFiles::describe (HelpResources::getUserFile ("KVL Brackwater")), before);
    }
}

TEST_F (ThingsInPlaceOfFiles, AHelpFileThatGrowsWhileItIsReadIsReadWithinItsLimitOrReported)
{
    ASSERT_TRUE (DataFolder::ensureExists());
    const auto file = HelpResources::getUserFile ("KVL Brackwater");
    juce::String chunk;

    for (int i = 0; i < 200; ++i)
        chunk << "[0,1,2,3,4,5,6,7,8,9],";

    const SpecialFiles::GrowingFile growing (file, chunk.toStdString());
    const auto deadline = std::chrono::steady_clock::now() + WaitLimits::hang();

    // Read while it grows, until it is past the limit for good.
    for (bool pastTheLimit = false; ! pastTheLimit && std::chrono::steady_clock::now() < deadline;)
    {
        pastTheLimit = file.getSize() > HelpResources::maxUserFileBytes;
        const SpecialFiles::HangWatch watch ("Loading the help over a growing file");
        const auto resources = HelpResources::load ("KVL Brackwater");
        EXPECT_EQ (resources.lookup ("mix")->title, "Mix");

        if (pastTheLimit)
        {
            EXPECT_EQ (resources.getUserFileError(), juce::String ("The file is larger than 256 KB."));
        }
    }

    EXPECT_GT (file.getSize(), HelpResources::maxUserFileBytes) << "the file did not grow past the limit";
}
