#include "core/settings/DataFolder.h"
#include "core/settings/UserNotices.h"
#include "services/localdata/FolderRemoval.h"
#include "services/localdata/LocalDataManager.h"
#include "tests/common/FillingDisk.h"
#include "tests/common/HostilePackages.h"
#include "tests/common/MountedFolder.h"
#include "tests/common/SpecialFiles.h"
#include "tests/common/TestDataFolder.h"
#include "tests/common/UnreadableFile.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <set>

// Export, import and deletion of the data folder against a temporary one.

namespace
{
using Files = std::map<juce::String, juce::MemoryBlock>;

using HostilePackages::snapshot;

// A settings file the plug-in would load.
const juce::String newGlobal = "<SableMoorLabs><global sliderMode=\"1\"/></SableMoorLabs>";

void write (const juce::File& file, const juce::String& text)
{
    file.getParentDirectory().createDirectory();
    ASSERT_TRUE (file.replaceWithText (text));
}

// A zip built by hand, with entry names no export would write.
juce::File makeZip (const juce::File& where, const std::vector<std::pair<juce::String, juce::String>>& entries)
{
    juce::ZipFile::Builder builder;

    for (const auto& [name, text] : entries)
        builder.addEntry (new juce::MemoryInputStream (text.toRawUTF8(), text.getNumBytesAsUTF8(), true), 0, name,
                          juce::Time::getCurrentTime());

    juce::FileOutputStream out (where);
    out.setPosition (0);
    out.truncate();
    builder.writeToStream (out, nullptr);
    return where;
}

// Zip records read from the raw bytes: method and DOS time of each local header.
struct RawEntry
{
    juce::String name;
    int method;
    int dosTime, dosDate;
};

std::vector<RawEntry> readLocalHeaders (const juce::File& zip)
{
    juce::MemoryBlock data;
    zip.loadFileAsData (data);
    const auto* b = static_cast<const juce::uint8*> (data.getData());
    std::vector<RawEntry> entries;

    for (size_t i = 0; i + 30 <= data.getSize();)
    {
        if (juce::ByteOrder::littleEndianInt (b + i) != 0x04034b50)
            break;

        RawEntry e;
        e.method = juce::ByteOrder::littleEndianShort (b + i + 8);
        e.dosTime = juce::ByteOrder::littleEndianShort (b + i + 10);
        e.dosDate = juce::ByteOrder::littleEndianShort (b + i + 12);
        const auto compressed = juce::ByteOrder::littleEndianInt (b + i + 18);
        const auto nameLength = juce::ByteOrder::littleEndianShort (b + i + 26);
        const auto extraLength = juce::ByteOrder::littleEndianShort (b + i + 28);
        e.name = juce::String::fromUTF8 ((const char*) b + i + 30, nameLength);
        entries.push_back (e);
        i += 30u + (size_t) nameLength + (size_t) extraLength + (size_t) compressed;
    }

    return entries;
}

class LocalDataManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        root = juce::File (TestDataFolder::makeFresh());
        data = DataFolder::getFolder();
        write (data.getChildFile ("global.conf"), "<SableMoorLabs><global sliderMode=\"1\"/></SableMoorLabs>");
        write (data.getChildFile ("KVL Brackwater.conf"), "<SableMoorLabs><ui_scale scale=\"1.25\"/></SableMoorLabs>");
        write (data.getChildFile ("presets/Other Plugin.conf"), "<SableMoorLabs><other/></SableMoorLabs>");
        outside = root.getChildFile ("outside");
        write (outside.getChildFile ("keep.txt"), "not ours");
        manager = LocalDataManager (data);
    }

    juce::File root, data, outside;
    LocalDataManager manager { juce::File() };
};
} // namespace

TEST_F (LocalDataManagerTest, FoldersBesideTheDataFolder)
{
    EXPECT_EQ (manager.getDataFolder(), data);
    EXPECT_EQ (manager.getWorkFolder(), root.getChildFile ("Sable Moor Labs.temp"));
    EXPECT_EQ (manager.getBackupFolder(), root.getChildFile ("Sable Moor Labs.old"));
}

TEST_F (LocalDataManagerTest, ExportImportRoundTripIsByteForByte)
{
    const auto before = snapshot (data);
    const auto package = root.getChildFile ("package.zip");
    ASSERT_EQ (manager.exportTo (package).result, LocalDataManager::ExportResult::done);

    // The package: one stored entry per file, dated with the file's time.
    juce::ZipFile zip (package);
    ASSERT_EQ (zip.getNumEntries(), 3);
    std::map<juce::String, const juce::ZipFile::ZipEntry*> byName;

    for (int i = 0; i < zip.getNumEntries(); ++i)
        byName[zip.getEntry (i)->filename] = zip.getEntry (i);

    for (const auto* name : { "global.conf", "KVL Brackwater.conf", "presets/Other Plugin.conf" })
    {
        ASSERT_EQ (byName.count (name), 1u) << name;
        const auto fileTime = data.getChildFile (name).getLastModificationTime();
        // DOS times have a resolution of two seconds.
        EXPECT_LE (std::abs ((byName[name]->fileTime - fileTime).inSeconds()), 2.0) << name;
        EXPECT_EQ (byName[name]->uncompressedSize, data.getChildFile (name).getSize()) << name;
    }

    for (const auto& raw : readLocalHeaders (package))
        EXPECT_EQ (raw.method, 0) << raw.name << " is stored, not compressed";

    EXPECT_EQ (readLocalHeaders (package).size(), 3u);

    // Changed data comes back as exported, and the replaced data is kept.
    write (data.getChildFile ("global.conf"), "<SableMoorLabs><global sliderMode=\"0\"/></SableMoorLabs>");
    write (data.getChildFile ("added later.conf"), "x");
    const auto changed = snapshot (data);

    ASSERT_EQ (manager.importFrom (package).result, LocalDataManager::ImportResult::done);
    EXPECT_EQ (snapshot (data), before);
    EXPECT_EQ (snapshot (manager.getBackupFolder()), changed);
    EXPECT_FALSE (manager.getWorkFolder().exists()) << "the work folder is removed";
    EXPECT_EQ (snapshot (outside).size(), 1u);
}

TEST_F (LocalDataManagerTest, ExportWithoutGlobalConfWritesNothing)
{
    data.getChildFile ("global.conf").deleteFile();
    const auto package = root.getChildFile ("package.zip");
    EXPECT_EQ (manager.exportTo (package).result, LocalDataManager::ExportResult::noLocalData);
    EXPECT_FALSE (package.exists());
}

TEST_F (LocalDataManagerTest, FailedExportKeepsTheOldFileAndPacksNoLinks)
{
    // A target that cannot be replaced: a folder of that name with a file in it.
    const auto taken = root.getChildFile ("taken.zip");
    write (taken.getChildFile ("inside.txt"), "old");
    EXPECT_EQ (manager.exportTo (taken).result, LocalDataManager::ExportResult::writeFailed);
    EXPECT_EQ (taken.getChildFile ("inside.txt").loadFileAsString(), "old");
    EXPECT_EQ (root.findChildFiles (juce::File::findFiles, false, ".taken*").size(), 0) << "no temporary file left";

    // A target in a folder that does not exist.
    EXPECT_EQ (manager.exportTo (root.getChildFile ("missing/folder/package.zip")).result,
               LocalDataManager::ExportResult::writeFailed);
    EXPECT_FALSE (root.getChildFile ("missing").exists());

    // Links are not packed: nothing outside the data folder reaches a package.
    ASSERT_EQ (symlink (outside.getFullPathName().toRawUTF8(), data.getChildFile ("link").getFullPathName().toRawUTF8()),
               0);
    ASSERT_EQ (symlink ("/nowhere", data.getChildFile ("dangling").getFullPathName().toRawUTF8()), 0);
    const auto package = root.getChildFile ("package.zip");
    write (package, "the old package");
    ASSERT_EQ (manager.exportTo (package).result, LocalDataManager::ExportResult::done);
    juce::ZipFile zip (package);
    EXPECT_EQ (zip.getNumEntries(), 3);
    EXPECT_EQ (zip.getIndexOfFileName ("link/keep.txt"), -1);
}

TEST_F (LocalDataManagerTest, UnsafeOrInvalidPackagesLeaveTheDataFolderAlone)
{
    const auto before = snapshot (data);
    using R = LocalDataManager::ImportResult;

    struct Case
    {
        const char* what;
        std::vector<std::pair<juce::String, juce::String>> entries;
        R expected;
    };

    const Case cases[] = {
        { "parent reference", { { "global.conf", "g" }, { "../x", "escaped" } }, R::unpackFailed },
        { "nested parent reference", { { "global.conf", "g" }, { "presets/../../x", "escaped" } }, R::unpackFailed },
        { "absolute path", { { "global.conf", "g" }, { "/tmp/brackwater-absolute-x", "escaped" } }, R::unpackFailed },
        { "drive prefix", { { "global.conf", "g" }, { "C:/x", "escaped" } }, R::unpackFailed },
        { "UNC prefix", { { "global.conf", "g" }, { "\\\\server\\share\\x", "escaped" } }, R::unpackFailed },
        { "backslash parent", { { "global.conf", "g" }, { "..\\x", "escaped" } }, R::unpackFailed },
        { "no global.conf", { { "KVL Brackwater.conf", "c" } }, R::invalidPackage },
        { "global.conf in a subfolder", { { "sub/global.conf", "g" } }, R::invalidPackage },
    };

    for (const auto& c : cases)
    {
        const auto package = makeZip (root.getChildFile ("bad.zip"), c.entries);
        EXPECT_EQ (manager.importFrom (package).result, c.expected) << c.what;
        EXPECT_EQ (snapshot (data), before) << c.what;
        EXPECT_FALSE (manager.getWorkFolder().exists()) << c.what;
        EXPECT_FALSE (root.getChildFile ("x").exists()) << c.what;
        EXPECT_FALSE (juce::File ("/tmp/brackwater-absolute-x").exists()) << c.what;
        EXPECT_EQ (snapshot (outside).size(), 1u) << c.what;
    }

    // Not a zip at all.
    const auto text = root.getChildFile ("not a zip.zip");
    write (text, "plain text");
    EXPECT_EQ (manager.importFrom (text).result, R::invalidPackage);
    EXPECT_EQ (manager.importFrom (root.getChildFile ("missing.zip")).result, R::unpackFailed);
    EXPECT_EQ (snapshot (data), before);
}

