#include "tests/common/HostilePackages.h"

#include <sys/stat.h>

#include "tests/common/HostileDocuments.h"

namespace HostilePackages
{
namespace
{
using R = LocalDataManager::ImportResult;

juce::MemoryBlock zeros (size_t size)
{
    return juce::MemoryBlock (size, true);
}

juce::MemoryBlock validZip()
{
    return zipOf (validEntries());
}

// The valid package with one entry replaced (or added).
juce::MemoryBlock validZipWith (const juce::String& name, const juce::MemoryBlock& bytes, int level = 0)
{
    auto entries = validEntries();
    bool replaced = false;

    for (auto& [entryName, entryBytes] : entries)
    {
        if (entryName == name)
        {
            entryBytes = bytes;
            replaced = true;
        }
    }

    if (! replaced)
        entries.emplace_back (name, bytes);

    return zipOf (entries, level);
}

juce::MemoryBlock cutAt (const juce::MemoryBlock& zip, size_t keep)
{
    return juce::MemoryBlock (zip.getData(), juce::jmin (keep, zip.getSize()));
}

// The bytes with [from, from + count) taken out.
juce::MemoryBlock cutOut (const juce::MemoryBlock& zip, size_t from, size_t count)
{
    juce::MemoryBlock result (zip);
    result.removeSection (from, count);
    return result;
}

juce::MemoryBlock randomBytes (size_t size, juce::int64 seed)
{
    juce::Random random (seed);
    juce::MemoryBlock bytes (size);

    for (size_t i = 0; i < size; ++i)
        bytes[i] = (char) random.nextInt (256);

    return bytes;
}

juce::MemoryBlock manyEntries (int count)
{
    Entries entries { { "global.conf", bytesOf (validSettingsText()) } };

    for (int i = 1; i < count; ++i)
        entries.emplace_back ("presets/p" + juce::String (i), bytesOf ("x"));

    return zipOf (entries);
}

juce::MemoryBlock largeEntries (int count, size_t eachSize)
{
    auto entries = validEntries();

    for (int i = 0; i < count; ++i)
        entries.emplace_back ("large/" + juce::String (i) + ".bin", zeros (eachSize));

    return zipOf (entries, 1);
}

// Zeros deflate about a thousandfold: a small package that declares 1 KB
// and unpacks to 32 MB.
juce::MemoryBlock zipBomb()
{
    const auto zip = validZipWith ("bomb.bin", zeros (size_t (32) << 20), 9);
    return withDeclaredSize (zip, "bomb.bin", 1024);
}

std::vector<Case> cutCases()
{
    return {
        { "cut after half its bytes", [] { const auto z = validZip(); return cutAt (z, z.getSize() / 2); },
          R::invalidPackage, "no zip file" },
        { "cut inside its end record", [] { const auto z = validZip(); return cutAt (z, z.getSize() - 10); },
          R::invalidPackage, "no zip file" },
        { "a piece cut out of its directory",
          [] { const auto z = validZip(); return cutOut (z, z.getSize() - 22 - 8, 8); }, R::unpackFailed,
          "directory is damaged" },
        { "a piece cut out of an entry", [] { return cutOut (validZip(), 50, 10); }, R::unpackFailed, "damaged" },
        { "a byte of an entry changed", [] { auto z = validZip(); z[60] = (char) (z[60] ^ 0x20); return z; },
          R::unpackFailed, "damaged" },
        { "an entry that declares more than it holds",
          [] { return withDeclaredSize (validZip(), "global.conf", 100000); }, R::unpackFailed, "damaged" },
    };
}

std::vector<Case> contentCases()
{
    return {
        { "an entry that reaches out, its name broken over lines",
          [] { return validZipWith ("../escaped\r\n.conf", bytesOf (validSettingsText())); }, R::unpackFailed,
          "The entry \"../escaped??.conf\" would be unpacked outside the local data folder." },
        { "binary bytes", [] { return randomBytes (4096, 29); }, R::invalidPackage, "no zip file" },
        { "an empty file", [] { return juce::MemoryBlock(); }, R::invalidPackage, "no zip file" },
        { "a zip without entries", [] { return zipOf ({}); }, R::invalidPackage, "no zip file" },
        { "a global.conf nested 200,000 deep",
          [] { return validZipWith ("global.conf", documentBytes (HostileDocuments::nested ("SableMoorLabs", 200000))); },
          R::refused, "\"global.conf\" cannot be loaded: nested deeper than 64 levels" },
        { "a settings file of 6 MB", [] {
              return validZipWith ("KVL Brackwater.conf", documentBytes (HostileDocuments::larger ("SableMoorLabs", 6u << 20)));
          },
          R::refused, "\"KVL Brackwater.conf\" cannot be loaded: larger than 4 MB" },
        { "a global.conf cut off mid-element",
          [] { return validZipWith ("global.conf", documentBytes (HostileDocuments::nested ("SableMoorLabs", 3, false))); },
          R::refused, "\"global.conf\" cannot be loaded" },
        { "a binary global.conf", [] { return validZipWith ("global.conf", randomBytes (2048, 7)); }, R::refused,
          "\"global.conf\"" },
        { "an empty global.conf", [] { return validZipWith ("global.conf", {}); }, R::refused, "\"global.conf\"" },
        { "a settings file with a foreign root",
          [] { return validZipWith ("KVL Brackwater.conf", bytesOf ("<Other><ui_scale scale=\"1.5\"/></Other>")); },
          R::refused, "\"KVL Brackwater.conf\"" },
        { "a broken settings file in a subfolder",
          [] { return validZipWith ("more/Other Plugin.conf", bytesOf ("<SableMoorLabs><presets>")); }, R::refused,
          "\"more/Other Plugin.conf\"" },
    };
}

std::vector<Case> sizeCases()
{
    return {
        { "a zip bomb that declares small sizes", zipBomb, R::refused, "more than the 1.0 KB it declares" },
        { "10,001 entries", [] { return manyEntries (10001); }, R::refused, "10001 files" },
        { "an entry over 16 MB", [] { return largeEntries (1, (size_t (16) << 20) + 1); }, R::refused, "16.0 MB" },
        { "over 64 MB in all", [] { return largeEntries (5, size_t (14) << 20); }, R::refused, "64.0 MB" },
        // Once told as a damaged entry: no file system takes such a name.
        { "an entry named with 5,000 characters",
          [] { return validZipWith (juce::String::repeatedString ("n", 5000) + ".conf", bytesOf (validSettingsText())); },
          R::refused, "is named with 5005 characters, more than a file or folder name may have (255 bytes)." },
        { "an entry with a path of 1,201 characters",
          [] { return validZipWith (juce::String::repeatedString ("a/", 600) + "x", bytesOf ("x")); }, R::refused,
          "has a path of 1201 characters, more than the local data's paths may have (1024 bytes)." },
    };
}
} // namespace

juce::MemoryBlock zipOf (const Entries& entries, int compressionLevel)
{
    juce::ZipFile::Builder builder;

    for (const auto& [name, bytes] : entries)
        builder.addEntry (new juce::MemoryInputStream (bytes, true), compressionLevel, name,
                          juce::Time (2024, 4, 1, 12, 0));

    juce::MemoryOutputStream out;
    builder.writeToStream (out, nullptr);
    return out.getMemoryBlock();
}

juce::MemoryBlock bytesOf (const juce::String& text)
{
    return juce::MemoryBlock (text.toRawUTF8(), text.getNumBytesAsUTF8());
}

juce::MemoryBlock documentBytes (const std::string& text)
{
    return juce::MemoryBlock (text.data(), text.size());
}

juce::String validSettingsText()
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<SableMoorLabs><global sliderMode=\"1\"/></SableMoorLabs>\r\n";
}

