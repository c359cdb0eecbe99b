#include <gtest/gtest.h>

#include "core/settings/BoundedFile.h"
#include "tests/common/SpecialFiles.h"
#include "tests/common/TestDataFolder.h"

#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

// The opener every reader of outside files goes through, on each thing that
// can stand where a file is expected.

namespace
{
using Kind = BoundedFile::Refusal::Kind;
constexpr std::size_t boundedFileLimit = 64 * 1024;

// How the opener refuses each thing; the reason is the case's own.
Kind expectedKind (const std::string& what)
{
    if (what.find ("folder") != std::string::npos)
        return Kind::folder;

    return what.find ("claims 0 bytes") != std::string::npos ? Kind::unreadable : Kind::notAFile;
}

juce::File freshFolder()
{
    return juce::File (TestDataFolder::makeFresh());
}

void writeBytes (const juce::File& file, std::size_t size, char byte = 'x')
{
    const std::string bytes (size, byte);
    ASSERT_TRUE (size == 0 ? file.deleteFile() && file.create().wasOk() : file.replaceWithData (bytes.data(), size));
}

std::string bytesRead (const BoundedFile::Bytes& result)
{
    const auto* block = std::get_if<juce::MemoryBlock> (&result);
    return block == nullptr ? std::string() : std::string (static_cast<const char*> (block->getData()), block->getSize());
}

// Everything a stream yields, as a copy would read it (at most a megabyte more than the limit).
std::string drain (juce::InputStream& in)
{
    std::string all;
    char buffer[4096];

    while (! in.isExhausted() && all.size() <= boundedFileLimit + (1u << 20))
    {
        const int got = in.read (buffer, (int) sizeof (buffer));

        if (got <= 0)
            break;

        all.append (buffer, (std::size_t) got);
    }

    return all;
}
} // namespace

TEST (BoundedFile, AnythingButARegularFileIsRefusedWithoutWaitingAndLeftAsItWas)
{
    for (const auto& c : SpecialFiles::cases())
    {
        SCOPED_TRACE (c.what);
        const auto folder = freshFolder();
        const auto path = folder.getChildFile ("settings.conf");
        ASSERT_TRUE (c.make (path, folder.getChildFile ("elsewhere")));
        const auto before = SpecialFiles::describe (path);
        const auto expected = expectedKind (c.what);

        {
            const SpecialFiles::HangWatch watch ("Reading a " + c.what);
            const auto result = BoundedFile::read (path, boundedFileLimit);
            const auto* refusal = BoundedFile::getRefusal (result);
            ASSERT_NE (refusal, nullptr);
            EXPECT_EQ (refusal->kind, expected);
            EXPECT_EQ (refusal->reason, c.reason);
        }

        {
            const SpecialFiles::HangWatch watch ("Opening a " + c.what + " as a stream");
            auto stream = BoundedFile::open (path, boundedFileLimit);

            if (const auto* refusal = BoundedFile::getRefusal (stream))
            {
                EXPECT_EQ (refusal->kind, expected);
            }
            else
            {
                // Only a regular file is opened; one that never ends is cut
                // off at the limit.
                EXPECT_EQ (expected, Kind::unreadable);
                auto& in = *std::get<std::unique_ptr<juce::InputStream>> (stream);
                const auto size = drain (in).size();
                EXPECT_GE (size, boundedFileLimit);
                EXPECT_LE (size, boundedFileLimit + 1);
                EXPECT_TRUE (in.isExhausted());
            }
        }

        EXPECT_EQ (SpecialFiles::describe (path), before);
    }
}

TEST (BoundedFile, RegularFilesAreReadUpToTheLimit)
{
    const auto folder = freshFolder();
    const auto file = folder.getChildFile ("file");
    const struct
    {
        std::size_t size;
        bool read;
    } cases[] = { { 0, true }, { 1, true }, { boundedFileLimit - 1, true }, { boundedFileLimit, true },
                  { boundedFileLimit + 1, false }, { 4 * boundedFileLimit, false } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.size);
        writeBytes (file, c.size);
        const auto result = BoundedFile::read (file, boundedFileLimit);

        if (c.read)
        {
            EXPECT_EQ (bytesRead (result), std::string (c.size, 'x'));
        }
        else
        {
            ASSERT_NE (BoundedFile::getRefusal (result), nullptr);
            EXPECT_EQ (BoundedFile::getRefusal (result)->kind, Kind::tooLarge);
            EXPECT_EQ (BoundedFile::getRefusal (result)->reason, "larger than 64 KB");
        }
    }

    // A sparse file of 64 GB is refused by the size it claims, before any of it is read.
    std::filesystem::resize_file (file.getFullPathName().toStdString(), std::uintmax_t (64) << 30);
    {
        const SpecialFiles::HangWatch watch ("Reading a sparse file of 64 GB");
        ASSERT_NE (BoundedFile::getRefusal (BoundedFile::read (file, boundedFileLimit)), nullptr);
        ASSERT_NE (BoundedFile::getRefusal (BoundedFile::open (file, boundedFileLimit)), nullptr);
    }
}

