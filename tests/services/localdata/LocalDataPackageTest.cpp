#include "core/settings/DataFolder.h"
#include "services/localdata/LocalDataManager.h"
#include "services/localdata/LocalDataPackage.h"
#include "core/settings/BoundedXml.h"
#include "tests/common/HostileDocuments.h"
#include "tests/common/HostilePackages.h"
#include "tests/common/TestDataFolder.h"

#include <gtest/gtest.h>

// Hostile import packages through the import the settings page runs: each is
// turned away with a reason, and nothing of the data folder changes.

namespace
{
using namespace HostilePackages;
using R = LocalDataManager::ImportResult;

class LocalDataPackageTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        root = juce::File (TestDataFolder::makeFresh());
        data = DataFolder::getFolder();
        write (data.getChildFile ("global.conf"), validSettingsText());
        write (data.getChildFile ("KVL Brackwater.conf"), "<SableMoorLabs><presets/></SableMoorLabs>");
        write (data.getChildFile ("presets/notes.txt"), "kept");
        manager = LocalDataManager (data);
    }

    static void write (const juce::File& file, const juce::String& text)
    {
        file.getParentDirectory().createDirectory();
        ASSERT_TRUE (file.replaceWithText (text));
    }

    juce::File package (const juce::MemoryBlock& bytes) const
    {
        const auto file = root.getChildFile ("package.zip");
        EXPECT_TRUE (writePackage (file, bytes));
        return file;
    }

    juce::File root, data;
    LocalDataManager manager { juce::File() };
};
} // namespace

TEST_F (LocalDataPackageTest, HostilePackagesChangeNothingAndSayWhy)
{
    for (const auto& c : cases())
    {
        // Each case on its own: one that got through must not fail the next.
        const auto before = snapshot (data);
        manager.getBackupFolder().deleteRecursively();
        const auto outcome = manager.importFrom (package (c.makePackage()));

        EXPECT_EQ (outcome.result, c.expected) << c.what << ": " << outcome.reason;
        EXPECT_TRUE (outcome.reason.contains (c.because)) << c.what << ": " << outcome.reason;
        EXPECT_FALSE (outcome.reason.containsAnyOf ("\r\n")) << c.what << ": one line, whatever the package holds";
        EXPECT_EQ (snapshot (data), before) << c.what;
        EXPECT_FALSE (manager.getWorkFolder().exists()) << c.what << ": the unpacked part is removed";
        EXPECT_FALSE (manager.getBackupFolder().exists()) << c.what << ": refused before the backup";
    }

    // After all of that, a sound package still goes in.
    const auto outcome = manager.importFrom (package (zipOf (validEntries())));
    EXPECT_EQ (outcome.result, R::done) << outcome.reason;
    EXPECT_EQ (data.getChildFile ("global.conf").loadFileAsString(), validSettingsText());
}

TEST_F (LocalDataPackageTest, DeclaredSizesAreCheckedBeforeAnythingIsUnpacked)
{
    const LocalDataPackage::Limits limits { 3, 100, 250 };
    const auto unpackInto = root.getChildFile ("unpacked");
    using Kind = LocalDataPackage::Refusal::Kind;

    struct Case
    {
        const char* what;
        Entries entries;
        std::optional<Kind> expected;
    };

    const juce::MemoryBlock hundred (100, true), hundredAndOne (101, true);
    const Case cases[] = {
        { "at every limit", { { "a", hundred }, { "b", hundred }, { "c", juce::MemoryBlock (50, true) } }, {} },
        { "an entry one byte over", { { "a", hundredAndOne } }, Kind::tooLarge },
        { "one byte over in all", { { "a", hundred }, { "b", hundred }, { "c", juce::MemoryBlock (51, true) } },
          Kind::tooLarge },
        { "one entry too many", { { "a", {} }, { "b", {} }, { "c", {} }, { "d", {} } }, Kind::tooLarge },
    };

    for (const auto& c : cases)
    {
        juce::MemoryInputStream in (zipOf (c.entries, 6), true);
        juce::ZipFile zip (in);
        const auto refusal = LocalDataPackage::checkDirectory (zip, limits);
        EXPECT_EQ (refusal.has_value() ? std::optional<Kind> (refusal->kind) : std::nullopt, c.expected) << c.what;
        EXPECT_FALSE (unpackInto.exists()) << c.what;
    }
}

