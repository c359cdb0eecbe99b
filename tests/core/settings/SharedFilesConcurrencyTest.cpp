#include <gtest/gtest.h>

#include <juce_core/juce_core.h>

#include "core/settings/DataFolder.h"
#include "core/params/GlobalParamList.h"
#include "core/settings/GlobalSettings.h"
#include "core/settings/SettingsAccess.h"
#include "core/settings/SharedFileLock.h"
#include "core/settings/XmlFileFormat.h"
#include "tests/common/TestDataFolder.h"

#include <sys/wait.h>
#include <unistd.h>

namespace
{
constexpr int rounds = 25;

// What the user preset operations do to the config file: parse it under the
// shared-file lock, add a preset element to "presets" and replace the file.
bool storePreset (const juce::String& name, int number)
{
    const auto file = DataFolder::getFile (GlobalSettings::productConfigFileName);
    const SharedFileLock lock (file);

    if (! lock.isLocked() || ! DataFolder::ensureExists())
        return false;

    std::unique_ptr<juce::XmlElement> root;
    const auto result = XmlFileFormat::read (file, root);

    if (result == XmlFileFormat::ReadResult::unreadable)
        return false;

    if (root == nullptr)
        root = std::make_unique<juce::XmlElement> ("SableMoorLabs");

    auto* presets = root->getChildByName ("presets");

    if (presets == nullptr)
        presets = root->createNewChildElement ("presets");

    auto* preset = presets->createNewChildElement ("preset");
    preset->setAttribute ("_No_", number);
    preset->setAttribute ("_Name_", name);
    return XmlFileFormat::writeWhole (*root, file);
}

// One instance's share of the work. Returns the number of failed operations.
int runInstance (const juce::String& tag, int globalIndex, int programBase)
{
    SettingsAccess settings;
    GlobalParamList globals;
    globals.setFile();
    int failures = 0;

    for (int i = 0; i < rounds; ++i)
    {
        if (! settings.setSetting ("section_" + tag, "key" + juce::String (i), juce::String (i)))
            ++failures;

        if (! storePreset (tag + juce::String (i), programBase + i))
            ++failures;

        auto* setting = globals.getParameter (globalIndex);
        setting->setValue (globalIndex == GlobalParamList::mouseSensitivity ? 1 + i : (i % 2), false);

        if (! globals.save())
            ++failures;
    }

    return failures;
}
} // namespace

TEST (SharedFiles, TwoProcessesWritingSettingsAndPresetsLoseNothing)
{
    TestDataFolder::makeFresh();
    GlobalSettings::release();

    int startPipe[2];
    ASSERT_EQ (pipe (startPipe), 0);

    const pid_t child = fork();
    ASSERT_GE (child, 0);

    if (child == 0)
    {
        close (startPipe[1]);
        char go = 0;
        const bool started = read (startPipe[0], &go, 1) == 1;
        const int failures = started ? runInstance ("child", GlobalParamList::checkForUpdate, 1000) : 99;
        _exit (failures == 0 ? 0 : 1);
    }

    close (startPipe[0]);
    ASSERT_EQ (write (startPipe[1], "g", 1), 1);
    close (startPipe[1]);

    const int parentFailures = runInstance ("parent", GlobalParamList::mouseSensitivity, 2000);

    int status = 0;
    ASSERT_EQ (waitpid (child, &status, 0), child);
    ASSERT_TRUE (WIFEXITED (status));
    EXPECT_EQ (WEXITSTATUS (status), 0);
    EXPECT_EQ (parentFailures, 0);

    auto config = juce::parseXML (DataFolder::getFile (GlobalSettings::productConfigFileName));
    ASSERT_NE (config, nullptr);

    for (auto tag : { "parent", "child" })
    {
        const auto* section = config->getChildByName (juce::String ("section_") + tag);
        ASSERT_NE (section, nullptr) << tag;
        EXPECT_EQ (section->getNumAttributes(), rounds) << tag;

        for (int i = 0; i < rounds; ++i)
            EXPECT_EQ (section->getStringAttribute ("key" + juce::String (i)), juce::String (i)) << tag;
    }

    const auto* presets = config->getChildByName ("presets");
    ASSERT_NE (presets, nullptr);
    EXPECT_EQ (presets->getNumChildElements(), 2 * rounds);

    auto global = juce::parseXML (DataFolder::getFile ("global.conf"));
    ASSERT_NE (global, nullptr);
    EXPECT_EQ (global->getChildByName ("mouseSensitivity")->getAllSubText(), juce::String (rounds));
    EXPECT_EQ (global->getChildByName ("checkForUpdate")->getAllSubText(), (rounds - 1) % 2 == 1 ? "yes" : "no");

    GlobalSettings::release();
}