TEST_F (LocalDataManagerTest, SymbolicLinkEntriesAreRefused)
{
    const auto before = snapshot (data);

    // A link entry: Unix mode 0120777 in the upper half of the external attributes.
    juce::MemoryOutputStream zipped;
    {
        const auto package = makeZip (root.getChildFile ("link.zip"), { { "global.conf", "g" }, { "evil", "/etc" } });
        juce::MemoryBlock bytes;
        package.loadFileAsData (bytes);
        auto* b = static_cast<juce::uint8*> (bytes.getData());

        // Mark the central directory record of "evil" as a link.
        for (size_t i = 0; i + 46 < bytes.getSize(); ++i)
        {
            if (juce::ByteOrder::littleEndianInt (b + i) == 0x02014b50
                && juce::String::fromUTF8 ((const char*) b + i + 46, 4) == "evil")
            {
                b[i + 5] = 3; // made by Unix
                const juce::uint32 attributes = 0120777u << 16;
                std::memcpy (b + i + 38, &attributes, 4);
            }
        }

        package.replaceWithData (bytes.getData(), bytes.getSize());

        juce::ZipFile check (package);
        ASSERT_EQ (check.getNumEntries(), 2);
        ASSERT_TRUE (check.getEntry (1)->isSymbolicLink);
    }

    EXPECT_EQ (manager.importFrom (root.getChildFile ("link.zip")).result, LocalDataManager::ImportResult::unpackFailed);
    EXPECT_EQ (snapshot (data), before);
    EXPECT_FALSE (manager.getWorkFolder().exists());
}

TEST_F (LocalDataManagerTest, StaleWorkFolderNeverReachesTheData)
{
    const auto package = root.getChildFile ("package.zip");
    ASSERT_EQ (manager.exportTo (package).result, LocalDataManager::ExportResult::done);

    // An interrupted run left files in the work folder, a global.conf among them.
    write (manager.getWorkFolder().getChildFile ("stale.conf"), "stale");
    write (manager.getWorkFolder().getChildFile ("global.conf"), "stale marker");

    ASSERT_EQ (manager.exportTo (package).result, LocalDataManager::ExportResult::done);
    juce::ZipFile zip (package);
    EXPECT_EQ (zip.getNumEntries(), 3);
    EXPECT_EQ (zip.getIndexOfFileName ("stale.conf"), -1);

    write (manager.getWorkFolder().getChildFile ("stale.conf"), "stale");
    const auto before = snapshot (data);
    ASSERT_EQ (manager.importFrom (package).result, LocalDataManager::ImportResult::done);
    EXPECT_EQ (snapshot (data), before);
    EXPECT_FALSE (data.getChildFile ("stale.conf").exists());

    // Without a global.conf of its own, a package stays invalid whatever the work folder held.
    write (manager.getWorkFolder().getChildFile ("global.conf"), "stale marker");
    EXPECT_EQ (manager.importFrom (makeZip (root.getChildFile ("bad.zip"), { { "a.conf", "a" } })).result,
               LocalDataManager::ImportResult::invalidPackage);
}

TEST_F (LocalDataManagerTest, ImportWhoseBackupFailsChangesNothing)
{
    const auto package = makeZip (root.getChildFile ("new.zip"), { { "global.conf", newGlobal } });
    const auto before = snapshot (data);

    // The backup folder would lie below a regular file: it cannot be made.
    write (root.getChildFile ("plain file"), "x");
    LocalDataManager blocked (data, root.getChildFile ("work"), root.getChildFile ("plain file/backup"));

    EXPECT_EQ (blocked.importFrom (package).result, LocalDataManager::ImportResult::backupFailed);
    EXPECT_EQ (snapshot (data), before);
    EXPECT_FALSE (root.getChildFile ("work").exists());
}

TEST_F (LocalDataManagerTest, ImportReplacesTheBackupWholly)
{
    write (manager.getBackupFolder().getChildFile ("older backup only.conf"), "old");
    const auto current = snapshot (data);

    const auto package = makeZip (root.getChildFile ("new.zip"), { { "global.conf", newGlobal } });
    ASSERT_EQ (manager.importFrom (package).result, LocalDataManager::ImportResult::done);
    EXPECT_EQ (snapshot (manager.getBackupFolder()), current);
    EXPECT_EQ (data.getChildFile ("global.conf").loadFileAsString(), newGlobal);
    EXPECT_EQ (snapshot (data).size(), 1u);
}

TEST_F (LocalDataManagerTest, DeleteRemovesOnlyTheDataFolder)
{
    // A link inside the data folder is removed as a link; its target stays.
    ASSERT_EQ (symlink (outside.getFullPathName().toRawUTF8(), data.getChildFile ("link").getFullPathName().toRawUTF8()),
               0);
    write (manager.getBackupFolder().getChildFile ("b.conf"), "b");

    EXPECT_EQ (manager.deleteAll().result, LocalDataManager::DeleteResult::deleted);
    EXPECT_FALSE (data.exists());
    EXPECT_EQ (snapshot (outside).size(), 1u);
    EXPECT_TRUE (manager.getBackupFolder().getChildFile ("b.conf").existsAsFile());
    EXPECT_EQ (manager.deleteAll().result, LocalDataManager::DeleteResult::nothingToDelete)
        << "nothing left to delete is no failure, and no deletion either";

    // A folder the system does not let go of (the kernel's view of this process) reports failure.
    EXPECT_EQ (LocalDataManager (juce::File ("/proc/self/fdinfo")).deleteAll().result, LocalDataManager::DeleteResult::failed);
}

TEST_F (LocalDataManagerTest, ALinkedDataFolderIsEmptiedWhereItLeadsAndStaysLinked)
{
    // The data lives in a synced folder; a link in it leads outside.
    const auto synced = root.getChildFile ("Synced/Sable Moor Labs");
    ASSERT_TRUE (synced.getParentDirectory().createDirectory());
    ASSERT_TRUE (data.moveFileTo (synced));
    ASSERT_EQ (symlink ("Synced/Sable Moor Labs", data.getFullPathName().toRawUTF8()), 0);
    ASSERT_EQ (symlink (outside.getFullPathName().toRawUTF8(), synced.getChildFile ("presets/link").getFullPathName().toRawUTF8()), 0);
    write (synced.getChildFile (".hidden.conf"), "hidden");

    // Only the link went, and the box said the data was deleted.
    EXPECT_EQ (manager.deleteAll().result, LocalDataManager::DeleteResult::deleted);
    EXPECT_TRUE (data.isSymbolicLink()) << "the link stays, as an import keeps it";
    EXPECT_TRUE (synced.isDirectory());
    EXPECT_EQ (synced.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0) << "what it held is gone";
    EXPECT_EQ (snapshot (outside).size(), 1u) << "a link inside is removed, never followed";
    EXPECT_EQ (manager.deleteAll().result, LocalDataManager::DeleteResult::deleted) << "an empty data folder";
}

TEST_F (LocalDataManagerTest, DeletionSaysWhatItFound)
{
    using D = LocalDataManager::DeleteResult;
    // Beside each case's own fresh data folder.
    const auto elsewhere = [this] { return root.getChildFile ("elsewhere"); };

    const struct
    {
        const char* what;
        std::function<bool()> make;
        D expected;
    } cases[] = {
        { "no data folder", [&] { return data.deleteRecursively(); }, D::nothingToDelete },
        { "a link to a folder that is gone",
          [&] { return data.deleteRecursively() && symlink ("gone", data.getFullPathName().toRawUTF8()) == 0; },
          D::nothingToDelete },
        { "a file of the user's in its place",
          [&] { return data.deleteRecursively() && data.replaceWithText ("the user's own"); }, D::notAFolder },
        { "a link to a file of the user's",
          [&] { return data.deleteRecursively() && elsewhere().replaceWithText ("the user's own")
                       && symlink (elsewhere().getFullPathName().toRawUTF8(), data.getFullPathName().toRawUTF8()) == 0; },
          D::notAFolder },
        { "links that go round in a circle",
          [&] { return data.deleteRecursively() && symlink (elsewhere().getFullPathName().toRawUTF8(), data.getFullPathName().toRawUTF8()) == 0
                       && symlink (data.getFullPathName().toRawUTF8(), elsewhere().getFullPathName().toRawUTF8()) == 0; },
          D::failed },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        SetUp();
        ASSERT_TRUE (c.make());
        const auto before = SpecialFiles::describe (data);
        const auto beforeElsewhere = SpecialFiles::describe (elsewhere());

        EXPECT_EQ (manager.deleteAll().result, c.expected);
        EXPECT_EQ (SpecialFiles::describe (data), before) << "left as it was";
        EXPECT_EQ (SpecialFiles::describe (elsewhere()), beforeElsewhere);
    }
}

TEST_F (LocalDataManagerTest, WriteAccessProbe)
{
    using Probe = LocalDataManager::ProbeResult;
    EXPECT_EQ (manager.probeWriteAccess().result, Probe::writable);
    EXPECT_FALSE (data.getChildFile (".tmp").exists()) << "the probe file is removed";

    // A data folder that cannot be a folder: a regular file in its place.
    const auto file = root.getChildFile ("file instead");
    write (file, "x");
    EXPECT_EQ (LocalDataManager (file).probeWriteAccess().result, Probe::notWritable);
    EXPECT_EQ (file.loadFileAsString(), "x");
}