TEST_F (LocalDataPackageTest, SizesAreEnforcedWhileUnpacking)
{
    const LocalDataPackage::Limits limits { 10, 1000, 1500 };
    const auto folder = root.getChildFile ("unpacked");
    using Kind = LocalDataPackage::Refusal::Kind;

    // Declared within the limits, but each yields more than it declares.
    for (const int level : { 0, 9 })
    {
        const auto zip = withDeclaredSize (zipOf ({ { "a.bin", juce::MemoryBlock (900, true) } }, level), "a.bin", 10);
        juce::MemoryInputStream in (zip, false);
        const auto checksums = LocalDataPackage::readChecksums (in);
        ASSERT_TRUE (checksums.has_value());
        juce::ZipFile reader (in);
        ASSERT_FALSE (LocalDataPackage::checkDirectory (reader, limits).has_value());

        folder.deleteRecursively();
        ASSERT_TRUE (folder.createDirectory());
        const auto refusal = LocalDataPackage::unpack (reader, *checksums, folder, "Sable Moor Labs", limits);
        ASSERT_TRUE (refusal.has_value()) << level;
        EXPECT_EQ (refusal->kind, Kind::tooLarge) << level;
        EXPECT_LE (folder.getChildFile ("a.bin").getSize(), 10) << "stops at the declared size";
    }

    // Honest sizes at the limits unpack whole, with the entries' times.
    const auto zip = zipOf ({ { "a.bin", juce::MemoryBlock (1000, true) }, { "sub/b.bin", juce::MemoryBlock (500, true) } },
                            9);
    juce::MemoryInputStream in (zip, false);
    const auto checksums = LocalDataPackage::readChecksums (in);
    ASSERT_TRUE (checksums.has_value());
    juce::ZipFile reader (in);
    folder.deleteRecursively();
    ASSERT_TRUE (folder.createDirectory());
    ASSERT_FALSE (LocalDataPackage::unpack (reader, *checksums, folder, "Sable Moor Labs", limits).has_value());
    EXPECT_EQ (folder.getChildFile ("a.bin").getSize(), 1000);
    EXPECT_EQ (folder.getChildFile ("sub/b.bin").getSize(), 500);
    EXPECT_EQ (folder.getChildFile ("a.bin").getLastModificationTime().getYear(), 2024);
}

TEST_F (LocalDataPackageTest, DamagedPackagesAreRefusedOrComeInWhole)
{
    // A package as a bad transfer or an attacker leaves it: after each import
    // either nothing changed, or every settings file in the data folder is
    // one the plug-in loads.
    const auto valid = zipOf (validEntries());
    HostileDocuments::Mutator mutator (std::string (static_cast<const char*> (valid.getData()), valid.getSize()), 29);
    int refused = 0;

    for (int i = 0; i < 300; ++i)
    {
        const auto bytes = mutator.next();
        const auto before = snapshot (data);
        const auto outcome = manager.importFrom (package (juce::MemoryBlock (bytes.data(), bytes.size())));

        if (outcome.result != R::done)
        {
            ++refused;
            EXPECT_TRUE (outcome.reason.isNotEmpty()) << i;
            EXPECT_EQ (snapshot (data), before) << i << ": " << outcome.reason;
            continue;
        }

        EXPECT_TRUE (data.getChildFile ("global.conf").existsAsFile()) << i;

        for (const auto& [name, content] : snapshot (data))
        {
            if (! name.endsWithIgnoreCase (".conf"))
                continue;

            auto parsed = BoundedXml::parseBytes (content.getData(), content.getSize(), BoundedXml::settingsFile);
            EXPECT_EQ (BoundedXml::getRefusal (BoundedXml::requireRoot (std::move (parsed), "SableMoorLabs")), nullptr)
                << i << ": " << name;
        }
    }

    EXPECT_GT (refused, 250) << "the checksums catch nearly every change";
    EXPECT_FALSE (manager.getWorkFolder().exists());
}
