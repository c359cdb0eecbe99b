/*
 * Runs the same workload in two processes at once against one data folder, then checks that
 * neither process lost a write. After the fork, the child waits on a pipe until the parent writes
 * one byte, so both start their rounds together. Each round, each instance writes a key to its own
 * settings section, saves a user preset in the early rounds and sets one global parameter. The
 * parent then reads the product config and global.conf back and checks every key, preset number,
 * preset name and final global value.
 */
#include <gtest/gtest.h>

#include <juce_core/juce_core.h>

#include "core/settings/DataFolder.h"
#include "core/params/GlobalParamList.h"
#include "core/controller/ParamController.h"
#include "core/settings/GlobalSettings.h"
#include "core/settings/SettingsAccess.h"
#include "core/settings/SharedFileLock.h"
#include "core/settings/XmlFileFormat.h"
#include "tests/common/TestDataFolder.h"
#include "tests/common/TestProductModel.h"

#include <set>

#include <sys/wait.h>
#include <unistd.h>

namespace
{
// Each instance writes one settings key per round, so a section must end with exactly this many
// attributes; the count also fixes the final global values checked at the end.
constexpr int rounds = 25;

// Each instance stores its share of the 30 user slots through the real
// preset-saving path, which finds a free slot and writes under the file lock.
constexpr int presetsPerInstance = 15;

// One instance's share of the work. Returns the number of failed operations.
int runInstance (const juce::String& tag, int globalIndex)
{
    ParamController presets (TestProductModel::makeManager(), GlobalSettings::productConfigFileName);
    SettingsAccess settings;
    GlobalParamList globals;
    globals.setFile();
    int failures = 0;

    for (int i = 0; i < rounds; ++i)
    {
        if (! settings.setSetting ("section_" + tag, "key" + juce::String (i), juce::String (i)))
            ++failures;

        // Only the first presetsPerInstance rounds save a preset, named by tag and round, for
        // example "child7".
        if (i < presetsPerInstance && ! presets.saveAsNewUserPreset (tag + juce::String (i)))
            ++failures;

        auto* setting = globals.getParameter (globalIndex);
        // mouseSensitivity gets 1 + i and ends at 25 after the last round (i = 24); the other
        // parameter alternates 0 and 1 and ends at 24 % 2 = 0, so the last save of each process
        // leaves a known value.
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
        // The child blocks here until the parent writes its byte; if the read returns anything but
        // one byte, the child counts 99 failures without running and exits with status 1.
        const bool started = read (startPipe[0], &go, 1) == 1;
        const int failures = started ? runInstance ("child", GlobalParamList::checkForUpdate) : 99;
        // _exit ends the forked copy at once, without exit handlers or the test framework's
        // teardown; the exit status is the only result the parent sees.
        _exit (failures == 0 ? 0 : 1);
    }

    close (startPipe[0]);
    // The byte releases the waiting child, so both instances begin their rounds at about the same
    // time.
    ASSERT_EQ (write (startPipe[1], "g", 1), 1);
    close (startPipe[1]);

    const int parentFailures = runInstance ("parent", GlobalParamList::mouseSensitivity);

    int status = 0;
    ASSERT_EQ (waitpid (child, &status, 0), child);
    // WIFEXITED rejects a child ended by a signal; an exit status of 0 then means runInstance
    // counted no failures.
    ASSERT_TRUE (WIFEXITED (status));
    EXPECT_EQ (WEXITSTATUS (status), 0);
    EXPECT_EQ (parentFailures, 0);

    auto config = juce::parseXML (DataFolder::getFile (GlobalSettings::productConfigFileName));
    ASSERT_NE (config, nullptr);

    for (auto tag : { "parent", "child" })
    {
        const auto* section = config->getChildByName (juce::String ("section_") + tag);
        ASSERT_NE (section, nullptr) << tag;
        // Exactly rounds attributes means no key was lost to the other process's writes and none
        // was added.
        EXPECT_EQ (section->getNumAttributes(), rounds) << tag;

        for (int i = 0; i < rounds; ++i)
            EXPECT_EQ (section->getStringAttribute ("key" + juce::String (i)), juce::String (i)) << tag;
    }

    // Every preset kept, each in a slot of its own: all 30 program numbers once.
    const auto* presets = config->getChildByName ("presets");
    ASSERT_NE (presets, nullptr);
    EXPECT_EQ (presets->getNumChildElements(), 2 * presetsPerInstance);

    std::set<int> numbers;
    juce::StringArray names;
    for (const auto* preset : presets->getChildIterator())
    {
        numbers.insert (preset->getIntAttribute ("_No_"));
        names.add (preset->getStringAttribute ("_Name_"));
    }

    // Thirty distinct numbers whose smallest is 1000 and largest is 1029 must be exactly that
    // range, so every save took a slot of its own.
    EXPECT_EQ (numbers.size(), 2u * presetsPerInstance);
    EXPECT_EQ (*numbers.begin(), 1000);
    EXPECT_EQ (*numbers.rbegin(), 1000 + 2 * presetsPerInstance - 1);

    for (auto tag : { "parent", "child" })
        for (int i = 0; i < presetsPerInstance; ++i)
            EXPECT_TRUE (names.contains (tag + juce::String (i))) << tag << i;

    auto global = juce::parseXML (DataFolder::getFile ("global.conf"));
    ASSERT_NE (global, nullptr);
    EXPECT_EQ (global->getChildByName ("mouseSensitivity")->getAllSubText(), juce::String (rounds));
    // With rounds = 25 the last round sets (25 - 1) % 2 = 0, so the file is expected to read "no".
    EXPECT_EQ (global->getChildByName ("checkForUpdate")->getAllSubText(), (rounds - 1) % 2 == 1 ? "yes" : "no");

    GlobalSettings::release();
}