namespace
{
// Runs a scope as an ordinary user: root may write into any folder, so its
// probe never needs a permission it lacks. Not root already: as it is.
class AsOrdinaryUser
{
public:
    static uid_t user() { return ::getuid() == 0 ? uid_t (65534) : ::getuid(); }

    AsOrdinaryUser()
    {
        if (::geteuid() == 0)
        {
            EXPECT_EQ (::seteuid (user()), 0);
        }
    }

    ~AsOrdinaryUser()
    {
        if (::getuid() == 0)
        {
            EXPECT_EQ (::seteuid (0), 0);
        }
    }
};

mode_t permissionsOf (const juce::File& folder)
{
    struct stat info {};
    return ::stat (folder.getFullPathName().toRawUTF8(), &info) == 0 ? info.st_mode & 07777 : 0;
}
} // namespace

TEST_F (LocalDataManagerTest, TheWriteProbeOpensAFolderToItsOwnerAloneAndOnlyWhenItMust)
{
    const struct
    {
        const char* what;
        mode_t mode;
        bool ownedByTheUser;
        bool writable;
        mode_t after;
    } cases[] = {
        { "read-only for everybody", 0555, true, true, 0755 },
        { "read-only, for its owner only", 0500, true, true, 0700 },
        { "readable by the group", 0550, true, true, 0750 },
        { "writable by its owner", 0755, true, true, 0755 },
        { "writable by its owner only", 0700, true, true, 0700 },
        // Another user's folder can only be made by root: then it is left alone,
        // and the settings page shows its warning box.
        { "another user's, read-only", 0555, false, false, 0555 },
    };

    for (const auto& c : cases)
    {
        if (! c.ownedByTheUser && ::getuid() != 0)
            continue; // no other owner can be given without root

        SCOPED_TRACE (c.what);
        SetUp();
        const auto user = AsOrdinaryUser::user();
        ASSERT_EQ (::chown (root.getFullPathName().toRawUTF8(), user, (gid_t) -1), 0);
        ASSERT_EQ (::chown (data.getFullPathName().toRawUTF8(), c.ownedByTheUser ? user : 0, (gid_t) -1), 0);
        ASSERT_EQ (::chmod (data.getFullPathName().toRawUTF8(), c.mode), 0);

        bool writable = false;
        {
            const AsOrdinaryUser asUser;
            writable = manager.probeWriteAccess().result == LocalDataManager::ProbeResult::writable;
        }

        EXPECT_EQ (writable, c.writable);
        EXPECT_EQ (permissionsOf (data), c.after) << std::oct << permissionsOf (data);
        EXPECT_FALSE (data.getChildFile (".tmp").exists());
        ::chmod (data.getFullPathName().toRawUTF8(), 0755);
    }
}

TEST_F (LocalDataManagerTest, ALinkedDataFolderIsExportedAndImportedThroughItsTarget)
{
    // The data lives in a synced folder; the data folder is a relative link to it.
    const auto synced = root.getChildFile ("Synced/Sable Moor Labs");
    ASSERT_TRUE (synced.getParentDirectory().createDirectory());
    ASSERT_TRUE (data.moveFileTo (synced));
    ASSERT_EQ (symlink ("Synced/Sable Moor Labs", data.getFullPathName().toRawUTF8()), 0);
    ASSERT_TRUE (data.isSymbolicLink());
    EXPECT_EQ (manager.getContentFolder(), std::optional<juce::File> (synced));
    const auto exported = snapshot (synced);

    const auto package = root.getChildFile ("package.zip");
    ASSERT_EQ (manager.exportTo (package).result, LocalDataManager::ExportResult::done);
    juce::ZipFile zip (package);
    EXPECT_EQ (zip.getNumEntries(), 3);
    EXPECT_GE (zip.getIndexOfFileName ("presets/Other Plugin.conf"), 0) << "named relative to the folder";

    write (synced.getChildFile ("global.conf"), newGlobal);
    write (synced.getChildFile ("added later.conf"), "<SableMoorLabs/>");
    const auto changed = snapshot (synced);

    const auto outcome = manager.importFrom (package);
    ASSERT_EQ (outcome.result, LocalDataManager::ImportResult::done) << outcome.reason;
    EXPECT_TRUE (data.isSymbolicLink()) << "the link stays a link";
    EXPECT_EQ (data.getNativeLinkedTarget(), "Synced/Sable Moor Labs");
    EXPECT_EQ (snapshot (synced), exported) << "the linked folder holds the imported data";
    EXPECT_EQ (snapshot (manager.getBackupFolder()), changed);
    EXPECT_FALSE (manager.getBackupFolder().isSymbolicLink());
    EXPECT_FALSE (manager.getWorkFolder().exists());
    EXPECT_EQ (snapshot (outside).size(), 1u);
}

TEST_F (LocalDataManagerTest, LinksThatGoRoundInACircleAreNoDataFolder)
{
    const auto other = root.getChildFile ("other link");
    ASSERT_TRUE (data.deleteRecursively());
    ASSERT_EQ (symlink (other.getFullPathName().toRawUTF8(), data.getFullPathName().toRawUTF8()), 0);
    ASSERT_EQ (symlink (data.getFullPathName().toRawUTF8(), other.getFullPathName().toRawUTF8()), 0);

    EXPECT_FALSE (manager.getContentFolder().has_value());
    EXPECT_EQ (manager.exportTo (root.getChildFile ("package.zip")).result, LocalDataManager::ExportResult::noLocalData);

    const auto package = makeZip (root.getChildFile ("new.zip"), { { "global.conf", newGlobal } });
    EXPECT_EQ (manager.importFrom (package).result, LocalDataManager::ImportResult::backupFailed);
    EXPECT_TRUE (data.isSymbolicLink());
    EXPECT_TRUE (other.isSymbolicLink());
}

TEST_F (LocalDataManagerTest, APackageThatIsNoFileIsTurnedAwayAtOnceAndSaysWhy)
{
    const auto before = snapshot (data);

    for (const auto& c : SpecialFiles::cases())
    {
        SCOPED_TRACE (c.what);
        const auto package = root.getNonexistentChildFile ("package", ".zip");
        ASSERT_TRUE (c.make (package, root.getChildFile ("elsewhere")));
        const auto thing = SpecialFiles::describe (package);

        const auto outcome = [&]
        {
            const SpecialFiles::HangWatch watch ("Importing a " + c.what);
            return manager.importFrom (package);
        }();

        // A file that claims 0 bytes shows no zip's end in its 0 bytes.
        const bool endless = c.what.find ("claims 0 bytes") != std::string::npos;
        EXPECT_EQ (outcome.result, endless ? LocalDataManager::ImportResult::invalidPackage
                                           : LocalDataManager::ImportResult::unpackFailed);
        EXPECT_TRUE (outcome.reason.contains (endless ? juce::String ("no zip file") : c.reason)) << outcome.reason;
        EXPECT_EQ (snapshot (data), before);
        EXPECT_FALSE (manager.getBackupFolder().exists());
        EXPECT_EQ (SpecialFiles::describe (package), thing);
    }
}

TEST_F (LocalDataManagerTest, APackageThatGrowsWhileItIsReadIsReadWithinItsLimitOrTurnedAway)
{
    const auto before = snapshot (data);
    const auto package = root.getChildFile ("growing.zip");
    const SpecialFiles::GrowingFile growing (package, std::string (65536, 'z'));

    for (int i = 0; i < 20; ++i)
    {
        const SpecialFiles::HangWatch watch ("Importing a growing package");
        EXPECT_NE (manager.importFrom (package).result, LocalDataManager::ImportResult::done);
        EXPECT_EQ (snapshot (data), before);
    }
}

TEST_F (LocalDataManagerTest, NamedPipesDevicesAndSocketsInTheDataFolderAreNeitherPackedNorCopied)
{
    // As a sync tool or a careless hand leaves them; each would stall a copy.
    for (const auto& c : SpecialFiles::cases())
    {
        if (c.what.find ("folder") != std::string::npos)
            continue; // folders and links to them are packed and copied by the tests above
        ASSERT_TRUE (c.make (data.getChildFile ("presets").getNonexistentChildFile ("thing", ""), root.getChildFile ("elsewhere")))
            << c.what;
    }

    const auto regularFiles = snapshot (data);
    const auto package = root.getChildFile ("package.zip");

    {
        const SpecialFiles::HangWatch watch ("Exporting a data folder with named pipes and devices in it");
        ASSERT_EQ (manager.exportTo (package).result, LocalDataManager::ExportResult::done);
    }

    juce::ZipFile zip (package);
    EXPECT_EQ (zip.getNumEntries(), (int) regularFiles.size()) << "the regular files alone";

    // The import's backup copies the regular files, byte for byte.
    {
        const SpecialFiles::HangWatch watch ("Importing over a data folder with named pipes and devices in it");
        const auto outcome = manager.importFrom (package);
        ASSERT_EQ (outcome.result, LocalDataManager::ImportResult::done) << outcome.reason;
    }

    EXPECT_EQ (snapshot (manager.getBackupFolder()), regularFiles);
    EXPECT_EQ (snapshot (data), regularFiles);
}

