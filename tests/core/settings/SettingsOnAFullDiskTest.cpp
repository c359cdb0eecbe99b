/*
 * Runs the settings and preset code against disks that fill up during a write, against settings
 * files spoiled on disk, and against settings files reached through symbolic links. Before each
 * case the fixture builds a fresh data folder and a processor holding five user presets, a UI
 * scale and a slider mode, so each loop round starts from the same bytes. A test takes a snapshot
 * of a file's bytes and runs writes inside a scoped FillingDisk block. It then checks the return
 * value, that the bytes are unchanged, the queued UserNotices, and what a newly built processor or
 * reader loads back.
 */
#include <gtest/gtest.h>

#include "core/controller/ParamController.h"
#include "core/presets/ParamManager.h"
#include "core/settings/DataFolder.h"
#include "core/settings/GlobalSettings.h"
#include "core/settings/SettingsAccess.h"
#include "core/settings/UserNotices.h"
#include "core/settings/XmlFileFormat.h"
#include "tests/common/FillingDisk.h"
#include "tests/common/FreshSettingsTest.h"
#include "tests/common/HostileDocuments.h"
#include "tests/common/UnreadableFile.h"
#include "tests/core/processor/TestProductProcessor.h"

#include <functional>
#include <memory>

// A user whose disk fills up: five user presets, UI scale 125 %, slider mode
// "linear". Whatever fails to be written leaves every file byte for byte as
// it was, the caller hears of it and the user is told (a notice waits for the
// next editor); and nothing is ever written that the plug-in's own reader
// would refuse.

namespace
{
// Path of the product's config file, which holds both the settings and the user presets, as the
// tests below check on its bytes.
juce::File productConfOnDisk()
{
    return DataFolder::getFile (GlobalSettings::productConfigFileName);
}

// Path of the separate file that the global parameter list saves to.
juce::File globalSettingsFileOnDisk()
{
    return DataFolder::getFile ("global.conf");
}

std::string bytesOnDisk (const juce::File& file)
{
    return HostileDocuments::fileBytes (file);
}

// Joins each notice as "title: text" on its own line, for failure messages. An empty list gives an
// empty string, which the told-once check in the unreadable-file test compares against.
juce::String noticeTexts (const std::vector<UserNotices::Notice>& notices)
{
    juce::StringArray lines;

    for (const auto& n : notices)
        lines.add (n.title + ": " + n.text);

    return lines.joinIntoString ("\n");
}

class SettingsOnAFullDisk : public FreshSettingsTest
{
protected:
    void SetUp() override { startUser(); }

    // A fresh data folder and a processor with the user's presets and settings.
    void startUser()
    {
        // Called again from loop bodies, so the previous processor is released before the folder
        // is reset and a new one is built.
        processor.reset();
        freshSettings();
        processor = std::make_unique<TestProductProcessor>();
        auto& c = controller();

        // Each round sets gain to 0.1, 0.2 … 0.5 and saves into the next free user slot. The tests
        // expect these as "Mine 0" to "Mine 4" in slots 8 to 12, with slot 13 left empty.
        for (int i = 0; i < 5; ++i)
        {
            c.setParameterWithUndo (TestProductProcessor::gain, 0.1f * (float) (i + 1));
            ASSERT_TRUE (c.saveAsUserPreset (c.findFreeUserSlot(), "Mine " + juce::String (i)));
        }

        // Sets the product-file setting and the global slider mode (1.0) that later tests change.
        // The notices setup queued are then drained, so counts in the tests start at zero.
        ASSERT_TRUE (c.setSetting ("ui_scale", "scale", "1.25"));
        auto& globals = processor->getGlobalParams();
        globals[GlobalParamList::sliderMode].setValue (1.0, false);
        ASSERT_TRUE (globals.save());
        (void) UserNotices::takeAll();
    }

    void TearDown() override
    {
        processor.reset();
        FreshSettingsTest::TearDown();
    }

    ParamController& controller() { return processor->getParamController(); }

    // Covers the five user presets and the first empty slot, so a changed preset or a filled sixth
    // slot shows up.
    std::vector<juce::String> presetNames()
    {
        std::vector<juce::String> names;

        for (int slot = 8; slot < 14; ++slot)
            names.push_back (processor->getProgramName (slot));

        return names;
    }

    // A disk condition: a label for SCOPED_TRACE and the free bytes to allow, computed from the
    // file about to be written.
    struct Disk
    {
        const char* what;
        std::function<std::int64_t (const juce::File&)> bytesFree;
    };