Entries validEntries()
{
    return { { "global.conf", bytesOf (validSettingsText()) },
             { "KVL Brackwater.conf", bytesOf ("<SableMoorLabs><ui_scale scale=\"1.25\"/></SableMoorLabs>") },
             { "presets/readme.txt", bytesOf ("not a settings file") } };
}

juce::MemoryBlock withDeclaredSize (juce::MemoryBlock zip, const juce::String& name, juce::uint32 declaredSize)
{
    auto* b = static_cast<juce::uint8*> (zip.getData());
    const auto size = zip.getSize();
    const auto nameBytes = name.getNumBytesAsUTF8();
    const auto little = juce::ByteOrder::swapIfBigEndian (declaredSize);

    // Local headers keep the size at 22, the name's length at 26 and the name at
    // 30; directory records at 24, 28 and 46.
    for (size_t i = 0; i + 46 + nameBytes <= size; ++i)
    {
        const auto signature = juce::ByteOrder::littleEndianInt (b + i);
        const size_t sizeAt = signature == 0x04034b50 ? 22 : signature == 0x02014b50 ? 24 : 0;
        const size_t nameAt = signature == 0x04034b50 ? 30 : 46;
        const size_t nameLengthAt = signature == 0x04034b50 ? 26 : 28;

        if (sizeAt != 0 && juce::ByteOrder::littleEndianShort (b + i + nameLengthAt) == nameBytes
            && std::memcmp (b + i + nameAt, name.toRawUTF8(), nameBytes) == 0)
            std::memcpy (b + i + sizeAt, &little, 4);
    }

    return zip;
}

std::vector<Case> cases()
{
    auto all = cutCases();

    for (auto& c : contentCases())
        all.push_back (std::move (c));

    for (auto& c : sizeCases())
        all.push_back (std::move (c));

    return all;
}

bool writePackage (const juce::File& file, const juce::MemoryBlock& bytes)
{
    file.deleteFile();
    return file.create().wasOk() && (bytes.isEmpty() || file.replaceWithData (bytes.getData(), bytes.getSize()));
}

std::map<juce::String, juce::MemoryBlock> snapshot (const juce::File& folder)
{
    std::map<juce::String, juce::MemoryBlock> files;

    for (const auto& f : folder.findChildFiles (juce::File::findFiles, true, "*", juce::File::FollowSymlinks::no))
    {
        // Regular files alone: reading a named pipe would wait for ever.
        struct stat info {};

        if (::lstat (f.getFullPathName().toRawUTF8(), &info) != 0 || ! S_ISREG (info.st_mode))
            continue;

        juce::MemoryBlock bytes;
        f.loadFileAsData (bytes);
        files[f.getRelativePathFrom (folder)] = bytes;
    }

    return files;
}
} // namespace HostilePackages