TEST_F (LocalDataManagerTest, AFileThatGrowsWhileTheFolderIsExportedOrBackedUpIsTakenAsFarAsItWent)
{
    const auto log = data.getChildFile ("presets/growing.log");
    const SpecialFiles::GrowingFile growing (log, std::string (4096, 'g'));
    ASSERT_TRUE (growing.holdsMoreThan (0)) << "the file did not grow";
    const auto package = root.getChildFile ("package.zip");

    {
        const SpecialFiles::HangWatch watch ("Exporting a folder with a growing file");
        ASSERT_EQ (manager.exportTo (package).result, LocalDataManager::ExportResult::done);
    }

    juce::ZipFile zip (package);
    const auto* entry = zip.getEntry ("presets/growing.log");
    ASSERT_NE (entry, nullptr);
    EXPECT_GT (entry->uncompressedSize, 0);
    EXPECT_LE (entry->uncompressedSize, log.getSize());

    {
        const SpecialFiles::HangWatch watch ("Importing over a folder with a growing file");
        const auto outcome = manager.importFrom (package);
        EXPECT_EQ (outcome.result, LocalDataManager::ImportResult::done) << outcome.reason;
    }

    EXPECT_GT (manager.getBackupFolder().getChildFile ("presets/growing.log").getSize(), 0) << "backed up as far as it went";
}

TEST_F (LocalDataManagerTest, AnExportOnANearlyFullDiskKeepsTheOldPackageAndSaysWhy)
{
    const auto package = root.getChildFile ("package.zip");
    ASSERT_EQ (manager.exportTo (package).result, LocalDataManager::ExportResult::done);
    const auto fullSize = package.getSize();

    for (const bool oldPackageThere : { true, false })
    {
        for (const std::int64_t bytesFree : { std::int64_t (0), std::int64_t (fullSize / 2), std::int64_t (fullSize - 1) })
        {
            SCOPED_TRACE (juce::String (bytesFree) + (oldPackageThere ? " bytes free, over an old package" : " bytes free"));
            package.deleteFile();

            if (oldPackageThere)
                write (package, "the old package");

            LocalDataManager::ExportOutcome outcome;
            {
                FillingDisk disk (bytesFree);
                outcome = manager.exportTo (package);
            }

            EXPECT_EQ (outcome.result, LocalDataManager::ExportResult::writeFailed);
            EXPECT_TRUE (outcome.reason.contains ("No space left on device")) << outcome.reason;
            EXPECT_EQ (oldPackageThere ? package.loadFileAsString() : juce::String(),
                       oldPackageThere ? "the old package" : "");
            EXPECT_EQ (package.exists(), oldPackageThere) << "no cut package where none was";
            EXPECT_EQ (root.findChildFiles (juce::File::findFiles, false, ".package*").size(), 0);
        }
    }
}

TEST_F (LocalDataManagerTest, AnImportOnANearlyFullDiskChangesNothing)
{
    // The package holds a file as large as the others together, so that a
    // disk with room for half of it fails in the middle of the unpacking.
    HostilePackages::Entries entries = { { "global.conf", HostilePackages::bytesOf (newGlobal) },
                                         { "big.dat", juce::MemoryBlock (20000, true) } };
    const auto package = root.getChildFile ("new.zip");
    ASSERT_TRUE (HostilePackages::writePackage (package, HostilePackages::zipOf (entries)));
    write (manager.getBackupFolder().getChildFile ("earlier backup.conf"), "kept");

    const auto dataBefore = snapshot (manager.getDataFolder());
    const auto backup = snapshot (manager.getBackupFolder());

    for (const std::int64_t bytesFree : { std::int64_t (0), std::int64_t (10000) })
    {
        SCOPED_TRACE (bytesFree);
        LocalDataManager::ImportOutcome outcome;
        {
            FillingDisk disk (bytesFree);
            outcome = manager.importFrom (package);
        }

        EXPECT_EQ (outcome.result, LocalDataManager::ImportResult::unpackFailed);
        EXPECT_TRUE (outcome.reason.contains ("No space left on device")) << outcome.reason;
        EXPECT_EQ (snapshot (manager.getDataFolder()), dataBefore);
        EXPECT_EQ (snapshot (manager.getBackupFolder()), backup) << "the earlier backup is kept";
        EXPECT_FALSE (manager.getWorkFolder().exists());
    }
}

TEST_F (LocalDataManagerTest, ABackupThatCannotBeCopiedWholeStopsTheImport)
{
    // A data folder linked to a mount point is backed up by copying (its
    // entries cannot leave their file system): room for the unpacked
    // package, not for the copy of the current data.
    const auto synced = root.getChildFile ("Synced/Sable Moor Labs");
    ASSERT_TRUE (synced.getParentDirectory().createDirectory());
    ASSERT_TRUE (data.moveFileTo (synced));
    ASSERT_EQ (symlink (synced.getFullPathName().toRawUTF8(), data.getFullPathName().toRawUTF8()), 0);
    const MountedFolder mounted ({ synced });
    write (synced.getChildFile ("large.conf"), "<SableMoorLabs>" + juce::String::repeatedString ("x", 50000) + "</SableMoorLabs>");
    write (manager.getBackupFolder().getChildFile ("earlier backup.conf"), "kept");

    const auto package = makeZip (root.getChildFile ("new.zip"), { { "global.conf", newGlobal } });
    const auto current = snapshot (synced);
    const auto backup = snapshot (manager.getBackupFolder());

    LocalDataManager::ImportOutcome outcome;
    {
        FillingDisk disk (20000);
        outcome = manager.importFrom (package);
    }

    EXPECT_EQ (outcome.result, LocalDataManager::ImportResult::backupFailed);
    EXPECT_TRUE (outcome.reason.contains ("No space left on device")) << outcome.reason;
    EXPECT_EQ (snapshot (synced), current);
    EXPECT_EQ (snapshot (manager.getBackupFolder()), backup) << "the earlier backup is back in its place";
    EXPECT_TRUE (data.isSymbolicLink());
    EXPECT_FALSE (manager.getWorkFolder().exists());
}

TEST_F (LocalDataManagerTest, AnImportSyncsOnceForAllItsFiles)
{
    HostilePackages::Entries entries = { { "global.conf", HostilePackages::bytesOf (newGlobal) } };

    for (int i = 0; i < 300; ++i)
        entries.push_back ({ "items/" + juce::String (i % 10) + "/item" + juce::String (i) + ".dat",
                             HostilePackages::bytesOf ("item " + juce::String (i)) });

    const auto package = root.getChildFile ("many.zip");
    ASSERT_TRUE (HostilePackages::writePackage (package, HostilePackages::zipOf (entries)));
    const auto current = snapshot (data);

    FillingDisk disk;
    const auto outcome = manager.importFrom (package);
    ASSERT_EQ (outcome.result, LocalDataManager::ImportResult::done) << outcome.reason;

    EXPECT_EQ (snapshot (data).size(), 301u);
    EXPECT_EQ (snapshot (manager.getBackupFolder()), current);
    EXPECT_EQ (disk.syncs, 0) << "no file is synced on its own";
    EXPECT_GE (disk.fileSystemSyncs, 1) << "the unpacked files reach the disk before they replace anything";
    EXPECT_LE (disk.fileSystemSyncs, 2) << "once for the files, once for the folder that took their place";
}

TEST_F (LocalDataManagerTest, AFileWhereTheDataFolderBelongsIsNeverDeleted)
{
    ASSERT_TRUE (data.deleteRecursively());
    write (data, "a file of the user's");
    write (manager.getBackupFolder().getChildFile ("earlier backup.conf"), "kept");
    const auto backup = snapshot (manager.getBackupFolder());

    const auto package = makeZip (root.getChildFile ("new.zip"), { { "global.conf", newGlobal } });
    const auto outcome = manager.importFrom (package);

    EXPECT_EQ (outcome.result, LocalDataManager::ImportResult::backupFailed);
    EXPECT_TRUE (outcome.reason.contains (data.getFullPathName())) << outcome.reason;
    EXPECT_TRUE (outcome.reason.contains ("a file, not a folder")) << outcome.reason;
    EXPECT_EQ (data.loadFileAsString(), "a file of the user's");
    EXPECT_EQ (snapshot (manager.getBackupFolder()), backup);
    EXPECT_FALSE (manager.getWorkFolder().exists());
}

TEST_F (LocalDataManagerTest, AnExportItsOwnImportWouldRefuseIsNotWritten)
{
    const auto sparse = [] (const juce::File& file, juce::int64 size)
    {
        ASSERT_TRUE (file.getParentDirectory().createDirectory());
        ASSERT_TRUE (file.create());
        ASSERT_EQ (truncate (file.getFullPathName().toRawUTF8(), (off_t) size), 0);
    };

    struct Case
    {
        const char* what;
        std::function<void (const juce::File&)> add;
        const char* because;
    };

    const Case cases[] = {
        { "a file over 16 MB", [&] (const juce::File& d) { sparse (d.getChildFile ("big.dat"), (16 << 20) + 1); },
          "big.dat" },
        { "over 64 MB in all",
          [&] (const juce::File& d)
          {
              for (int i = 0; i < 5; ++i)
                  sparse (d.getChildFile ("part" + juce::String (i) + ".dat"), 14 << 20);
          },
          "larger than 64.0 MB" },
        { "more than 10,000 files",
          [] (const juce::File& d)
          {
              for (int i = 0; i < 10000; ++i)
                  ASSERT_TRUE (d.getChildFile ("many/" + juce::String (i % 50) + "/" + juce::String (i)).create());
          },
          "10003 files" },
        { "a settings file the plug-in cannot load",
          [] (const juce::File& d) { write (d.getChildFile ("Other Plugin.conf"), "<SableMoorLabs><cut"); },
          "Other Plugin.conf" },
    };

    const auto package = root.getChildFile ("package.zip");

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        SetUp();
        c.add (data);
        write (package, "the old package");

        const auto outcome = manager.exportTo (package);
        EXPECT_EQ (outcome.result, LocalDataManager::ExportResult::refused);
        EXPECT_TRUE (outcome.reason.contains (c.because)) << outcome.reason;
        EXPECT_TRUE (outcome.reason.contains ("could not be imported again")) << outcome.reason;
        EXPECT_EQ (package.loadFileAsString(), "the old package");
    }
}