    // A full disk, and one with room for only part of the file's new form
    // (which is never smaller than half the old one).
    static std::vector<Disk> nearlyFullDisks()
    {
        // For a 2,000-byte file the second entry allows 1,000 bytes. The new form needs at least
        // that much, so the write can start but not finish.
        return { { "full", [] (const juce::File&) { return std::int64_t (0); } },
                 { "space for part of the file", [] (const juce::File& f) { return f.getSize() / 2; } } };
    }

    // Rebuilt by startUser and reset in TearDown before the base class cleans up.
    std::unique_ptr<TestProductProcessor> processor;
};
} // namespace

TEST_F (SettingsOnAFullDisk, ASettingThatCannotBeWrittenLeavesTheFileAndIsToldOnce)
{
    // Together with the entry added below, the disks cover failure at the first byte, midway and
    // at the last byte, so no partial file may survive at any point.
    auto disks = nearlyFullDisks();
    // The new form is no smaller than the old: one byte short of it.
    disks.push_back ({ "space for all but the last byte", [] (const juce::File& f) { return f.getSize() - 1; } });

    for (const auto& disk : disks)
    {
        SCOPED_TRACE (disk.what);
        startUser();
        const auto before = bytesOnDisk (productConfOnDisk());

        {
            // Free space is sized from the file before either write. Both setSetting calls run on
            // the limited disk, and the block's end lifts the limit for the rest of the round.
            FillingDisk filling (disk.bytesFree (productConfOnDisk()));
            EXPECT_FALSE (controller().setSetting ("ui_scale", "scale", "1.50"));
            EXPECT_FALSE (controller().setSetting ("refreshRate", "fps", "30"));
        }

        EXPECT_TRUE (bytesOnDisk (productConfOnDisk()) == before) << "byte for byte as it was";
        // The ".*" pattern matches dot-named files, so a temporary file left beside the config
        // after a failed write would make the count non-zero.
        EXPECT_EQ (DataFolder::getFolder().findChildFiles (juce::File::findFiles, false, ".*").size(), 0);

        // Told once for both, naming the file and why.
        const auto notices = UserNotices::takeAll();
        // Two failed writes give one notice: while the disk stays full, the user is not told
        // again.
        ASSERT_EQ (notices.size(), 1u) << noticeTexts (notices);
        EXPECT_EQ (notices[0].title, "Settings not saved");
        EXPECT_TRUE (notices[0].text.contains (productConfOnDisk().getFullPathName())) << notices[0].text;
        EXPECT_TRUE (notices[0].text.contains ("No space left on device")) << notices[0].text;

        // In effect meanwhile, and written with the next setting that can be.
        juce::String value;
        // The refused value stays in effect in memory even though the file still holds 1.25.
        EXPECT_TRUE (controller().getSetting ("ui_scale", "scale", value));
        EXPECT_EQ (value, "1.50");
        // With space back, this write succeeds and carries both earlier unwritten values with it,
        // as the reread below checks.
        EXPECT_TRUE (controller().setSetting ("animations", "fast", "1"));
        // Releasing the shared settings makes the new SettingsAccess read the file rather than the
        // in-memory state.
        GlobalSettings::release();
        SettingsAccess reread;
        EXPECT_TRUE (reread.getSetting ("ui_scale", "scale", value));
        EXPECT_EQ (value, "1.50");
        EXPECT_TRUE (reread.getSetting ("refreshRate", "fps", value));
        EXPECT_EQ (value, "30");

        // Every preset is still in the file.
        TestProductProcessor again;
        // Slot 12 holds the fifth preset from startUser, so rewriting the shared file kept the
        // presets.
        EXPECT_EQ (again.getProgramName (12), "Mine 4");

        // Once the disk has let a write through, the next failure is told again.
        {
            // Zero bytes free. Because the write just before succeeded, this failure counts as new
            // and queues exactly one notice.
            FillingDisk filling (0);
            EXPECT_FALSE (controller().setSetting ("ui_scale", "scale", "1.00"));
        }

        EXPECT_EQ (UserNotices::takeAll().size(), 1u);
    }
}

