/*
 * Tests VerifiedFileWriter, which writes or copies into a temporary beside the target and replaces
 * the target only when the whole content made it. The disk is a FillingDisk that limits free
 * space, counts syncs or makes them fail. Each test gets a fresh folder from the fixture; helpers
 * read a file back, build seeded byte patterns and list anything left beside the expected names.
 * The cases cover full disks, piecewise stream writes, failed syncs, special files at the target,
 * kept permissions, whole-or-nothing copies and the exact shape of temporary names.
 */
#include <gtest/gtest.h>

#include "core/settings/TemporaryNames.h"
#include "core/settings/VerifiedFileWriter.h"
#include "tests/common/FillingDisk.h"
#include "tests/common/SpecialFiles.h"
#include "tests/common/TestDataFolder.h"

#include <sys/stat.h>

// The one writer of the user's data on a disk that fills up: the old file
// stays byte for byte, nothing half-written is left, and the caller hears why.

namespace
{
class VerifiedFileWriterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fresh data folder per test with a "files" subfolder, so strayFiles sees only what the
        // test itself made.
        folder = juce::File (TestDataFolder::makeFresh()).getChildFile ("files");
        ASSERT_TRUE (folder.createDirectory());
    }

    static juce::MemoryBlock bytesOf (const juce::File& file)
    {
        juce::MemoryBlock block;
        file.loadFileAsData (block);
        return block;
    }

    // Seeded, so the bytes are reproducible; the tests give each content its own seed, so a
    // comparison shows which content a file holds.
    static juce::MemoryBlock pattern (size_t size, int seed)
    {
        juce::MemoryBlock block (size);
        juce::Random random (seed);

        for (size_t i = 0; i < size; ++i)
            block[i] = (char) random.nextInt (256);

        return block;
    }

    // Every name in the folder but the ones named.
    juce::StringArray strayFiles (const juce::StringArray& expected) const
    {
        juce::StringArray stray;

        // No ignore-hidden flag is passed, so hidden names are listed too, which is what lets a
        // leftover ".<name>...tmp" temporary show up; directories count as well.
        for (const auto& f : folder.findChildFiles (juce::File::findFilesAndDirectories, false, "*"))
            if (! expected.contains (f.getFileName()))
                stray.add (f.getFileName());

        return stray;
    }

    juce::File folder;
};
} // namespace

TEST_F (VerifiedFileWriterTest, AFullOrNearlyFullDiskLeavesTheOldFileAsItWas)
{
    const auto old = pattern (5000, 1);
    const auto replacement = pattern (9000, 2);

    struct Case
    {
        const char* what;
        std::int64_t bytesFree;
        bool written;
    };

    // The replacement is 9000 bytes, so 8999 free bytes fail by one byte and 9000 is the least
    // that succeeds.
    const Case cases[] = {
        { "full", 0, false },
        { "one block free", 4096, false },
        { "all but the last byte free", 8999, false },
        { "just enough", 9000, true },
        { "plenty", FillingDisk::unlimited, true },
    };

    // Every space case runs twice: over an existing 5000-byte file and where no file was.
    for (const bool oldFileThere : { true, false })
    {
        for (const auto& c : cases)
        {
            SCOPED_TRACE (juce::String (c.what) + (oldFileThere ? ", replacing a file" : ", a new file"));
            const auto target = folder.getChildFile ("KVL Brackwater.conf");
            // Removed first so each case starts from the same state, whatever the previous case
            // left.
            target.deleteFile();

            if (oldFileThere)
            {
                ASSERT_TRUE (target.replaceWithData (old.getData(), old.getSize()));
            }

            WriteResult result = WriteResult::failed ("not run");
            {
                // The space limit lives only for the write, so the checks below read files without
                // it.
                FillingDisk disk (c.bytesFree);
                result = VerifiedFileWriter::replaceFile (target, replacement.getData(), replacement.getSize());
            }

            EXPECT_EQ ((bool) result, c.written) << result.getProblem();
            // An empty list means the folder holds the target or nothing, so no temporary survived
            // either the failure or the rename.
            EXPECT_EQ (strayFiles ({ "KVL Brackwater.conf" }).joinIntoString (", "), "") << "no temporary file is left";

            if (c.written)
            {
                EXPECT_TRUE (bytesOf (target) == replacement);
                EXPECT_TRUE (result.getProblem().isEmpty());
                continue;
            }

            // A failure for lack of space carries the system's message and is not reported as a
            // refusal.
            EXPECT_TRUE (result.getProblem().contains ("No space left on device")) << result.getProblem();
            EXPECT_FALSE (result.wasRefused());

            if (oldFileThere)
                EXPECT_TRUE (bytesOf (target) == old) << "the old file is byte for byte as it was";
            else
                EXPECT_FALSE (target.exists()) << "no cut file takes its place";
        }
    }
}