TEST_F (LocalDataManagerTest, AReplacedBackupGoesAfterTheImportHasReturnedAndALeftOneWithTheNextImport)
{
    const auto package = root.getChildFile ("package.zip");
    ASSERT_EQ (manager.exportTo (package).result, LocalDataManager::ExportResult::done);
    ASSERT_EQ (manager.importFrom (package).result, LocalDataManager::ImportResult::done);
    const auto firstBackup = snapshot (manager.getBackupFolder());

    // Ones that the end of a process cut short, left beside the backup: by this
    // release and by the previous one. Their files are in the data as well.
    const auto backupName = manager.getBackupFolder().getFileName();
    const auto left = manager.getBackupFolder().getSiblingFile (backupName + ".sml-replaced-00000000001f2e3d");
    const auto leftBefore = manager.getBackupFolder().getSiblingFile (backupName + ".replaced.1f2e3d");
    write (left.getChildFile ("presets/Other Plugin.conf"), "<SableMoorLabs/>");
    write (leftBefore.getChildFile ("global.conf"), "<SableMoorLabs/>");

    write (data.getChildFile ("added later.conf"), "x");
    const auto changed = snapshot (data);
    UserNotices::discardAll();
    ASSERT_EQ (manager.importFrom (package).result, LocalDataManager::ImportResult::done);
    EXPECT_EQ (snapshot (manager.getBackupFolder()), changed) << "the new backup is whole at once";

    FolderRemoval::finish();
    const auto siblings = manager.getBackupFolder().getParentDirectory().findChildFiles (
        juce::File::findFilesAndDirectories, false, backupName + ".*", juce::File::FollowSymlinks::no);
    EXPECT_TRUE (siblings.isEmpty()) << siblings[0].getFullPathName();
    EXPECT_NE (firstBackup, changed);
    EXPECT_FALSE (UserNotices::anyWaiting()) << "nothing was kept";
}

TEST_F (LocalDataManagerTest, AReplacedBackupThatHoldsWhatNothingElseHoldsIsKeptAndTheUserTold)
{
    // The backup an import replaces, and ones left beside it, each holding a
    // file that neither the data nor the new backup holds (a preset removed
    // since, the half of a data folder an earlier release's import was cut
    // short with): none is removed.
    write (manager.getBackupFolder().getChildFile ("presets/Only here.conf"), "<SableMoorLabs><only/></SableMoorLabs>");
    const auto backupName = manager.getBackupFolder().getFileName();
    const auto leftBefore = manager.getBackupFolder().getSiblingFile (backupName + ".replaced.1f2e3d");
    write (leftBefore.getChildFile ("half/of the data.conf"), "<SableMoorLabs><half/></SableMoorLabs>");
    const auto earlier = snapshot (manager.getBackupFolder());
    const auto half = snapshot (leftBefore);

    const auto package = makeZip (root.getChildFile ("new.zip"), { { "global.conf", newGlobal } });
    UserNotices::discardAll();
    ASSERT_EQ (manager.importFrom (package).result, LocalDataManager::ImportResult::done);
    FolderRemoval::finish();

    // Kept beside the backup under dated names, whole, and the user told where.
    const auto kept = manager.getBackupFolder().getParentDirectory().findChildFiles (
        juce::File::findDirectories, false, backupName + ".20*", juce::File::FollowSymlinks::no);
    ASSERT_EQ (kept.size(), 2);
    std::set<std::map<juce::String, juce::MemoryBlock>> keptSets { snapshot (kept[0]), snapshot (kept[1]) };
    EXPECT_EQ (keptSets, (std::set<std::map<juce::String, juce::MemoryBlock>> { earlier, half }));
    EXPECT_FALSE (leftBefore.exists());

    const auto notices = UserNotices::takeAll();
    ASSERT_EQ (notices.size(), 2u);

    for (const auto& notice : notices)
    {
        EXPECT_EQ (notice.title, "Earlier backup kept");
        EXPECT_TRUE (notice.text.contains (kept[0].getFullPathName()) || notice.text.contains (kept[1].getFullPathName()))
            << notice.text;
    }
}

namespace
{
// A folder of the data that this process may not look into, as a user's
// chmod or another program leaves one, for as long as it lives: "locked",
// holding a file of the user's.
struct LockedFolder
{
    const char* what;
    // The folder's permission bits while it is locked (the owner's included).
    mode_t mode;
};

const LockedFolder lockedFolders[] = {
    { "a folder that cannot be read", 0 },
    { "a folder whose files cannot be looked at", 0444 },
};

// The folder locked as the case says while this lives, and a plain folder
// again afterwards (for a user who is not root too).
class Locked
{
public:
    Locked (const LockedFolder& c, const juce::File& f) : folder (f), unreadable (std::make_unique<UnreadableFile> (f))
    {
        ::chmod (folder.getFullPathName().toRawUTF8(), c.mode);
    }

    ~Locked()
    {
        unreadable.reset();
        ::chmod (folder.getFullPathName().toRawUTF8(), 0755);
    }

private:
    juce::File folder;
    std::unique_ptr<UnreadableFile> unreadable;
};

// Whether the file inside is out of this thread's reach while the folder is locked.
bool outOfReach (const juce::File& inside)
{
    struct stat info {};
    return ::lstat (inside.getFullPathName().toRawUTF8(), &info) != 0 && errno == EACCES;
}
} // namespace

TEST_F (LocalDataManagerTest, AFolderThatCannotBeReadFailsTheExportInsteadOfBeingLeftOut)
{
    const auto locked = data.getChildFile ("presets/locked");
    write (locked.getChildFile ("mine.conf"), "<SableMoorLabs><mine/></SableMoorLabs>");
    const auto package = root.getChildFile ("package.zip");

    for (const auto& c : lockedFolders)
    {
        SCOPED_TRACE (c.what);
        write (package, "the old package");
        LocalDataManager::ExportOutcome outcome;

        {
            const Locked held (c, locked);
            ASSERT_TRUE (outOfReach (locked.getChildFile ("mine.conf")));
            outcome = manager.exportTo (package);
        }

        EXPECT_EQ (outcome.result, LocalDataManager::ExportResult::writeFailed);
        EXPECT_TRUE (outcome.reason.contains ("Permission denied")) << outcome.reason;
        EXPECT_TRUE (outcome.reason.contains (locked.getFullPathName())) << outcome.reason;
        EXPECT_EQ (package.loadFileAsString(), "the old package");
        EXPECT_EQ (root.findChildFiles (juce::File::findFiles, false, ".package*").size(), 0);
    }

    // Readable again, it is packed with the rest.
    ASSERT_EQ (manager.exportTo (package).result, LocalDataManager::ExportResult::done);
    EXPECT_GE (juce::ZipFile (package).getIndexOfFileName ("presets/locked/mine.conf"), 0);
}

TEST_F (LocalDataManagerTest, AFileThatCannotBeReadFailsTheExportAndIsNamed)
{
    const auto unreadableFile = data.getChildFile ("presets/notes.txt");
    write (unreadableFile, "the user's notes");
    const auto package = root.getChildFile ("package.zip");
    write (package, "the old package");
    LocalDataManager::ExportOutcome outcome;

    {
        const UnreadableFile unreadable (unreadableFile);
        ASSERT_TRUE (unreadable.isUnreadable());
        outcome = manager.exportTo (package);
    }

    EXPECT_EQ (outcome.result, LocalDataManager::ExportResult::writeFailed);
    EXPECT_TRUE (outcome.reason.contains (unreadableFile.getFullPathName())) << outcome.reason;
    EXPECT_TRUE (outcome.reason.contains ("Permission denied")) << outcome.reason;
    EXPECT_EQ (package.loadFileAsString(), "the old package");
}

TEST_F (LocalDataManagerTest, AFolderThatCannotBeReadStopsAnImportThatMustCopyTheBackup)
{
    // A data folder linked to a mount point is backed up by copying, which
    // would leave the locked folder's files out of the backup, then replace
    // the data.
    const auto synced = root.getChildFile ("Synced/Sable Moor Labs");
    ASSERT_TRUE (synced.getParentDirectory().createDirectory());
    ASSERT_TRUE (data.moveFileTo (synced));
    ASSERT_EQ (symlink ("Synced/Sable Moor Labs", data.getFullPathName().toRawUTF8()), 0);
    const MountedFolder mounted ({ synced });
    const auto locked = synced.getChildFile ("presets/locked");
    write (locked.getChildFile ("mine.conf"), "<SableMoorLabs><mine/></SableMoorLabs>");
    write (manager.getBackupFolder().getChildFile ("earlier backup.conf"), "kept");

    const auto package = makeZip (root.getChildFile ("new.zip"), { { "global.conf", newGlobal } });
    const auto current = snapshot (synced);
    const auto backup = snapshot (manager.getBackupFolder());

    for (const auto& c : lockedFolders)
    {
        SCOPED_TRACE (c.what);
        LocalDataManager::ImportOutcome outcome;

        {
            const Locked held (c, locked);
            outcome = manager.importFrom (package);
        }

        EXPECT_EQ (outcome.result, LocalDataManager::ImportResult::backupFailed);
        EXPECT_TRUE (outcome.reason.contains ("Permission denied")) << outcome.reason;
        EXPECT_TRUE (outcome.reason.contains (locked.getFullPathName())) << outcome.reason;
        EXPECT_EQ (snapshot (synced), current) << "every file of the data where it was";
        EXPECT_EQ (snapshot (manager.getBackupFolder()), backup) << "the earlier backup is back in its place";
        EXPECT_TRUE (data.isSymbolicLink());
        EXPECT_FALSE (manager.getWorkFolder().exists());
    }
}