TEST_F (SettingsOnAFullDisk, TheGlobalSettingsFileIsLeftAsItWasAndTheFailureTold)
{
    for (const auto& disk : nearlyFullDisks())
    {
        SCOPED_TRACE (disk.what);
        startUser();
        const auto before = bytesOnDisk (globalSettingsFileOnDisk());
        auto& globals = processor->getGlobalParams();
        // Changes slider mode from startUser's 1.0 to 0.0 without saving, so the save has
        // something to write.
        globals[GlobalParamList::sliderMode].setValue (0.0, false);

        {
            FillingDisk filling (disk.bytesFree (globalSettingsFileOnDisk()));
            EXPECT_FALSE (globals.save());
        }

        EXPECT_TRUE (bytesOnDisk (globalSettingsFileOnDisk()) == before);
        // The failed save leaves the change marked unsaved, so the retry below still writes it.
        EXPECT_TRUE (globals.hasUnsavedChange (GlobalParamList::sliderMode));

        const auto notices = UserNotices::takeAll();
        ASSERT_EQ (notices.size(), 1u) << noticeTexts (notices);
        EXPECT_EQ (notices[0].title, "Settings not saved");
        EXPECT_TRUE (notices[0].text.contains (globalSettingsFileOnDisk().getFullPathName())) << notices[0].text;

        ASSERT_TRUE (globals.save());
        // A separate list loads from the file, showing the retry reached disk.
        GlobalParamList reread;
        reread.setFile();
        EXPECT_EQ (reread.getIntValue (GlobalParamList::sliderMode), 0);
    }
}

TEST_F (SettingsOnAFullDisk, APresetOperationThatCannotBeWrittenChangesNothingAndSaysWhy)
{
    // prepare runs on a normal disk before the snapshot; only run is under FillingDisk, so writes
    // made during preparation are part of the expected bytes.
    struct Operation
    {
        const char* what;
        std::function<void (ParamController&)> prepare;
        std::function<PresetSaveResult (ParamController&)> run;
    };

    // Each operation rewrites the product file. Revert needs a stored Default to revert from, so
    // its prepare saves one first.
    const Operation operations[] = {
        { "save a sixth preset", [] (ParamController&) {},
          [] (ParamController& c) { return c.saveAsUserPreset (c.findFreeUserSlot(), "Sixth"); } },
        { "overwrite a preset",
          [] (ParamController& c)
          {
              // Slot 9 is "Mine 1"; the new gain gives saveCurrentPreset a change to write.
              c.setCurrentPreset (9);
              c.setParameterWithUndo (TestProductProcessor::gain, 0.9f);
          },
          [] (ParamController& c) { return c.saveCurrentPreset(); } },
        { "delete a preset", [] (ParamController& c) { c.setCurrentPreset (10); },
          [] (ParamController& c) { return c.deleteCurrentUserPreset(); } },
        { "store the Default", [] (ParamController&) {},
          [] (ParamController& c) { return c.saveAsDefaultPreset(); } },
        { "revert the Default", [] (ParamController& c) { ASSERT_TRUE (c.saveAsDefaultPreset()); },
          [] (ParamController& c) { return c.revertDefaultPreset(); } },
    };

    // Five operations times two disks gives ten rounds, each from a fresh startUser.
    for (const auto& operation : operations)
    {
        for (const auto& disk : nearlyFullDisks())
        {
            SCOPED_TRACE (juce::String (operation.what) + ", " + disk.what);
            startUser();
            operation.prepare (controller());
            const auto before = bytesOnDisk (productConfOnDisk());
            const auto names = presetNames();

            // Starts from an unrelated error, so the fileUnusable check below proves run replaced
            // the result.
            PresetSaveResult result = PresetSaveResult::failed (PresetSaveError::allUserSlotsInUse);
            {
                FillingDisk filling (disk.bytesFree (productConfOnDisk()));
                result = operation.run (controller());
            }

            EXPECT_FALSE (result);
            // Each failure, whatever the operation, is reported as fileUnusable, with the system's
            // out-of-space message in the detail.
            EXPECT_EQ (result.getError(), std::optional (PresetSaveError::fileUnusable));
            EXPECT_TRUE (result.getDetail().contains ("No space left on device")) << result.getDetail();
            EXPECT_TRUE (bytesOnDisk (productConfOnDisk()) == before) << "byte for byte as it was";
            EXPECT_EQ (presetNames(), names);

            // The next start finds every preset as it was.
            TestProductProcessor again;
            // Slot 10 still holds "Mine 2" after the refused delete. Slot 13 keeps its empty-slot
            // name after the refused sixth save.
            EXPECT_EQ (again.getProgramName (10), "Mine 2");
            EXPECT_EQ (again.getProgramName (13), "USER006");
        }
    }
}

