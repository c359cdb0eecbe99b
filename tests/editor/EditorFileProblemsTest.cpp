/*
 * Spoils the data folder before or while processors run, then opens editors and checks the prompts
 * RecordingPrompts records. Spoiling means an unreadable settings file, a folder in place of
 * global.conf, a disk filled through FillingDisk, or an import killed in a child process. Checks
 * cover how many boxes have a given title, their kind and owner, and whether the text names the
 * file path and the cause. Case loops call SetUp again and clear prompts at the start of each
 * case, and clear editors then processors at the end, so cases do not see each other. A notice
 * waits until an editor exists, and no later editor, of this or another instance, repeats it.
 */
#include "tests/editor/EditorTestSupport.h"

#include "core/settings/DataFolder.h"
#include "core/settings/GlobalSettings.h"
#include "core/settings/ImportJournal.h"
#include "core/settings/LockFolder.h"
#include "core/settings/PathBytes.h"
#include "core/settings/UserNotices.h"
#include "services/localdata/LocalDataManager.h"
#include "tests/common/FillingDisk.h"
#include "tests/common/HostileDocuments.h"
#include "tests/common/HostilePackages.h"
#include "tests/common/ImportInChild.h"
#include "tests/common/TestDataFolder.h"
#include "tests/common/UnreadableFile.h"

#include <csignal>
#include <functional>

// What the editor tells the user about their files: a settings file that
// could not be read (and where its copy is kept), settings and presets that
// could not be saved, an import another process set right. In words, in a
// box, once.

namespace
{
// Path of a named file in the data folder.
juce::File confFile (const char* name)
{
    return DataFolder::getFile (name);
}

// Recorded prompts whose title matches exactly, in the order they were recorded.
std::vector<RecordingPrompts::Prompt> boxesTitled (const RecordingPrompts& prompts, const juce::String& title)
{
    std::vector<RecordingPrompts::Prompt> found;

    for (const auto& p : prompts.prompts)
        if (p.title == title)
            found.push_back (p);

    return found;
}

// All prompts as "title: text" lines, for failure messages.
juce::String allPrompts (const RecordingPrompts& prompts)
{
    juce::StringArray lines;

    for (const auto& p : prompts.prompts)
        lines.add (p.title + ": " + p.text);

    return lines.joinIntoString ("\n");
}
} // namespace

