// The owner and group of the user's files when the plug-in rewrites them: a
// setting stored, a preset saved, the global settings list saved. A file
// keeps its owner, group and permission bits where this process may give
// them to the new file (as root may: a host run with sudo keeps the user's
// files the user's); where it may not and someone would lose the file by
// it, the file stays byte for byte as it was and the user is told why. The
// disk shows the files as other users' (tests/common/OwnerFakingDisk), so
// no test needs root.

#include <gtest/gtest.h>

#include "core/controller/ParamController.h"
#include "core/presets/ParamManager.h"
#include "core/settings/DataFolder.h"
#include "core/settings/FileOwners.h"
#include "core/settings/GlobalSettings.h"
#include "core/params/GlobalParamList.h"
#include "core/settings/PathBytes.h"
#include "core/settings/SettingsAccess.h"
#include "core/settings/UserNotices.h"
#include "core/settings/VerifiedFileWriter.h"
#include "tests/common/FreshSettingsTest.h"
#include "tests/common/HostileDocuments.h"
#include "tests/common/OwnerFakingDisk.h"
#include "tests/common/TestProductModel.h"

#include <functional>
#include <optional>

#include <sys/stat.h>
#include <unistd.h>

namespace
{
using Changes = OwnerFakingDisk::OwnerChanges;

constexpr uid_t nobody = 65534;
constexpr gid_t audio = 29;
constexpr uid_t anotherUser = 1000;

struct OwnerCase
{
    std::string what;
    mode_t mode;                                   // the old file's permission bits
    std::optional<std::pair<uid_t, gid_t>> shown;  // whose the old file shows as; the process's own when none
    Changes changes;                               // whether this process may give files away
    std::string told;                              // empty: the file is written
    std::optional<std::pair<uid_t, gid_t>> askedFor; // the owner and group the new file is to be given
};

std::vector<OwnerCase> ownerCases()
{
    const auto self = ::geteuid();
    const auto nobodyName = FileOwners::userName (nobody).toStdString();
    const auto audioName = FileOwners::groupName (audio).toStdString();

    return {
        { "nobody:audio 0640, rewritten by a process that may give files away (root)", 0640,
          std::make_pair (nobody, audio), Changes::allowed, "", std::make_pair (nobody, audio) },
        { "nobody:audio 0640, rewritten by a process that may not", 0640, std::make_pair (nobody, audio),
          Changes::refused, "it belongs to " + nobodyName, std::make_pair (nobody, audio) },
        { "a user's 0600 file, rewritten by a host run with sudo", 0600, std::make_pair (anotherUser, anotherUser),
          Changes::allowed, "", std::make_pair (anotherUser, anotherUser) },
        { "the user's own 0640 file in a group the user is not in", 0640, std::make_pair (self, audio),
          Changes::refused, "its group " + audioName + " may use it", std::make_pair (self, audio) },
        { "the user's own 0600 file in a group the user is not in", 0600, std::make_pair (self, audio),
          Changes::refused, "", std::make_pair (self, audio) },
        { "the user's own 0644 file in a group the user is not in", 0644, std::make_pair (self, audio),
          Changes::refused, "", std::make_pair (self, audio) },
        // Run as root, the new file is root's already.
        { "root's 0644 file, rewritten by a user who may not give it back", 0644, std::make_pair (uid_t (0), gid_t (0)),
          Changes::refused, "",
          self == 0 ? std::nullopt : std::optional<std::pair<uid_t, gid_t>> (std::make_pair (uid_t (0), gid_t (0))) },
        { "the user's own 0640 file", 0640, std::nullopt, Changes::refused, "", std::nullopt },
    };
}

// A rewrite through one of the plug-in's own ways of writing; its problem in
// words when it did not write.
struct Rewrite
{
    std::string what;
    juce::String fileName;
    std::function<std::optional<juce::String> (int round)> run;
};

const UserNotices::Notice* findNotice (const std::vector<UserNotices::Notice>& notices, const juce::File& file)
{
    for (const auto& n : notices)
        if (n.text.contains (file.getFullPathName()))
            return &n;

    return nullptr;
}

class OwnersKept : public FreshSettingsTest
{
};
} // namespace