TEST_F (LocalDataManagerTest, AFolderThatCannotBeReadGoesWholeIntoTheBackupWhenTheDataFolderIsMoved)
{
    // The data folder itself becomes the backup: nothing needs to be read.
    for (const auto& c : lockedFolders)
    {
        SCOPED_TRACE (c.what);
        SetUp();
        const auto locked = data.getChildFile ("presets/locked");
        write (locked.getChildFile ("mine.conf"), "<SableMoorLabs><mine/></SableMoorLabs>");
        const auto current = snapshot (data);
        const auto package = makeZip (root.getChildFile ("new.zip"), { { "global.conf", newGlobal } });
        LocalDataManager::ImportOutcome outcome;

        {
            const Locked held (c, locked);
            outcome = manager.importFrom (package);
        }

        EXPECT_EQ (outcome.result, LocalDataManager::ImportResult::done) << outcome.reason;
        EXPECT_EQ (data.getChildFile ("global.conf").loadFileAsString(), newGlobal);
        EXPECT_EQ (snapshot (manager.getBackupFolder()), current);
    }
}

//==============================================================================
// The kinds of folder the data may live in, and what an import and a deletion
// leave in each.

namespace
{
// What stands at the data folder's place, and where the data lives.
struct DataFolderKind
{
    const char* what;
    // The data folder is a link to root/"Synced/Sable Moor Labs", which holds the data.
    bool linked;
    // The folder holding the data is a mount point of this kind.
    std::optional<MountedFolder::Kind> mounted;
};

using MountKind = MountedFolder::Kind;

const DataFolderKind dataFolderKinds[] = {
    { "a plain folder", false, std::nullopt },
    { "a link to a folder on the same disk", true, std::nullopt },
    { "a mount point (a tmpfs, an encrypted folder)", false, MountKind::ownFileSystem },
    { "a bind mount", false, MountKind::bindMount },
    { "a link to a mount point", true, MountKind::ownFileSystem },
};

// Every entry below folder, hidden ones and folders included, links not followed.
int entriesBelow (const juce::File& folder)
{
    return folder.findChildFiles (juce::File::findFilesAndDirectories, true, "*", juce::File::FollowSymlinks::no)
        .size();
}

ino_t inodeOf (const juce::File& folder)
{
    struct stat info {};
    return ::stat (folder.getFullPathName().toRawUTF8(), &info) == 0 ? info.st_ino : 0;
}

mode_t modeOf (const juce::File& file)
{
    struct stat info {};
    return ::lstat (file.getFullPathName().toRawUTF8(), &info) == 0 ? info.st_mode & 07777 : 0;
}

std::string octal (mode_t mode)
{
    char text[16];
    std::snprintf (text, sizeof (text), "0%o", (unsigned) mode);
    return text;
}

juce::int64 bytesIn (const HostilePackages::Entries& entries)
{
    juce::int64 total = 0;

    for (const auto& entry : entries)
        total += (juce::int64) entry.second.getSize();

    return total;
}

juce::int64 bytesIn (const std::map<juce::String, juce::MemoryBlock>& files)
{
    juce::int64 total = 0;

    for (const auto& file : files)
        total += (juce::int64) file.second.getSize();

    return total;
}

std::map<juce::String, juce::MemoryBlock> filesOf (const HostilePackages::Entries& entries)
{
    std::map<juce::String, juce::MemoryBlock> files;

    for (const auto& [name, bytes] : entries)
        files[name] = bytes;

    return files;
}

// A package unlike the fixture's data: one file replaced, others new, one in a new folder.
HostilePackages::Entries otherData()
{
    return { { "global.conf", HostilePackages::bytesOf (newGlobal) },
             { "KVL Brackwater.conf", HostilePackages::bytesOf ("<SableMoorLabs><ui_scale scale=\"1.5\"/></SableMoorLabs>") },
             { "presets/Other Plugin.conf", HostilePackages::bytesOf ("<SableMoorLabs><imported/></SableMoorLabs>") },
             { "presets/New.conf", HostilePackages::bytesOf ("<SableMoorLabs><new/></SableMoorLabs>") },
             { "fresh/sub/x.conf", HostilePackages::bytesOf ("<SableMoorLabs><x/></SableMoorLabs>") } };
}

// The data folder made the kind the case names; the folder that holds the data.
juce::File arrangeDataFolder (const DataFolderKind& kind, const juce::File& root, const juce::File& data)
{
    if (! kind.linked)
        return data;

    const auto synced = root.getChildFile ("Synced/Sable Moor Labs");
    EXPECT_TRUE (synced.getParentDirectory().createDirectory());
    EXPECT_TRUE (data.moveFileTo (synced));
    EXPECT_EQ (symlink ("Synced/Sable Moor Labs", data.getFullPathName().toRawUTF8()), 0);
    return synced;
}
} // namespace

TEST_F (LocalDataManagerTest, AnImportReplacesWhatTheDataFolderHoldsWhateverKindOfFolderItIs)
{
    const auto entries = otherData();
    const auto imported = filesOf (entries);

    for (const auto& kind : dataFolderKinds)
    {
        SCOPED_TRACE (kind.what);
        SetUp();
        const auto content = arrangeDataFolder (kind, root, data);
        write (manager.getBackupFolder().getChildFile ("earlier backup.conf"), "kept until this import is done");
        const auto package = root.getChildFile ("other.zip");
        ASSERT_TRUE (HostilePackages::writePackage (package, HostilePackages::zipOf (entries)));
        const auto before = snapshot (content);
        const auto folderItself = inodeOf (content);

        std::optional<MountedFolder> mount;

        if (kind.mounted.has_value())
            mount.emplace (std::vector<juce::File> { content }, *kind.mounted);

        const auto outcome = manager.importFrom (package);
        FolderRemoval::finish();

        // Told: done. The data: the package's, byte for byte, and the previous data in the backup.
        EXPECT_EQ (outcome.result, LocalDataManager::ImportResult::done) << outcome.reason;
        EXPECT_EQ (outcome.reason, juce::String());
        EXPECT_EQ (snapshot (content), imported);
        EXPECT_EQ (snapshot (manager.getBackupFolder()), before);

        // The folder itself stays (a link stays a link), and nothing of the import's is left in it.
        EXPECT_EQ (inodeOf (content), folderItself);
        EXPECT_EQ (data.isSymbolicLink(), kind.linked);
        EXPECT_EQ (entriesBelow (content), (int) imported.size() + 3) << "the files and presets/, fresh/, fresh/sub/";
        EXPECT_FALSE (manager.getWorkFolder().exists());
        // Beside it only the settings locks' folder, which the import held as every save does.
        auto hidden = root.findChildFiles (juce::File::findFilesAndDirectories, false, ".*");
        hidden.removeFirstMatchingValue (root.getChildFile (".Sable Moor Labs.locks"));
        EXPECT_EQ (hidden.size(), 0);

        if (mount.has_value())
        {
            EXPECT_EQ (mount->refused, 0) << "the mount point was never asked to move";
        }

        // Again, over itself.
        const auto again = manager.importFrom (package);
        FolderRemoval::finish();
        EXPECT_EQ (again.result, LocalDataManager::ImportResult::done) << again.reason;
        EXPECT_EQ (snapshot (content), imported);
        EXPECT_EQ (snapshot (manager.getBackupFolder()), imported);
        EXPECT_EQ (entriesBelow (content), (int) imported.size() + 3);
    }
}

TEST_F (LocalDataManagerTest, AnImportIntoAFolderWhoseEntriesCannotLeaveItStopsWithoutLosingAByte)
{
    using R = LocalDataManager::ImportResult;
    const auto entries = otherData();

    struct Case
    {
        const char* what;
        // Bytes the disk takes: what the unpacking needs, the copy of the
        // current data for the backup, and, when the package was unpacked
        // beside the data folder, its copy into it.
        std::function<std::int64_t (std::int64_t package, std::int64_t current)> bytesFree;
        // An entry of the data is a mount point too.
        bool entryMounted;
        R expected;
        const char* because;
    };

    const Case cases[] = {
        { "no room for the backup's copy", [] (auto package, auto current) { return package + current / 2; }, false,
          R::backupFailed, "No space left on device" },
        { "an entry that is a mount point of its own", [] (auto, auto) { return FillingDisk::unlimited; }, true,
          R::swapRestored, "Device or resource busy" },
    };

    for (const auto& kind : dataFolderKinds)
    {
        if (! kind.mounted.has_value())
            continue; // their entries are renamed: no copy, nothing to fail here

        for (const auto& c : cases)
        {
            SCOPED_TRACE (juce::String (kind.what) + ", " + c.what);
            SetUp();
            const auto content = arrangeDataFolder (kind, root, data);
            write (manager.getBackupFolder().getChildFile ("earlier backup.conf"), "kept");
            const auto package = root.getChildFile ("other.zip");
            ASSERT_TRUE (HostilePackages::writePackage (package, HostilePackages::zipOf (entries)));
            const auto before = snapshot (content);
            const auto entriesBefore = entriesBelow (content);
            const auto backup = snapshot (manager.getBackupFolder());

            LocalDataManager::ImportOutcome outcome;
            {
                std::vector<juce::File> mountPoints { content };

                if (c.entryMounted)
                    mountPoints.push_back (content.getChildFile ("presets"));

                const MountedFolder mount (mountPoints, *kind.mounted);
                FillingDisk disk (c.bytesFree (bytesIn (entries), bytesIn (before)));
                outcome = manager.importFrom (package);
            }

            FolderRemoval::finish();
            EXPECT_EQ (outcome.result, c.expected) << outcome.reason;
            EXPECT_TRUE (outcome.reason.contains (c.because)) << outcome.reason;
            EXPECT_EQ (snapshot (content), before) << "every file where it was, byte for byte";
            EXPECT_EQ (entriesBelow (content), entriesBefore) << "nothing of the import's is left in it";
            EXPECT_EQ (snapshot (manager.getBackupFolder()), backup) << "the earlier backup is back in its place";
            EXPECT_EQ (data.isSymbolicLink(), kind.linked);
            EXPECT_FALSE (manager.getWorkFolder().exists());
        }
    }
}