TEST_F (VerifiedFileWriterTest, WritesThatTheStreamTakesInPiecesAreJudgedWhole)
{
    // A zip builder or an unpacked entry: many small writes, whose results
    // the stream's users do not look at.
    const auto target = folder.getChildFile ("package.zip");
    ASSERT_TRUE (target.replaceWithText ("the old package"));

    {
        // 100 writes of 20 bytes make 2000; with 1000 bytes free the disk takes 50 of them and the
        // position stops at 1000, yet the commit judges the write as a whole and fails.
        FillingDisk disk (1000);
        VerifiedFileWriter writer (target);

        for (int i = 0; i < 100; ++i)
            writer << "twenty bytes a line\n";

        EXPECT_EQ (writer.getPosition(), 1000) << "what the disk took";
        const auto result = writer.commit();
        EXPECT_FALSE (result);
        EXPECT_TRUE (result.getProblem().contains ("No space left on device")) << result.getProblem();
    }

    // The failed commit left the earlier content in place.
    EXPECT_EQ (target.loadFileAsString(), "the old package");

    {
        // 2000 bytes free is exactly enough for the 2000 bytes written, so this commit succeeds.
        FillingDisk disk (2000);
        VerifiedFileWriter writer (target);

        for (int i = 0; i < 100; ++i)
            writer << "twenty bytes a line\n";

        EXPECT_TRUE (writer.commit());
        EXPECT_EQ (disk.syncs, 2) << "the file, then its folder after the rename";
    }

    EXPECT_EQ (target.getSize(), 2000);

    // A writer given up on (an error elsewhere) takes nothing away.
    {
        // Destroyed without commit: the target keeps its 2000 bytes and no temporary remains, as
        // the stray check below shows.
        VerifiedFileWriter abandoned (target);
        abandoned << "never committed";
    }

    EXPECT_EQ (target.getSize(), 2000);
    EXPECT_EQ (strayFiles ({ "package.zip" }).size(), 0);
}

TEST_F (VerifiedFileWriterTest, FailedSyncsAndTargetsThatCannotBeReplacedFailTheWrite)
{
    const auto target = folder.getChildFile ("global.conf");
    ASSERT_TRUE (target.replaceWithText ("old"));

    {
        FillingDisk disk;
        // Only syncs fail; the write itself has room, so the error has to come from the sync.
        disk.syncsFail = true;
        const auto result = VerifiedFileWriter::replaceFile (target, "new", 3);
        EXPECT_FALSE (result);
        EXPECT_TRUE (result.getProblem().contains ("Input/output error")) << result.getProblem();
    }

    EXPECT_EQ (target.loadFileAsString(), "old");

    // A folder in the file's place, and a folder that is not there.
    const auto occupied = folder.getChildFile ("occupied.conf");
    // A directory named like the target, with a file inside, which the writer must neither replace
    // nor empty.
    ASSERT_TRUE (occupied.getChildFile ("inside").create());
    EXPECT_FALSE (VerifiedFileWriter::replaceFile (occupied, "new", 3));
    EXPECT_TRUE (occupied.getChildFile ("inside").existsAsFile());
    // The parent folder "missing" does not exist, so there is nowhere to put a temporary either.
    EXPECT_FALSE (VerifiedFileWriter::replaceFile (folder.getChildFile ("missing/x.conf"), "new", 3));
    // occupied.conf is expected here because strayFiles lists directories as well as files.
    EXPECT_EQ (strayFiles ({ "global.conf", "occupied.conf" }).size(), 0);
}