TEST_F (EditorTest, ASettingsFileThatCouldNotBeReadIsToldAtTheNextEditorThatOpens)
{
    struct Case
    {
        const char* what;
        const char* file;
        const char* title;
        const char* words;
        bool setAside;
    };

    const Case cases[] = {
        { "unreadable product file", "KVL Brackwater.conf", "Settings file set aside", "cannot be read", true },
        { "a folder in place of global.conf", "global.conf", "Settings file not read", "a folder, not a file",
          false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Runs the fixture setup again so that each case starts over.
        SetUp();
        prompts.prompts.clear();

        // A user with a preset and the UI scale at 125 %.
        {
            // A scoped processor writes a user preset and a 1.25 UI scale and is gone before the
            // file is spoiled.
            KvlHalyardAudioProcessor earlier;
            ASSERT_TRUE (earlier.getParamController().saveAsUserPreset (8, "Mine"));
            ASSERT_TRUE (earlier.getParamController().setSetting ("ui_scale", "scale", "1.25"));
        }

        GlobalSettings::release();
        const auto file = confFile (c.file);

        if (c.setAside)
        {
            // The processor is made while the unreadable guard is alive.
            UnreadableFile unreadable (file);
            ASSERT_TRUE (unreadable.isUnreadable());
            makeProcessor();
        }
        else
        {
            // The path becomes a folder with one file inside, so the settings can no longer be
            // read as a file.
            ASSERT_TRUE (file.deleteFile());
            ASSERT_TRUE (file.getChildFile ("inside").create());
            makeProcessor();
        }

        // No editor yet: nothing said. The first editor says it, once.
        MessagePump::run (5);
        EXPECT_TRUE (prompts.prompts.empty());
        auto& editor = openEditor (*processors.back());
        // Three frames give the editor time to show the waiting notice.
        ASSERT_TRUE (runFrames (editor, 3));

        const auto boxes = boxesTitled (prompts, c.title);
        ASSERT_EQ (boxes.size(), 1u) << allPrompts (prompts);
        EXPECT_EQ (boxes[0].kind, PromptLayer::Kind::warning);
        EXPECT_EQ (boxes[0].associatedComponent, &editor);
        EXPECT_TRUE (boxes[0].text.contains (file.getFullPathName())) << boxes[0].text;
        EXPECT_TRUE (boxes[0].text.contains (c.words)) << boxes[0].text;

        // Only the set-aside case leaves a copy, named after the file with ".*.bak"; exactly one
        // must exist, and the box must name its path.
        if (c.setAside)
        {
            const auto copies = DataFolder::getFolder().findChildFiles (juce::File::findFiles, false,
                                                                        juce::String (c.file) + ".*.bak");
            ASSERT_EQ (copies.size(), 1);
            EXPECT_TRUE (boxes[0].text.contains (copies[0].getFullPathName())) << boxes[0].text;
        }

        // Another editor, of this or another instance, does not say it again.
        const auto told = prompts.prompts.size();
        closeEditor (editor);
        auto& again = openEditor (makeProcessor());
        ASSERT_TRUE (runFrames (again, 3));
        EXPECT_EQ (prompts.prompts.size(), told) << allPrompts (prompts);

        // Editors are cleared before the processors they were opened on.
        editors.clear();
        processors.clear();
    }
}

TEST_F (EditorTest, ASettingThatCannotBeSavedIsToldOnceAndTheFileKept)
{
    struct Case
    {
        const char* what;
        const char* file;
        // A second, different request shows that another failed save does not raise a second box.
        OverlayRequest request;
        OverlayRequest another;
    };

    const Case cases[] = {
        { "UI scale", "KVL Brackwater.conf", OverlayRequests::SetScale { 1.5f }, OverlayRequests::SetScale { 1.0f } },
        { "slider increment", "KVL Brackwater.conf", OverlayRequests::SetSliderIncrementMode { false },
          OverlayRequests::SetSliderIncrementMode { true } },
        { "rendering", "KVL Brackwater.conf", OverlayRequests::SetHighestQualityRendering { true },
          OverlayRequests::SetHighestQualityRendering { false } },
        { "slider mode", "global.conf", OverlayRequests::SetSliderMode { false },
          OverlayRequests::SetSliderMode { true } },
        { "drag sensitivity", "global.conf", OverlayRequests::SetMouseSensitivity { 150 },
          OverlayRequests::SetMouseSensitivity { 40 } },
        { "update checks", "global.conf", OverlayRequests::SetUpdateChecks { false },
          OverlayRequests::SetUpdateChecks { true } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        SetUp();
        prompts.prompts.clear();

        auto& processor = makeProcessor();
        // Saving slider mode and a UI scale first makes sure both settings files exist, so a later
        // failed save has bytes to keep.
        processor.getGlobalParams()[GlobalParamList::sliderMode].setValue (1.0, false);
        ASSERT_TRUE (processor.getGlobalParams().save());
        ASSERT_TRUE (processor.getParamController().setSetting ("ui_scale", "scale", "1.25"));
        auto& editor = openEditor (processor);
        ASSERT_TRUE (runFrames (editor, 2));
        ASSERT_TRUE (prompts.prompts.empty()) << allPrompts (prompts);

        const auto file = confFile (c.file);
        const auto before = HostileDocuments::fileBytes (file);

        {
            // While this object lives, writes fail for want of space, as the "No space left on
            // device" check below confirms.
            FillingDisk full (0);
            editor.handleRequest (c.request);
            ASSERT_TRUE (runFrames (editor, 2));
            editor.handleRequest (c.another);
            ASSERT_TRUE (runFrames (editor, 2));
        }

        // A failed save must leave the old file untouched, not cut or emptied.
        EXPECT_TRUE (HostileDocuments::fileBytes (file) == before) << "byte for byte as it was";

        const auto boxes = boxesTitled (prompts, "Settings not saved");
        // Two failed saves give one box and no other prompt.
        ASSERT_EQ (boxes.size(), 1u) << allPrompts (prompts);
        EXPECT_TRUE (boxes[0].text.contains (file.getFullPathName())) << boxes[0].text;
        EXPECT_TRUE (boxes[0].text.contains ("No space left on device")) << boxes[0].text;
        EXPECT_EQ (prompts.prompts.size(), 1u) << allPrompts (prompts);

        editors.clear();
        processors.clear();
    }
}

TEST_F (EditorTest, APresetThatCannotBeSavedSaysWhyAndTheFileIsKept)
{
    auto& processor = makeProcessor();
    auto& controller = processor.getParamController();
    ASSERT_TRUE (controller.saveAsUserPreset (8, "Mine"));
    auto& editor = openEditor (processor);
    editor.stopFrames();

    const auto file = confFile ("KVL Brackwater.conf");
    const auto before = HostileDocuments::fileBytes (file);
    const std::vector<std::pair<const char*, OverlayRequest>> requests = {
        { "add", OverlayRequests::AddUserPreset { "Second" } },
        { "overwrite", OverlayRequests::OverwriteUserPreset { 8, "Mine" } },
        { "delete", OverlayRequests::DeleteUserPreset { 8, "Mine" } },
        { "store the Default", OverlayRequests::OverwriteDefaultPreset {} },
    };

    for (const auto& [what, request] : requests)
    {
        SCOPED_TRACE (what);
        prompts.prompts.clear();
        // Slot 8 is made current each time so that overwrite and delete act on "Mine".
        controller.setCurrentPreset (8);

        {
            // FillingDisk is given half the file's current size, less than a full rewrite of the
            // file needs.
            FillingDisk full (file.getSize() / 2);
            editor.handleRequest (request);
        }

        // Delivers queued work so that the prompt is recorded.
        MessagePump::flush();
        ASSERT_EQ (prompts.prompts.size(), 1u) << allPrompts (prompts);
        EXPECT_EQ (prompts.prompts[0].title, "Preset not saved");
        EXPECT_TRUE (prompts.prompts[0].text.contains ("No space left on device")) << prompts.prompts[0].text;
        EXPECT_TRUE (prompts.prompts[0].text.contains (file.getFullPathName())) << prompts.prompts[0].text;
        EXPECT_TRUE (HostileDocuments::fileBytes (file) == before);
        // Slot 8 still holds "Mine" and slot 9 keeps its default name, so neither the add, the
        // overwrite nor the delete took effect.
        EXPECT_EQ (controller.getPresetName (8), "Mine");
        EXPECT_EQ (controller.getPresetName (9), "USER002");
    }
}

// An import cut short in one process and set right by another that never
// opens an editor (a host's plug-in scanner; a host closed before an editor
// opened; one killed right after its record went): the next editor, of this
// process, tells what was done, once, and no other editor tells it again.
TEST_F (EditorTest, WhatAProcessWithoutAnEditorSetRightIsToldByTheNextEditorOfAnotherOnce)
{
    // Lets this same test act as the child that ImportInChild::start launches.
    ImportInChild::runIfChild();

    struct Case
    {
        const char* what;
        bool killedOnceTheRecordWent;
    };

    const Case cases[] = {
        { "the process ran to its end", false },
        { "the process was killed once the record was removed", true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        SetUp();
        prompts.prompts.clear();
        const juce::File home (TestDataFolder::current());
        const auto data = DataFolder::getFolder();
        ASSERT_TRUE (data.createDirectory());
        // Current settings say scale 1.25, while the package says 1.5.
        ASSERT_TRUE (confFile ("KVL Brackwater.conf").replaceWithText ("<SableMoorLabs><ui_scale scale=\"1.25\"/></SableMoorLabs>"));

        // Ten user files are in the data folder for the import to move out.
        for (int i = 0; i < 10; ++i)
            ASSERT_TRUE (data.getChildFile ("user " + juce::String (i) + ".txt").replaceWithText ("the user's"));

        const auto package = home.getChildFile ("package.zip");
        ASSERT_TRUE (HostilePackages::writePackage (
            package, HostilePackages::zipOf ({ { "global.conf", HostilePackages::bytesOf ("<SableMoorLabs/>") },
                                               { "KVL Brackwater.conf", HostilePackages::bytesOf (
                                                                            "<SableMoorLabs><ui_scale scale=\"1.5\"/></SableMoorLabs>") } })));

        // An import, killed with a few of the old entries moved out.
        auto import = ImportInChild::requestOfThisTest (home, package, home.getChildFile ("import.txt"));
        import.cutAtRename = 3;
        {
            auto child = ImportInChild::start (import);
            ASSERT_TRUE (child.has_value());
            // Killed on purpose: the exit status is 128 plus SIGKILL, and the import journal stays
            // behind.
            ASSERT_EQ (ImportInChild::waitFor (*child), 128 + SIGKILL);
        }
        ASSERT_TRUE (ImportJournal::exists (PathBytes::of (data)));

        // Set right by the first look of a process that opens no editor.
        auto look = ImportInChild::requestOfThisTest (home, package, home.getChildFile ("look.txt"));
        // A look-only run repairs the cut import. With cutAfterSwap it is killed at a removal
        // after the swap, so its own notice may never be recorded in this process.
        look.lookOnly = true;
        look.cutAfterSwap = c.killedOnceTheRecordWent;
        look.stepLog = home.getChildFile ("look.steps").getFullPathName().toStdString();
        {
            auto child = ImportInChild::start (look);
            ASSERT_TRUE (child.has_value());
            EXPECT_EQ (ImportInChild::waitFor (*child), c.killedOnceTheRecordWent ? 128 + SIGKILL : 0);
        }
        EXPECT_EQ (ImportInChild::stepLogOf (look).cut, c.killedOnceTheRecordWent ? "at a removal after the swap" : "");
        // In both cases the journal is gone after the look.
        EXPECT_FALSE (ImportJournal::exists (PathBytes::of (data)));

        // Nothing here knew of it until an editor opens.
        makeProcessor();
        MessagePump::run (5);
        // A new processor without an editor sees no waiting notice and shows nothing.
        EXPECT_FALSE (UserNotices::anyWaiting());
        EXPECT_TRUE (prompts.prompts.empty()) << allPrompts (prompts);

        auto& editor = openEditor (*processors.back());
        ASSERT_TRUE (runFrames (editor, 3));
        // The first editor gets one box naming the backup folder of the data folder.
        const auto boxes = boxesTitled (prompts, "Local data import completed");
        ASSERT_EQ (boxes.size(), 1u) << allPrompts (prompts);
        EXPECT_TRUE (boxes[0].text.contains (LocalDataManager (data).getBackupFolder().getFullPathName())) << boxes[0].text;
        EXPECT_EQ (prompts.prompts.size(), 1u) << allPrompts (prompts);

        // Told: no other editor tells it again, and nothing of it is kept.
        closeEditor (editor);
        auto& again = openEditor (makeProcessor());
        ASSERT_TRUE (runFrames (again, 3));
        EXPECT_EQ (prompts.prompts.size(), 1u) << allPrompts (prompts);
        // Once told, no import.notice.* file is left in the lock folder, so no later editor can
        // tell it again.
        EXPECT_TRUE (juce::File (PathBytes::asString (LockFolder::of (PathBytes::of (data))))
                         .findChildFiles (juce::File::findFiles, false, "import.notice.*")
                         .isEmpty());

        editors.clear();
        processors.clear();
    }
}