TEST_F (SettingsOnAFullDisk, NothingIsWrittenThatThePlugInsReaderWouldRefuse)
{
    // Another tool filled the file with 9,990 different names: the root, one
    // element and 9,988 attributes.
    juce::String text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<SableMoorLabs>\r\n  <filler";

    for (int i = 0; i < 9988; ++i)
        text << " n" << i << "=\"\"";

    text << "/>\r\n</SableMoorLabs>\r\n";
    processor.reset();
    freshSettings();
    ASSERT_TRUE (DataFolder::ensureExists());
    // The folder is created first. The text is written with no line-ending conversion, exactly as
    // built.
    ASSERT_TRUE (productConfOnDisk().replaceWithText (text, false, false, nullptr));

    // Parses with the same limits the plug-in uses for config files, so "parsed" means the plug-in
    // would accept the file.
    const auto readsBack = []
    {
        return XmlFileFormat::read (productConfOnDisk(), XmlFileFormat::configFileLimits()).result
               == XmlFileFormat::ReadResult::parsed;
    };

    ASSERT_TRUE (readsBack());
    SettingsAccess settings;

    // Two rewrites: readable after each, and the same size for the same content.
    ASSERT_TRUE (settings.setSetting ("ui_scale", "scale", "1.25"));
    EXPECT_TRUE (readsBack());
    // "1.25" and "1.50" have the same length, so equal sizes show the rewrite added nothing, such
    // as a duplicate element.
    const auto size = productConfOnDisk().getSize();
    ASSERT_TRUE (settings.setSetting ("ui_scale", "scale", "1.50"));
    EXPECT_TRUE (readsBack());
    EXPECT_EQ (productConfOnDisk().getSize(), size);

    // New names up to the reader's limit of 10,000 are written; the first
    // past it is refused, and left out, so that later writes still go through.
    for (int i = 0; i < 7; ++i)
        ASSERT_TRUE (settings.setSetting ("more", "k" + juce::String (i), "v")) << i;

    // The count now stands at exactly 10,000: 9,990 plus ui_scale and scale is 9,992, and "more"
    // with k0 to k6 adds 8.
    EXPECT_TRUE (readsBack());
    const auto atTheLimit = bytesOnDisk (productConfOnDisk());
    (void) UserNotices::takeAll();

    // k7 would be name 10,001, so the write is refused and the file keeps its bytes.
    EXPECT_FALSE (settings.setSetting ("more", "k7", "v"));
    EXPECT_TRUE (bytesOnDisk (productConfOnDisk()) == atTheLimit);
    juce::String value;
    EXPECT_FALSE (settings.getSetting ("more", "k7", value)) << "the refused change is not kept";

    const auto notices = UserNotices::takeAll();
    ASSERT_EQ (notices.size(), 1u) << noticeTexts (notices);
    EXPECT_EQ (notices[0].title, "Setting not saved");
    EXPECT_TRUE (notices[0].text.contains ("more than 10000 different names")) << notices[0].text;

    // The refused name was dropped from memory, so it does not block this later write.
    EXPECT_TRUE (settings.setSetting ("ui_scale", "scale", "1.00"));
    EXPECT_TRUE (readsBack());

    // A preset would bring new names too: refused, and the file still reads.
    GlobalSettings::release();
    // A new processor reads the full file. Saving into slot 8 would add preset names, so it fails
    // with a detail about names and leaves the bytes alone.
    TestProductProcessor user;
    const auto before = bytesOnDisk (productConfOnDisk());
    const auto saved = user.getParamController().saveAsUserPreset (8, "One too many");
    EXPECT_FALSE (saved);
    EXPECT_TRUE (saved.getDetail().contains ("different names")) << saved.getDetail();
    EXPECT_TRUE (bytesOnDisk (productConfOnDisk()) == before);
    EXPECT_TRUE (readsBack());
}