TEST_F (OwnersKept, ARewriteKeepsOwnerGroupAndModeOrLeavesTheFileAndTellsWhy)
{
    for (const auto& c : ownerCases())
    {
        SCOPED_TRACE (c.what);
        freshSettings();

        // The user's files as a first start leaves them.
        ParamController controller (TestProductModel::makeManager(), GlobalSettings::productConfigFileName);
        SettingsAccess settings;
        GlobalParamList globals;
        globals.setFile();
        ASSERT_TRUE (settings.setSetting ("ui_scale", "scale", "1.25"));
        ASSERT_TRUE (controller.saveAsNewUserPreset ("Low mono"));
        ASSERT_TRUE (globals.save());

        const std::vector<Rewrite> rewrites {
            { "a setting stored", GlobalSettings::productConfigFileName,
              [&] (int round) -> std::optional<juce::String>
              {
                  if (settings.setSetting ("refreshRate", "fps", juce::String (20 + round)))
                      return std::nullopt;
                  return juce::String ("not written");
              } },
            { "a preset saved", GlobalSettings::productConfigFileName,
              [&] (int round) -> std::optional<juce::String>
              {
                  const auto saved = controller.saveAsNewUserPreset ("Mine " + juce::String (round));
                  return saved ? std::nullopt : std::optional<juce::String> (saved.getDetail());
              } },
            { "the global settings list saved", "global.conf",
              [&] (int round) -> std::optional<juce::String>
              {
                  globals.getParameter (GlobalParamList::mouseSensitivity)->setValue (1 + round, false);
                  return globals.save() ? std::nullopt : std::optional<juce::String> ("not written");
              } },
        };

        int round = 0;

        for (const auto& rewrite : rewrites)
        {
            SCOPED_TRACE (rewrite.what);
            ++round;
            const auto file = DataFolder::getFile (rewrite.fileName);
            const auto path = PathBytes::of (file);
            ASSERT_EQ (::chmod (path.c_str(), c.mode), 0);
            const auto before = HostileDocuments::fileBytes (file);
            UserNotices::discardAll();

            OwnerFakingDisk disk (c.changes);

            if (c.shown.has_value())
                disk.showAs (path, c.shown->first, c.shown->second);

            const auto problem = rewrite.run (round);

            struct stat after;
            ASSERT_EQ (::stat (path.c_str(), &after), 0);
            EXPECT_EQ (after.st_mode & 07777, c.mode) << "the permission bits kept";

            // The new file was to be given the old one's owner and group, and
            // until then nobody but its maker could read it.
            if (c.askedFor.has_value())
            {
                ASSERT_FALSE (disk.changes.empty());
                EXPECT_EQ (disk.changes.front().owner, c.askedFor->first);
                EXPECT_EQ (disk.changes.front().group, c.askedFor->second);
                EXPECT_EQ (disk.changes.front().modeMeanwhile & 077, 0u);
            }
            else
            {
                EXPECT_TRUE (disk.changes.empty());
            }

            const auto notices = UserNotices::takeAll();

            if (c.told.empty())
            {
                EXPECT_FALSE (problem.has_value()) << problem.value_or ("");
                EXPECT_FALSE (HostileDocuments::fileBytes (file) == before) << "rewritten";
                EXPECT_EQ (findNotice (notices, file), nullptr);
                continue;
            }

            EXPECT_TRUE (problem.has_value());
            EXPECT_TRUE (HostileDocuments::fileBytes (file) == before) << "byte for byte as it was";
            EXPECT_EQ (DataFolder::getFolder().findChildFiles (juce::File::findFiles, false, ".*.tmp").size(), 0);

            // The user hears why: in the notice for settings, in the save's result for a preset.
            if (rewrite.what == "a preset saved")
            {
                EXPECT_TRUE (problem->contains (c.told)) << *problem;
            }
            else
            {
                const auto* notice = findNotice (notices, file);
                ASSERT_NE (notice, nullptr);
                EXPECT_EQ (notice->title, "Settings not saved");
                EXPECT_TRUE (notice->text.contains (c.told)) << notice->text;
            }
        }
    }
}

TEST_F (OwnersKept, WhatRootMakesInAUsersFoldersIsGivenToThatUser)
{
    // A host run with sudo in a user's config folder: what this process
    // makes is root's, the folder it makes things in is the user's.
    const auto home = TestDataFolder::current();
    OwnerFakingDisk disk (Changes::allowed);
    disk.showEverythingElseAs (0, 0);
    disk.showAs (home, anotherUser, anotherUser);

    // The data folder.
    ASSERT_FALSE (DataFolder::prepare().has_value());
    ASSERT_EQ (disk.changes.size(), 1u);
    EXPECT_EQ (disk.changes[0].owner, anotherUser);
    EXPECT_EQ (disk.changes[0].group, anotherUser);

    // A new file in it.
    const auto folder = DataFolder::getFolder();
    const std::string text = "<SableMoorLabs/>";
    ASSERT_TRUE (VerifiedFileWriter::replaceFile (folder.getChildFile ("new.conf"), text.data(), text.size()));
    ASSERT_EQ (disk.changes.size(), 2u);
    EXPECT_EQ (disk.changes[1].owner, anotherUser);
    EXPECT_EQ (disk.changes[1].group, anotherUser);

    // One the user makes in their own folder stays as it is.
    disk.showEverythingElseAs (anotherUser, anotherUser);
    ASSERT_TRUE (VerifiedFileWriter::replaceFile (folder.getChildFile ("other.conf"), text.data(), text.size()));
    EXPECT_EQ (disk.changes.size(), 2u);
}