TEST (BoundedFile, WhatIsNotThereOrCannotBeOpenedIsNamed)
{
    const auto folder = freshFolder();
    const auto missing = folder.getChildFile ("missing");
    const auto dangling = folder.getChildFile ("dangling");
    const auto loop = folder.getChildFile ("loop");
    ASSERT_EQ (::symlink (missing.getFullPathName().toRawUTF8(), dangling.getFullPathName().toRawUTF8()), 0);
    ASSERT_EQ (::symlink (loop.getFullPathName().toRawUTF8(), loop.getFullPathName().toRawUTF8()), 0);

    const struct
    {
        juce::File file;
        Kind kind;
        const char* reason;
    } cases[] = {
        { missing, Kind::missing, "no such file" },
        { dangling, Kind::missing, "no such file" },
        { folder.getChildFile ("missing/below"), Kind::missing, "no such file" },
        { juce::File(), Kind::missing, "no such file" },
        { loop, Kind::unreadable, "cannot be read: Too many levels of symbolic links" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.file.getFullPathName());
        const auto result = BoundedFile::read (c.file, boundedFileLimit);
        ASSERT_NE (BoundedFile::getRefusal (result), nullptr);
        EXPECT_EQ (BoundedFile::getRefusal (result)->kind, c.kind);
        EXPECT_EQ (BoundedFile::getRefusal (result)->reason, c.reason);
    }
}

TEST (BoundedFile, AFileThatGrowsWhileItIsReadIsCutOffPastTheLimit)
{
    const auto folder = freshFolder();
    const auto file = folder.getChildFile ("growing");
    const SpecialFiles::GrowingFile growing (file, std::string (4096, 'g'));

    // Whatever it holds when it is read: all of it within the limit, or a refusal.
    for (int i = 0; i < 200; ++i)
    {
        const SpecialFiles::HangWatch watch ("Reading a growing file");
        const auto result = BoundedFile::read (file, boundedFileLimit);

        if (const auto* refusal = BoundedFile::getRefusal (result))
            EXPECT_EQ (refusal->kind, Kind::tooLarge);
        else
            EXPECT_LE (bytesRead (result).size(), boundedFileLimit);
    }

    // A stream opened while it was small stops one byte past the limit.
    ASSERT_EQ (::truncate (file.getFullPathName().toRawUTF8(), 0), 0);
    auto stream = BoundedFile::open (file, boundedFileLimit);
    ASSERT_EQ (BoundedFile::getRefusal (stream), nullptr);
    auto& in = *std::get<std::unique_ptr<juce::InputStream>> (stream);
    ASSERT_TRUE (growing.holdsMoreThan ((juce::int64) boundedFileLimit)) << "the file did not grow";
    const SpecialFiles::HangWatch watch ("Draining a growing file");
    EXPECT_EQ (drain (in).size(), boundedFileLimit + 1);
}

TEST (BoundedFile, AStreamEndsWhereTheFileEndsEvenWhenItShrank)
{
    const auto folder = freshFolder();
    const auto file = folder.getChildFile ("shrinking");
    writeBytes (file, 10000, 's');

    auto stream = BoundedFile::open (file, boundedFileLimit);
    ASSERT_EQ (BoundedFile::getRefusal (stream), nullptr);
    auto& in = *std::get<std::unique_ptr<juce::InputStream>> (stream);
    EXPECT_EQ (in.getTotalLength(), 10000);

    // Cut short after it was opened: a reader that asks until the stream is
    // exhausted must be told so at the new end, not at the size it was opened with.
    ASSERT_EQ (::truncate (file.getFullPathName().toRawUTF8(), 100), 0);
    const SpecialFiles::HangWatch watch ("Draining a file cut short");
    EXPECT_EQ (drain (in), std::string (100, 's'));
    EXPECT_TRUE (in.isExhausted());

    // It seeks as a zip reader needs it to.
    ASSERT_TRUE (in.setPosition (90));
    EXPECT_FALSE (in.isExhausted());
    char buffer[32] {};
    EXPECT_EQ (in.read (buffer, (int) sizeof (buffer)), 10);
    EXPECT_EQ (in.getPosition(), 100);
}
