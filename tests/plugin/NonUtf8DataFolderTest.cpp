// A data folder whose path is no UTF-8: XDG_CONFIG_HOME with a Latin-1 "é"
// (the byte 0xE9), as an older system names a user's folders. The path is
// used as the bytes it is: settings, presets and the global settings are
// read and saved there, a file that cannot be read is set aside beside
// itself, and nothing is made anywhere else (a path cut in the wrong place
// would make "…/K/.L Brackwater.conf.<hex>.tmp"). Bytes that juce::String
// cannot hold at all (an overlong UTF-8 form) make the folder unusable: the
// user is told once, and nothing is read or made anywhere.

#include "plugin/KvlHalyardAudioProcessor.h"

#include "core/settings/DataFolder.h"
#include "core/settings/GlobalSettings.h"
#include "core/settings/UserNotices.h"
#include "tests/common/FreshSettingsTest.h"
#include "tests/common/SpecialFiles.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include <dirent.h>
#include <sys/stat.h>

namespace
{
using Product = KvlHalyardAudioProcessor;

// Every entry under folder, its path relative to it, as bytes.
std::set<std::string> everythingUnder (const std::string& folder, const std::string& prefix = {})
{
    std::set<std::string> found;
    DIR* listing = ::opendir (folder.c_str());

    if (listing == nullptr)
        return found;

    while (const auto* entry = ::readdir (listing))
    {
        const std::string name (entry->d_name);

        if (name == "." || name == "..")
            continue;

        const auto relative = prefix + name;
        found.insert (relative);
        struct stat info;

        if (::lstat ((folder + "/" + name).c_str(), &info) == 0 && S_ISDIR (info.st_mode))
            for (const auto& inside : everythingUnder (folder + "/" + name, relative + "/"))
                found.insert (inside);
    }

    ::closedir (listing);
    return found;
}

std::string bytesOf (const std::string& path)
{
    std::ifstream in (path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

juce::String pathNoticeTexts (const std::vector<UserNotices::Notice>& notices)
{
    juce::String all;

    for (const auto& n : notices)
        all << n.title << ": " << n.text << "\n";

    return all;
}

class NonUtf8DataFolder : public FreshSettingsTest
{
protected:
    // XDG_CONFIG_HOME becomes base/<bytes> (not made yet).
    static std::string pointConfigHomeAt (const std::string& bytes)
    {
        base = TestDataFolder::current();
        const auto home = base + "/" + bytes;
        ::setenv ("XDG_CONFIG_HOME", home.c_str(), 1);
        GlobalSettings::release();
        return home;
    }

    static std::string base;
};

std::string NonUtf8DataFolder::base;
} // namespace

TEST_F (NonUtf8DataFolder, ALatin1PathIsReadAndWrittenAsTheBytesItIs)
{
    const auto home = pointConfigHomeAt ("caf\xE9/KVL");
    const auto data = home + "/Sable Moor Labs";

    {
        const SpecialFiles::HangWatch watch ("Working in a Latin-1 data folder");
        Product product;
        auto& controller = product.getParamController();
        EXPECT_TRUE (controller.saveAsNewUserPreset ("Low mono"));
        EXPECT_TRUE (controller.setSetting ("ui_scale", "scale", "1.50"));
        product.getGlobalParams().getParameter (GlobalParamList::mouseSensitivity)->setValue (42, false);
        EXPECT_TRUE (product.getGlobalParams().save());
    }

    EXPECT_FALSE (UserNotices::anyWaiting()) << pathNoticeTexts (UserNotices::takeAll());

    // The files, in the folder the bytes name, and nothing anywhere else.
    const std::set<std::string> expected {
        "caf\xE9",
        "caf\xE9/KVL",
        "caf\xE9/KVL/Sable Moor Labs",
        "caf\xE9/KVL/Sable Moor Labs/KVL Brackwater.conf",
        "caf\xE9/KVL/Sable Moor Labs/global.conf",
        "caf\xE9/KVL/.Sable Moor Labs.locks",
        "caf\xE9/KVL/.Sable Moor Labs.locks/KVL Brackwater.conf.lock",
        "caf\xE9/KVL/.Sable Moor Labs.locks/global.conf.lock",
        "caf\xE9/KVL/.Sable Moor Labs.locks/folder.claim",
    };
    EXPECT_EQ (everythingUnder (base), expected);

    const auto conf = bytesOf (data + "/KVL Brackwater.conf");
    EXPECT_NE (conf.find ("_Name_=\"Low mono\""), std::string::npos) << conf;
    EXPECT_NE (conf.find ("<ui_scale scale=\"1.50\"/>"), std::string::npos) << conf;
    EXPECT_NE (bytesOf (data + "/global.conf").find ("<mouseSensitivity>42</mouseSensitivity>"), std::string::npos);

    // The next start reads them back.
    GlobalSettings::release();
    Product next;
    juce::StringArray names;

    for (int i = 0; i < next.getNumPrograms(); ++i)
        names.add (next.getProgramName (i));

    EXPECT_TRUE (names.contains ("Low mono"));
    juce::String scale;
    EXPECT_TRUE (next.getParamController().getSetting ("ui_scale", "scale", scale));
    EXPECT_EQ (scale, "1.50");
    EXPECT_EQ (next.getGlobalParams().getIntValue (GlobalParamList::mouseSensitivity), 42);

    // A file that cannot be read is kept beside itself, and the user reads
    // the path as the text it is.
    {
        std::ofstream broken (data + "/KVL Brackwater.conf", std::ios::binary | std::ios::trunc);
        broken << "<SableMoorLabs><presets";
    }

    EXPECT_TRUE (next.getParamController().setSetting ("refreshRate", "fps", "30"));
    std::set<std::string> setAside;

    for (const auto& entry : everythingUnder (data))
        if (entry.rfind ("KVL Brackwater.conf.", 0) == 0 && entry.size() > 4 && entry.substr (entry.size() - 4) == ".bak")
            setAside.insert (entry);

    ASSERT_EQ (setAside.size(), 1u);
    EXPECT_EQ (bytesOf (data + "/" + *setAside.begin()), "<SableMoorLabs><presets");

    const auto notices = UserNotices::takeAll();
    ASSERT_EQ (notices.size(), 1u) << pathNoticeTexts (notices);
    EXPECT_EQ (notices[0].title, "Settings file set aside");
    EXPECT_TRUE (notices[0].text.contains (juce::CharPointer_UTF8 ("caf\xc3\xa9/KVL/Sable Moor Labs/KVL Brackwater.conf")))
        << notices[0].text;
}

TEST_F (NonUtf8DataFolder, APathJuceCannotHoldIsToldOnceAndNothingIsReadOrMade)
{
    // "\xC1\xA1" is "!" in an overlong form: JUCE would read it as one byte
    // and keep two.
    pointConfigHomeAt ("\xC1\xA1 settings");

    {
        const SpecialFiles::HangWatch watch ("Working in a data folder JUCE cannot name");
        Product product;
        auto& controller = product.getParamController();
        EXPECT_FALSE (controller.setSetting ("ui_scale", "scale", "1.50"));

        // Kept in memory all the same.
        juce::String scale;
        EXPECT_TRUE (controller.getSetting ("ui_scale", "scale", scale));
        EXPECT_EQ (scale, "1.50");

        const auto saved = controller.saveAsNewUserPreset ("Low mono");
        EXPECT_FALSE (saved);
        EXPECT_TRUE (saved.getDetail().contains ("overlong")) << saved.getDetail();
        EXPECT_FALSE (product.getGlobalParams().save());
    }

    EXPECT_TRUE (everythingUnder (base).empty());

    // Told once, whatever was tried.
    auto notices = UserNotices::takeAll();
    ASSERT_EQ (notices.size(), 1u) << pathNoticeTexts (notices);
    EXPECT_EQ (notices[0].title, "Settings cannot be saved");
    EXPECT_TRUE (notices[0].text.contains ("overlong")) << notices[0].text;

    {
        Product again;
        EXPECT_FALSE (again.getParamController().setSetting ("ui_scale", "scale", "1.25"));
    }

    EXPECT_FALSE (UserNotices::anyWaiting()) << pathNoticeTexts (UserNotices::takeAll());
    EXPECT_TRUE (everythingUnder (base).empty());
}