TEST_F (LocalDataManagerTest, ABindMountCopiesThePackageInBesideTheDataOrChangesNothing)
{
    // A bind mount tells the same disk as the work folder's, so the package
    // is unpacked there and copied in beside the data: room for the
    // unpacking and the backup's copy, not for that one.
    const auto entries = otherData();
    const auto package = root.getChildFile ("other.zip");
    ASSERT_TRUE (HostilePackages::writePackage (package, HostilePackages::zipOf (entries)));
    write (manager.getBackupFolder().getChildFile ("earlier backup.conf"), "kept");
    const auto before = snapshot (data);
    const auto entriesBefore = entriesBelow (data);
    const auto backup = snapshot (manager.getBackupFolder());

    LocalDataManager::ImportOutcome outcome;
    {
        const MountedFolder mount ({ data }, MountKind::bindMount);
        FillingDisk disk (bytesIn (entries) + bytesIn (before) + bytesIn (entries) / 2);
        outcome = manager.importFrom (package);
    }

    FolderRemoval::finish();
    EXPECT_EQ (outcome.result, LocalDataManager::ImportResult::swapRestored) << outcome.reason;
    EXPECT_TRUE (outcome.reason.contains ("No space left on device")) << outcome.reason;
    EXPECT_EQ (snapshot (data), before);
    EXPECT_EQ (entriesBelow (data), entriesBefore);
    EXPECT_EQ (snapshot (manager.getBackupFolder()), backup);
    EXPECT_FALSE (manager.getWorkFolder().exists());
}

TEST_F (LocalDataManagerTest, DeletingAMountedDataFolderEmptiesItAndKeepsIt)
{
    for (const auto& kind : dataFolderKinds)
    {
        SCOPED_TRACE (kind.what);
        SetUp();
        const auto content = arrangeDataFolder (kind, root, data);
        write (content.getChildFile (".hidden/deep/file.conf"), "x");
        write (manager.getBackupFolder().getChildFile ("b.conf"), "b");

        std::optional<MountedFolder> mount;

        if (kind.mounted.has_value())
            mount.emplace (std::vector<juce::File> { content }, *kind.mounted);

        const auto outcome = manager.deleteAll();
        EXPECT_EQ (outcome.result, LocalDataManager::DeleteResult::deleted) << outcome.reason;
        EXPECT_EQ (outcome.reason, juce::String());

        // A plain folder goes; a link and a mount point stay, empty.
        const bool stays = kind.linked || kind.mounted.has_value();
        EXPECT_EQ (content.isDirectory(), stays);
        EXPECT_EQ (entriesBelow (content), 0);
        EXPECT_EQ (data.isSymbolicLink(), kind.linked);
        EXPECT_EQ (snapshot (outside).size(), 1u);
        EXPECT_TRUE (manager.getBackupFolder().getChildFile ("b.conf").existsAsFile());
    }
}

TEST_F (LocalDataManagerTest, ADeletionThatFailsSaysWhy)
{
    // The system's view of this process: nothing in it can be removed.
    const juce::File fdinfo ("/proc/self/fdinfo");
    const auto firstEntry = fdinfo.findChildFiles (juce::File::findFiles, false)[0];
    ASSERT_NE (::unlink (firstEntry.getFullPathName().toRawUTF8()), 0);
    const auto cause = juce::String::fromUTF8 (std::strerror (errno));

    const auto outcome = LocalDataManager (fdinfo).deleteAll();
    EXPECT_EQ (outcome.result, LocalDataManager::DeleteResult::failed);
    EXPECT_TRUE (outcome.reason.contains (cause)) << outcome.reason;
    EXPECT_TRUE (outcome.reason.contains ("could not be removed")) << outcome.reason;
}

namespace
{
// A disk that looks, at every write, at who may reach the file being
// written (the package unpacked, the backup or the package copied): some
// folder on its way from the test's root must let nobody but its owner in,
// as long as the file is being filled.
class WatchingDisk final : public SystemDiskWrites
{
public:
    explicit WatchingDisk (juce::File testRoot) : root (std::move (testRoot)), scoped (*this) {}

    long write (int fd, const void* bytes, std::size_t size) override
    {
        char path[PATH_MAX] {};
        const auto link = "/proc/self/fd/" + std::to_string (fd);

        if (::readlink (link.c_str(), path, sizeof (path) - 1) > 0)
        {
            const juce::File file (juce::String::fromUTF8 (path));
            bool shut = false;

            for (auto folder = file.getParentDirectory(); ! shut && folder.isAChildOf (root);
                 folder = folder.getParentDirectory())
                shut = (modeOf (folder) & 077) == 0;

            if (! shut)
                opened.add (file.getFullPathName());
        }

        return (long) ::write (fd, bytes, size);
    }

    int sync (int) override { return 0; }
    int syncFileSystem (int) override { return 0; }

    juce::StringArray opened;

private:
    juce::File root;
    ScopedOverride scoped;
};

// The process's umask for as long as this lives.
class ScopedUmask
{
public:
    explicit ScopedUmask (mode_t mask) : previous (::umask (mask)) {}
    ~ScopedUmask() { ::umask (previous); }

private:
    mode_t previous;
};
} // namespace

TEST_F (LocalDataManagerTest, AnImportGivesEachEntryTheAccessOfTheOneItReplacesAndOpensNothingWider)
{
    const ScopedUmask umask022 (022);
    const auto entries = otherData();

    struct Access
    {
        const char* what;
        mode_t folders, files;
        // What a new file gets: what it is made with (0644 under this umask), no more than the folder gives.
        mode_t newFiles;
    };

    const Access accesses[] = {
        { "private to its owner", 0700, 0600, 0600 },
        { "readable by the group", 0750, 0640, 0640 },
        { "readable by all", 0755, 0644, 0644 },
    };

    for (const auto& kind : dataFolderKinds)
    {
        for (const auto& access : accesses)
        {
            SCOPED_TRACE (juce::String (kind.what) + ", " + access.what);
            SetUp();
            const auto content = arrangeDataFolder (kind, root, data);

            for (const auto* name : { "global.conf", "KVL Brackwater.conf", "presets/Other Plugin.conf" })
                ASSERT_EQ (::chmod (content.getChildFile (name).getFullPathName().toRawUTF8(), access.files), 0);

            for (const auto& folder : { content.getChildFile ("presets"), content })
                ASSERT_EQ (::chmod (folder.getFullPathName().toRawUTF8(), access.folders), 0);

            const auto package = root.getChildFile ("other.zip");
            ASSERT_TRUE (HostilePackages::writePackage (package, HostilePackages::zipOf (entries)));

            std::optional<MountedFolder> mount;

            if (kind.mounted.has_value())
                mount.emplace (std::vector<juce::File> { content }, *kind.mounted);

            LocalDataManager::ImportOutcome outcome;
            juce::StringArray opened;
            {
                WatchingDisk disk (root);
                outcome = manager.importFrom (package);
                opened = disk.opened;
            }

            FolderRemoval::finish();
            ASSERT_EQ (outcome.result, LocalDataManager::ImportResult::done) << outcome.reason;
            EXPECT_TRUE (opened.isEmpty()) << opened.joinIntoString ("\n");

            const auto expectMode = [&] (const juce::File& file, mode_t expected)
            {
                EXPECT_EQ (modeOf (file), expected) << file.getFullPathName() << " is " << octal (modeOf (file));
            };

            // Replaced: as before. New: no more than the folder gives.
            expectMode (content, access.folders);
            expectMode (content.getChildFile ("presets"), access.folders);
            expectMode (content.getChildFile ("global.conf"), access.files);
            expectMode (content.getChildFile ("KVL Brackwater.conf"), access.files);
            expectMode (content.getChildFile ("presets/Other Plugin.conf"), access.files);
            expectMode (content.getChildFile ("presets/New.conf"), access.newFiles);
            expectMode (content.getChildFile ("fresh"), access.folders);
            expectMode (content.getChildFile ("fresh/sub"), access.folders);
            expectMode (content.getChildFile ("fresh/sub/x.conf"), access.newFiles);

            // The backup keeps the data's own.
            const auto backup = manager.getBackupFolder();
            expectMode (backup, access.folders);
            expectMode (backup.getChildFile ("presets"), access.folders);
            expectMode (backup.getChildFile ("global.conf"), access.files);
            expectMode (backup.getChildFile ("presets/Other Plugin.conf"), access.files);
        }
    }
}

TEST_F (LocalDataManagerTest, AnImportKeepsTheGroupOfTheFilesItReplacesOrCutsTheGroupsAccess)
{
    // Settings shared with a group (the user's own or another): group 4242,
    // which root may give and another user may not.
    const gid_t group = 4242;
    ASSERT_EQ (::chmod (data.getFullPathName().toRawUTF8(), 0750), 0);

    if (::getuid() == 0)
    {
        ASSERT_EQ (::chown (data.getChildFile ("global.conf").getFullPathName().toRawUTF8(), (uid_t) -1, group), 0);
    }

    ASSERT_EQ (::chmod (data.getChildFile ("global.conf").getFullPathName().toRawUTF8(), 0640), 0);
    struct stat old {};
    ASSERT_EQ (::stat (data.getChildFile ("global.conf").getFullPathName().toRawUTF8(), &old), 0);

    const auto package = makeZip (root.getChildFile ("new.zip"), { { "global.conf", newGlobal } });
    ASSERT_EQ (manager.importFrom (package).result, LocalDataManager::ImportResult::done);

    struct stat now {};
    ASSERT_EQ (::stat (data.getChildFile ("global.conf").getFullPathName().toRawUTF8(), &now), 0);
    EXPECT_EQ (now.st_uid, old.st_uid);

    if (now.st_gid == old.st_gid)
        EXPECT_EQ (now.st_mode & 0777, 0640u);
    else
        EXPECT_EQ (now.st_mode & 0777, 0600u) << "a group other than the old one gets no more than everybody";
}