TEST_F (VerifiedFileWriterTest, WhatIsNoFileAtTheTargetIsLeftAsItIs)
{
    // A package exported onto a named pipe or a device the chooser offered:
    // renamed over, the pipe or the system's device node would be gone.
    for (const auto& c : SpecialFiles::cases())
    {
        SCOPED_TRACE (c.what);
        // A fresh name per case, so one case's special file cannot meet the next.
        const auto target = folder.getNonexistentChildFile ("package", ".zip");
        ASSERT_TRUE (c.make (target, folder.getSiblingFile ("elsewhere")));
        // The description is taken before and after the failed write to show the special file is
        // untouched.
        const auto before = SpecialFiles::describe (target);
        const auto written = VerifiedFileWriter::replaceFile (target, "new", 3);

        EXPECT_FALSE (written);
        EXPECT_EQ (SpecialFiles::describe (target), before);
        // The ".*" pattern matches only hidden names, the shape a temporary beside the target
        // would have.
        EXPECT_EQ (folder.findChildFiles (juce::File::findFiles, false, ".*").size(), 0) << "no new file is left";

        // The one regular file among them is the kernel's, which takes no new file beside it.
        if (c.what.find ("regular file") == std::string::npos)
        {
            // The message must name the full path in quotes, then the reason's text up to its
            // first comma.
            EXPECT_TRUE (written.getProblem().contains (target.getFullPathName() + "\" is " + c.reason.upToFirstOccurrenceOf (",", false, false)))
                << written.getProblem();
        }
    }
}

TEST_F (VerifiedFileWriterTest, AReplacedFileKeepsItsPermissions)
{
    const auto target = folder.getChildFile ("private.conf");
    ASSERT_TRUE (target.replaceWithText ("old"));
    // A specific mode is set so the check below can tell it was carried from the old file to the
    // new one.
    ASSERT_EQ (chmod (target.getFullPathName().toRawUTF8(), 0600), 0);

    ASSERT_TRUE (VerifiedFileWriter::replaceFile (target, "new", 3));

    struct stat info;
    ASSERT_EQ (stat (target.getFullPathName().toRawUTF8(), &info), 0);
    // Masking with 0777 compares only the permission bits, not the file type.
    EXPECT_EQ (info.st_mode & 0777, 0600u);
    EXPECT_EQ (target.loadFileAsString(), "new");
}

TEST_F (VerifiedFileWriterTest, CopiesAreWholeOrNothing)
{
    // 1 MiB is above the 100000-byte source, so the limit allows the copy until it is lowered to
    // 99999 further down.
    constexpr std::size_t copyLimit = 1 << 20;
    const auto source = folder.getChildFile ("source.conf");
    const auto content = pattern (100000, 3);
    ASSERT_TRUE (source.replaceWithData (content.getData(), content.getSize()));
    ASSERT_TRUE (source.setLastModificationTime (juce::Time (2020, 3, 4, 5, 6, 7)));
    const auto copy = folder.getChildFile ("copy.conf");

    {
        // 99999 free bytes is one short of the 100000-byte source, so the copy fails and no
        // partial copy.conf may remain.
        FillingDisk disk (99999);
        EXPECT_FALSE (VerifiedFileWriter::copyFile (source, copy, VerifiedFileWriter::Sync::later, copyLimit));
    }

    EXPECT_FALSE (copy.exists());

    {
        FillingDisk disk;
        // With Sync::later the copy makes no sync itself; one syncFileSystemOf of the folder
        // afterwards counts as a single file system sync.
        ASSERT_TRUE (VerifiedFileWriter::copyFile (source, copy, VerifiedFileWriter::Sync::later, copyLimit));
        EXPECT_EQ (disk.syncs, 0) << "left to one sync of the whole batch";

        ASSERT_TRUE (VerifiedFileWriter::syncFileSystemOf (folder));
        EXPECT_EQ (disk.fileSystemSyncs, 1);
    }

    EXPECT_TRUE (bytesOf (copy) == content);
    // The copy takes over the source's modification time, which was set to a fixed value so it
    // cannot match by chance.
    EXPECT_EQ (copy.getLastModificationTime(), source.getLastModificationTime());

    // A missing source fails and leaves the earlier copy byte for byte as it was.
    const auto missing = VerifiedFileWriter::copyFile (folder.getChildFile ("missing.conf"), copy,
                                                       VerifiedFileWriter::Sync::later, copyLimit);
    EXPECT_FALSE (missing);
    EXPECT_TRUE (bytesOf (copy) == content);

    // A source past the reader's limit, or one that is no file at all, is
    // refused without waiting and the earlier copy stays.
    EXPECT_FALSE (VerifiedFileWriter::copyFile (source, copy, VerifiedFileWriter::Sync::later, 99999));
    const auto pipe = folder.getChildFile ("pipe.conf");
    // With no writer, opening this FIFO for reading would block, so the test only returns if
    // copyFile refuses it without reading.
    ASSERT_EQ (::mkfifo (pipe.getFullPathName().toRawUTF8(), 0600), 0);
    EXPECT_FALSE (VerifiedFileWriter::copyFile (pipe, copy, VerifiedFileWriter::Sync::later, copyLimit));
    EXPECT_TRUE (bytesOf (copy) == content);
    // syncFileSystemOf fails for a folder that does not exist.
    EXPECT_FALSE (VerifiedFileWriter::syncFileSystemOf (folder.getChildFile ("missing")));
}