TEST_F (SettingsOnAFullDisk, AFileThatCannotBeReadIsToldOnceWithWhereItsCopyIs)
{
    struct Case
    {
        const char* what;
        // Plain function pointer, so either path helper can be used.
        juce::File (*file)();
        std::function<void (const juce::File&)> spoil;
        const char* title;  // of the first notice
        const char* words;  // in its text
        bool setAside;      // its copy is named
    };

    // Puts a non-empty folder at the file's path.
    const auto makeFolder = [] (const juce::File& f)
    {
        ASSERT_TRUE (f.deleteFile());
        ASSERT_TRUE (f.getChildFile ("inside").create());
    };

    // Spoiled or unreadable files are moved to a backup whose name appears in the notice. A folder
    // at the path is reported but not moved.
    const Case cases[] = {
        { "product file cut short", productConfOnDisk,
          [] (const juce::File& f) { ASSERT_TRUE (f.replaceWithText ("<SableMoorLabs><presets><preset _No_=\"1")); },
          "Settings file set aside", "not XML", true },
        { "product file unreadable", productConfOnDisk, [] (const juce::File&) {}, "Settings file set aside",
          "cannot be read", true },
        { "a folder in the product file's place", productConfOnDisk, makeFolder, "Settings file not read",
          "a folder, not a file", false },
        { "a folder in the global file's place", globalSettingsFileOnDisk, makeFolder, "Settings file not read",
          "a folder, not a file", false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        startUser();
        // The processor and shared settings are dropped after setup, so the next construction
        // reads the spoiled file afresh.
        processor.reset();
        GlobalSettings::release();
        const auto file = c.file();
        c.spoil (file);

        std::vector<UserNotices::Notice> notices;
        {
            std::unique_ptr<UnreadableFile> unreadable;

            // Only the unreadable case makes the file unreadable, and only for this block, which
            // surrounds the processor's construction.
            if (juce::String (c.what).contains ("unreadable"))
            {
                unreadable = std::make_unique<UnreadableFile> (file);
                ASSERT_TRUE (unreadable->isUnreadable());
            }

            processor = std::make_unique<TestProductProcessor>();
            notices = UserNotices::takeAll();
        }

        ASSERT_FALSE (notices.empty());
        EXPECT_EQ (notices[0].title, c.title) << noticeTexts (notices);
        EXPECT_TRUE (notices[0].text.contains (file.getFullPathName())) << notices[0].text;
        EXPECT_TRUE (notices[0].text.contains (c.words)) << notices[0].text;

        if (c.setAside)
        {
            // The backup is the file name, a middle part and ".bak"; exactly one must exist.
            const auto copies = DataFolder::getFolder().findChildFiles (juce::File::findFiles, false,
                                                                        file.getFileName() + ".*.bak");
            ASSERT_EQ (copies.size(), 1);
            EXPECT_TRUE (notices[0].text.contains (copies[0].getFullPathName())) << notices[0].text;
        }

        // Told once: another instance finding the same file says nothing new.
        GlobalSettings::release();
        // A second instance finds the same spoiled state but must queue no notice.
        TestProductProcessor another;
        EXPECT_EQ (noticeTexts (UserNotices::takeAll()), "");
    }
}

TEST_F (SettingsOnAFullDisk, SettingsFilesKeptElsewhereBehindLinksStayLinked)
{
    // A user who keeps the settings in a synced folder and links them in.
    const auto elsewhere = DataFolder::getFolder().getSiblingFile ("Synced settings");
    // Sibling of the data folder, so it lies outside the folder the settings code writes into.
    ASSERT_TRUE (elsewhere.createDirectory());

    for (const auto& linked : { productConfOnDisk(), globalSettingsFileOnDisk() })
    {
        const auto kept = elsewhere.getChildFile (linked.getFileName());
        // Moves each file into the synced folder and leaves a symbolic link at the old path
        // pointing to it.
        ASSERT_TRUE (linked.moveFileTo (kept));
        ASSERT_TRUE (kept.createSymbolicLink (linked, false));
    }

    ASSERT_TRUE (controller().setSetting ("ui_scale", "scale", "1.50"));
    ASSERT_TRUE (controller().saveAsUserPreset (controller().findFreeUserSlot(), "Mine 5"));
    auto& globals = processor->getGlobalParams();
    globals[GlobalParamList::sliderMode].setValue (0.0, false);
    ASSERT_TRUE (globals.save());

    for (const auto& linked : { productConfOnDisk(), globalSettingsFileOnDisk() })
    {
        // After the writes, both paths are still links to the same targets, so the writes went
        // through the links rather than replacing them with plain files.
        EXPECT_TRUE (linked.isSymbolicLink()) << linked.getFileName();
        EXPECT_EQ (linked.getLinkedTarget(), elsewhere.getChildFile (linked.getFileName()));
    }

    // Dot-named files here would be leftovers of a write made beside the real file.
    EXPECT_EQ (elsewhere.findChildFiles (juce::File::findFiles, false, ".*").size(), 0) << "no new file left over";
    EXPECT_TRUE (elsewhere.getChildFile (GlobalSettings::productConfigFileName).loadFileAsString().contains ("Mine 5"));

    processor.reset();
    GlobalSettings::release();
    // A new processor reading through the links sees the new preset in slot 13, the scale and the
    // slider mode.
    TestProductProcessor again;
    EXPECT_EQ (again.getProgramName (13), "Mine 5");
    juce::String value;
    EXPECT_TRUE (again.getParamController().getSetting ("ui_scale", "scale", value));
    EXPECT_EQ (value, "1.50");
    EXPECT_EQ (again.getGlobalParams()[GlobalParamList::sliderMode].getValue(), 0.0);
}