TEST_F (LocalDataManagerTest, WhatAnInterruptedWriteLeftIsNeitherPackedNorUnpacked)
{
    struct Name
    {
        const char* path;
        bool userData;
    };

    // Only what the start's clean-up takes for the plug-in's own is left out,
    // by the same rule: at the data folder's top, the new files of writes of
    // settings files (and the previous release's of one of its two settings
    // files, standing beside it) and the folders of this data folder's
    // imports. Every other file is the user's, whatever it looks like (the
    // previous release's import folders included, which nothing must lose).
    const Name names[] = {
        { ".KVL Brackwater.conf.sml-write-1f2e3d4c5b6a7980.tmp", false },
        { ".global.conf.sml-write-00000000000000ab.tmp", false },
        { ".Sable Moor Labs.sml-incoming-00000000000012ab.tmp/global.conf", false }, // an import cut short
        { ".Sable Moor Labs.sml-aside-000000000000cafe.tmp/presets/a.conf", false },
        { ".KVL Brackwater.conf.1f2e3d4c5b6a7980.tmp", false }, // the previous release's, its settings file beside it
        // The plug-ins write nothing below the top.
        { "presets/.Other Plugin.conf.sml-write-0000000000000000.tmp", true },
        // Names that only look alike are the user's.
        { "notes.tmp", true },
        { ".x.zz.tmp", true },
        { "x.1a.tmp", true },
        { ".hidden.conf", true },
        { "presets/.1a.tmp", true },
        { ".notes.2024.tmp", true },
        { ".mix.cafe.tmp", true },
        { ".a.1.tmp", true },
        { ".session.20261214.tmp", true },
        { "presets/.session.20261214.tmp", true },
        { ".Other Plugin.conf.1f2e3d4c5b6a7980.tmp", true },           // the previous release never wrote that file
        { ".Sable Moor Labs.replaced.cafe.tmp/presets/a.conf", true }, // the previous release's import folders
    };

    int userFiles = 0;

    for (const auto& name : names)
    {
        write (data.getChildFile (name.path), "<SableMoorLabs><left/></SableMoorLabs>");
        userFiles += name.userData ? 1 : 0;
    }

    // Exported: the user's files alone.
    const auto package = root.getChildFile ("package.zip");
    ASSERT_EQ (manager.exportTo (package).result, LocalDataManager::ExportResult::done);
    {
        juce::ZipFile zip (package);
        EXPECT_EQ (zip.getNumEntries(), 3 + userFiles);

        for (const auto& name : names)
            EXPECT_EQ (zip.getIndexOfFileName (name.path) >= 0, name.userData) << name.path;
    }

    // A package made elsewhere that holds them (and the settings file the
    // previous release's new file belongs to): unpacked without them.
    const juce::String newSettings = "<SableMoorLabs><carried/></SableMoorLabs>";
    std::vector<std::pair<juce::String, juce::String>> entries { { "global.conf", newGlobal },
                                                                 { "KVL Brackwater.conf", newSettings } };

    for (const auto& name : names)
        entries.push_back ({ name.path, "<SableMoorLabs><carried/></SableMoorLabs>" });

    const auto carried = makeZip (root.getChildFile ("carried.zip"), entries);
    const auto outcome = manager.importFrom (carried);
    ASSERT_EQ (outcome.result, LocalDataManager::ImportResult::done) << outcome.reason;
    FolderRemoval::finish();

    EXPECT_EQ (data.getChildFile ("global.conf").loadFileAsString(), newGlobal);
    EXPECT_EQ (data.getChildFile ("KVL Brackwater.conf").loadFileAsString(), newSettings);

    for (const auto& name : names)
        EXPECT_EQ (data.getChildFile (name.path).existsAsFile(), name.userData) << name.path;

    EXPECT_EQ (snapshot (data).size(), 2u + (size_t) userFiles);

    // And the user's files of the data folder before are all in the backup.
    for (const auto& name : names)
    {
        if (name.userData)
        {
            EXPECT_TRUE (manager.getBackupFolder().getChildFile (name.path).existsAsFile()) << name.path;
        }
    }
}

namespace
{
// Files of the user's named as the plug-in names what it makes for a while,
// each where the plug-in never makes one: the writer's marker on a file that
// is no settings file, on a folder, or below the data folder's top; an
// import's marker on another folder's name, on a file, or below the top.
const char* const lookAlikes[] = {
    ".notes.txt.sml-write-0123456789abcdef.tmp",
    ".KVL Brackwater.conf.sml-write-0123456789abcdef.tmp/notes.txt",
    ".Photos.sml-aside-0123456789abcdef.tmp/photo.jpg",
    ".Photos.sml-incoming-0123456789abcdef.tmp/photo.jpg",
    ".Sable Moor Labs.sml-aside-0123456789abcdef.tmp",
    "presets/.KVL Brackwater.conf.sml-write-1a2b3c4d5e6f7a8b.tmp",
    "presets/.notes.txt.sml-write-0123456789abcdef.tmp",
    "Photos/.Sable Moor Labs.sml-aside-0123456789abcdef.tmp/photo.jpg",
    "Photos/.Sable Moor Labs.sml-incoming-0123456789abcdef.tmp/photo.jpg",
};

// What interrupted writes of the plug-in's settings files and an import of
// this data folder that ended left at its top: the plug-in's own.
const char* const ownLeftovers[] = {
    ".KVL Brackwater.conf.sml-write-1a2b3c4d5e6f7a8b.tmp",
    ".global.conf.sml-write-00000000000000ff.tmp",
    ".Sable Moor Labs.sml-aside-00000000000000aa.tmp/presets/a.conf",
};
} // namespace

TEST_F (LocalDataManagerTest, AUsersFileNamedLikeATemporaryIsExportedBackedUpAndImportedWhateverKindOfFolderItIsIn)
{
    const auto other = HostilePackages::zipOf (otherData());

    for (const auto& kind : dataFolderKinds)
    {
        SCOPED_TRACE (kind.what);
        SetUp();
        const auto content = arrangeDataFolder (kind, root, data);

        for (const auto* name : lookAlikes)
            write (content.getChildFile (name), juce::String ("the user's ") + name);

        const auto users = snapshot (content);

        for (const auto* name : ownLeftovers)
            write (content.getChildFile (name), "<SableMoorLabs><half");

        std::optional<MountedFolder> mount;

        if (kind.mounted.has_value())
            mount.emplace (std::vector<juce::File> { content }, *kind.mounted);

        // Exported: every file of the user's, and nothing of the plug-in's own.
        const auto exported = root.getChildFile ("exported.zip");
        const auto packed = manager.exportTo (exported);
        ASSERT_EQ (packed.result, LocalDataManager::ExportResult::done) << packed.reason;
        {
            juce::ZipFile zip (exported);
            std::set<juce::String> names;

            for (int i = 0; i < zip.getNumEntries(); ++i)
                names.insert (zip.getEntry (i)->filename);

            std::set<juce::String> expected;

            for (const auto& file : users)
                expected.insert (file.first);

            EXPECT_EQ (names, expected);
        }

        // Other data imported: every file of the user's in the backup, byte
        // for byte (none left out of a copy and removed with the entries put
        // aside), the data the package's.
        const auto otherPackage = root.getChildFile ("other.zip");
        ASSERT_TRUE (HostilePackages::writePackage (otherPackage, other));
        const auto replaced = manager.importFrom (otherPackage);
        FolderRemoval::finish();
        ASSERT_EQ (replaced.result, LocalDataManager::ImportResult::done) << replaced.reason;
        EXPECT_EQ (snapshot (content), filesOf (otherData()));
        const auto backup = snapshot (manager.getBackupFolder());

        for (const auto& [name, bytes] : users)
        {
            const auto kept = backup.find (name);
            EXPECT_TRUE (kept != backup.end() && kept->second == bytes) << name;
        }

        // The export imported again: every file of the user's is back where it was.
        const auto back = manager.importFrom (exported);
        FolderRemoval::finish();
        ASSERT_EQ (back.result, LocalDataManager::ImportResult::done) << back.reason;
        EXPECT_EQ (snapshot (content), users);
        EXPECT_EQ (snapshot (manager.getBackupFolder()), filesOf (otherData()));
    }
}

TEST_F (LocalDataManagerTest, AnImportIntoALinkedDataFolderWritesNoMoreThanOneIntoAPlainFolder)
{
    // The data folder holds many files, and so does the package: each file
    // of the package is written once, and nothing of the data is copied.
    HostilePackages::Entries entries = { { "global.conf", HostilePackages::bytesOf (newGlobal) } };

    for (int i = 0; i < 200; ++i)
        entries.push_back ({ "items/" + juce::String (i % 10) + "/item" + juce::String (i) + ".dat",
                             HostilePackages::bytesOf ("item " + juce::String (i)) });

    for (const bool linked : { false, true })
    {
        SCOPED_TRACE (linked ? "linked" : "plain");
        SetUp();

        for (int i = 0; i < 200; ++i)
            write (data.getChildFile ("held/" + juce::String (i % 10) + "/" + juce::String (i) + ".dat"), "held");

        const auto content = arrangeDataFolder (dataFolderKinds[linked ? 1 : 0], root, data);
        const auto package = root.getChildFile ("many.zip");
        ASSERT_TRUE (HostilePackages::writePackage (package, HostilePackages::zipOf (entries)));
        const auto before = snapshot (content);

        FillingDisk disk;
        const auto outcome = manager.importFrom (package);
        ASSERT_EQ (outcome.result, LocalDataManager::ImportResult::done) << outcome.reason;

        EXPECT_EQ (disk.bytesWritten, bytesIn (entries));
        EXPECT_EQ (snapshot (content), filesOf (entries));
        EXPECT_EQ (snapshot (manager.getBackupFolder()), before);
    }
}