TEST_F (VerifiedFileWriterTest, TheNamesOfItsNewFilesAreKnownAndNoOthers)
{
    // The name a real write uses while it runs.
    const auto target = folder.getChildFile ("KVL Brackwater.conf");
    juce::String seen;
    {
        // While the writer is open, the only file in the fresh folder is its temporary, and the
        // loop keeps that name.
        VerifiedFileWriter writer (target);
        ASSERT_TRUE (writer.write ("x", 1));

        for (const auto& f : folder.findChildFiles (juce::File::findFiles, false, "*"))
            seen = f.getFileName();
    }
    // The name seen during a real write is recognised and is of the write kind, which ties the
    // writer's naming to TemporaryNames.
    EXPECT_TRUE (TemporaryNames::isOurs (seen)) << seen;
    EXPECT_TRUE (TemporaryNames::isOfKind (seen.toStdString(), TemporaryNames::Kind::write)) << seen;

    // Only the marker makes a name the writer's; every other name is the user's,
    // the previous release's shape (".<name>.<hex>.tmp") included.
    const struct { const char* name; bool temporary; } cases[] = {
        { ".KVL Brackwater.conf.sml-write-1f3a9c0d2e4b5a67.tmp", true },
        { ".global.conf.sml-write-0000000000000000.tmp", true },
        { ".a.sml-write-ffffffffffffffff.tmp", true },
        { ".Sable Moor Labs.sml-incoming-0123456789abcdef.tmp", true },
        { ".Sable Moor Labs.sml-aside-0123456789abcdef.tmp", true },
        { "KVL Brackwater.conf", false },
        { "KVL Brackwater.conf.sml-write-1f3a9c0d2e4b5a67.tmp", false }, // not hidden
        { "..sml-write-1f3a9c0d2e4b5a67.tmp", false },                   // no name
        { ".global.conf.sml-write-1F3A9C0D2E4B5A67.tmp", false },        // the writer's hex is lower case
        { ".global.conf.sml-write-1f3a.tmp", false },                    // 16 digits, always
        { ".global.conf.sml-write-1f3a9c0d2e4b5a670.tmp", false },
        { ".global.conf.sml-other-1f3a9c0d2e4b5a67.tmp", false },        // no kind of ours
        { ".global.conf.sml-write-1f3a9c0d2e4b5a67.tmp.bak", false },
        { ".KVL Brackwater.conf.1f3a9c0d2e4b5a67.tmp", false },          // the previous release's shape
        { ".global.conf.0.tmp", false },
        { ".notes.2024.tmp", false },
        { ".mix.cafe.tmp", false },
        { ".a.1.tmp", false },
        { ".session.20261214.tmp", false },
        { ".tmp", false },
    };

    // Going by the table, a name is the writer's only if it is hidden, has a non-empty base name,
    // carries the marker with the kind write, incoming or aside, has exactly 16 lower-case hex
    // digits and ends in ".tmp".
    for (const auto& c : cases)
        EXPECT_EQ (TemporaryNames::isOurs (juce::String (c.name)), c.temporary) << c.name;
}
