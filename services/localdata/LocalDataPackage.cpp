#include "services/localdata/LocalDataPackage.h"

#include "core/settings/BoundedFile.h"
#include "core/settings/BoundedXml.h"
#include "core/settings/FileOwners.h"
#include "core/settings/PathBytes.h"
#include "core/settings/TemporaryNames.h"
#include "core/settings/VerifiedFileWriter.h"
#include "core/settings/XmlFileFormat.h"
#include "services/localdata/FolderListing.h"

#include <cctype>
#include <set>
#include <string>
#include <vector>

#include <zlib.h>

namespace LocalDataPackage
{
namespace
{
using Kind = Refusal::Kind;

constexpr const char* markerFileName = "global.conf";

juce::String quoted (const juce::String& text)
{
    // A hostile name can be long and hold line breaks; the box shows the
    // start of it on one line.
    auto shown = text.length() > 80 ? text.substring (0, 77) + "..." : text;

    for (juce::juce_wchar c = 1; c < 0x20; ++c)
        shown = shown.replaceCharacter (c, '?');

    return "\"" + shown + "\"";
}

juce::String sizeText (juce::int64 bytes)
{
    return juce::File::descriptionOfSizeInBytes (bytes);
}

// The parts of an entry's name between its separators ('/' or '\\'), split
// on the bytes: a byte that starts no valid UTF-8 sequence must not hide a
// separator (or a ".." after it) from the check, as a character count may.
std::vector<std::string> partsOf (const juce::String& name)
{
    const std::string bytes (name.toRawUTF8());
    std::vector<std::string> parts;
    std::size_t start = 0;

    for (std::size_t i = 0; i <= bytes.size(); ++i)
    {
        if (i == bytes.size() || bytes[i] == '/' || bytes[i] == '\\')
        {
            if (i > start)
                parts.push_back (bytes.substr (start, i - start));

            start = i + 1;
        }
    }

    return parts;
}

// Whether a file's name ends with ".conf", in any case.
bool isConfName (const std::string& name)
{
    static const std::string suffix = ".conf";

    if (name.size() < suffix.size())
        return false;

    for (std::size_t i = 0; i < suffix.size(); ++i)
        if (std::tolower ((unsigned char) name[name.size() - suffix.size() + i]) != suffix[i])
            return false;

    return true;
}

// What the user reads for a file below folder: its path relative to it.
juce::String relativeName (const juce::File& file, const juce::File& folder)
{
    const auto path = PathBytes::of (file);
    return PathBytes::readable (PathBytes::relativeTo (path, PathBytes::of (folder)).value_or (path));
}

// A name the file system cannot hold would otherwise fail as a damaged entry
// while it is unpacked.
std::optional<Refusal> checkNameLength (const juce::String& name, const Limits& limits)
{
    for (const auto& part : partsOf (name))
        if ((int) part.size() > limits.maxNamePartBytes)
            return Refusal { Kind::tooLarge, "The entry " + quoted (name) + " is named with "
                                                 + juce::String (PathBytes::readable (part).length())
                                                 + " characters, more than a file or folder name may have ("
                                                 + juce::String (limits.maxNamePartBytes) + " bytes)." };

    if ((int) name.getNumBytesAsUTF8() > limits.maxNameBytes)
        return Refusal { Kind::tooLarge, "The entry " + quoted (name) + " has a path of " + juce::String (name.length())
                                             + " characters, more than the local data's paths may have ("
                                             + juce::String (limits.maxNameBytes) + " bytes)." };

    return std::nullopt;
}

std::optional<Refusal> checkEntry (const juce::ZipFile::ZipEntry& entry, const Limits& limits)
{
    if (entry.isSymbolicLink)
        return Refusal { Kind::unsafe, "The entry " + quoted (entry.filename) + " is a symbolic link." };

    if (! isSafeEntryName (entry.filename))
        return Refusal { Kind::unsafe, "The entry " + quoted (entry.filename) + " would be unpacked outside the "
                                           "local data folder." };

    if (auto refusal = checkNameLength (entry.filename, limits))
        return refusal;

    if (entry.uncompressedSize > limits.maxEntryBytes)
        return Refusal { Kind::tooLarge, "The entry " + quoted (entry.filename) + " unpacks to "
                                             + sizeText (entry.uncompressedSize) + "; no file of the local data "
                                             "may be larger than " + sizeText (limits.maxEntryBytes) + "." };

    return std::nullopt;
}

juce::String tooMuchInAll (const Limits& limits)
{
    return "The package unpacks to more than " + sizeText (limits.maxTotalBytes)
           + " in all, which is more than the local data can hold.";
}

struct Copied
{
    juce::int64 bytes = 0;
    juce::uint32 checksum = 0;
};

// Copies in to out until in ends (or a write fails, which the writer
// remembers): the bytes copied and their checksum, or nothing once more than
// allowed bytes came.
std::optional<Copied> copyAtMost (juce::InputStream& in, juce::OutputStream& out, juce::int64 allowed)
{
    constexpr int chunk = 65536;
    juce::HeapBlock<char> buffer (chunk);
    Copied copied;
    auto checksum = crc32 (0, nullptr, 0);

    for (;;)
    {
        const auto wanted = (int) juce::jmin ((juce::int64) chunk, allowed - copied.bytes + 1);
        const int got = in.read (buffer.get(), wanted);

        if (got <= 0)
            break;

        copied.bytes += got;

        if (copied.bytes > allowed)
            return std::nullopt;

        checksum = crc32 (checksum, reinterpret_cast<const Bytef*> (buffer.get()), (uInt) got);

        if (! out.write (buffer.get(), (size_t) got))
            break;
    }

    copied.checksum = (juce::uint32) checksum;
    return copied;
}

std::optional<Refusal> writeEntry (juce::InputStream& in, const juce::ZipFile::ZipEntry& entry, juce::uint32 checksum,
                                   const juce::File& target, juce::int64& totalLeft, const Limits& limits)
{
    const auto damaged = Refusal { Kind::unreadable, "The entry " + quoted (entry.filename)
                                                         + " is damaged or cannot be unpacked." };
    // The declared size is the most this entry may yield: a zip bomb declares
    // a little and inflates to a lot.
    const auto allowed = juce::jmin (entry.uncompressedSize, limits.maxEntryBytes, totalLeft);

    // Checked whole like every file of the user's data, and synced with all
    // the others at once by the caller.
    VerifiedFileWriter out (target, VerifiedFileWriter::Sync::later);
    const auto copied = copyAtMost (in, out, allowed);

    if (! copied.has_value())
        return Refusal { Kind::tooLarge, allowed < entry.uncompressedSize
                                             ? tooMuchInAll (limits)
                                             : "The entry " + quoted (entry.filename) + " unpacks to more than the "
                                                   + sizeText (entry.uncompressedSize) + " it declares." };

    const auto notWritten = [&] (const juce::String& why)
    {
        return Refusal { Kind::notWritten, "The entry " + quoted (entry.filename) + " could not be written to \""
                                               + PathBytes::readable (PathBytes::folderOf (PathBytes::of (target)))
                                               + "\": " + why + "." };
    };

    if (out.getProblem().isNotEmpty())
        return notWritten (out.getProblem());

    if (copied->bytes != entry.uncompressedSize || copied->checksum != checksum)
        return damaged;

    if (const auto written = out.commit(); ! written)
        return notWritten (written.getProblem());

    totalLeft -= copied->bytes;
    return std::nullopt;
}

std::optional<Refusal> unpackEntry (juce::ZipFile& zip, int index, juce::uint32 checksum, const juce::File& folder,
                                    juce::int64& totalLeft, const Limits& limits)
{
    const auto& entry = *zip.getEntry (index);
    const auto damaged = Refusal { Kind::unreadable, "The entry " + quoted (entry.filename)
                                                         + " is damaged or cannot be unpacked." };

    // Joined on the bytes (the folder's path need not be UTF-8); a name with
    // a ".." part, or none at all, never gets that far.
    if (! isSafeEntryName (entry.filename))
        return Refusal { Kind::unsafe, "The entry " + quoted (entry.filename) + " would be unpacked outside the "
                                           "local data folder." };

    const auto target = PathBytes::childOf (folder, entry.filename.replaceCharacter ('\\', '/').toRawUTF8());
    const auto targetPath = PathBytes::of (target);

    if (entry.filename.endsWithChar ('/') || entry.filename.endsWithChar ('\\'))
        return FileOwners::makeFolders (targetPath) == 0 ? std::nullopt : std::optional<Refusal> (damaged);

    const std::unique_ptr<juce::InputStream> in (zip.createStreamForEntry (index));

    if (in == nullptr || (target.exists() && ! target.deleteFile())
        || FileOwners::makeFolders (PathBytes::folderOf (targetPath)) != 0)
        return damaged;

    if (auto refusal = writeEntry (*in, entry, checksum, target, totalLeft, limits))
        return refusal;

    target.setCreationTime (entry.fileTime);
    target.setLastModificationTime (entry.fileTime);
    target.setLastAccessTime (entry.fileTime);
    return std::nullopt;
}

juce::uint32 littleEndian32 (const juce::uint8* b) { return juce::ByteOrder::littleEndianInt (b); }
juce::uint16 littleEndian16 (const juce::uint8* b) { return juce::ByteOrder::littleEndianShort (b); }

// Where the end record starts in tail (the file's last bytes), searched from
// the end as the zip reader searches.
std::optional<size_t> findEndRecord (const juce::MemoryBlock& tail)
{
    const auto* b = static_cast<const juce::uint8*> (tail.getData());

    for (auto i = (juce::int64) tail.getSize() - 22; i >= 0; --i)
        if (littleEndian32 (b + i) == 0x06054b50)
            return (size_t) i;

    return std::nullopt;
}

std::optional<std::vector<juce::uint32>> checksumsOf (const juce::MemoryBlock& directory, int count)
{
    const auto* b = static_cast<const juce::uint8*> (directory.getData());
    const auto size = directory.getSize();
    std::vector<juce::uint32> checksums;
    size_t pos = 0;

    for (int i = 0; i < count; ++i)
    {
        if (pos + 46 > size || littleEndian32 (b + pos) != 0x02014b50)
            return std::nullopt;

        checksums.push_back (littleEndian32 (b + pos + 16));
        pos += 46u + littleEndian16 (b + pos + 28) + littleEndian16 (b + pos + 30) + littleEndian16 (b + pos + 32);
    }

    return pos <= size ? std::optional (checksums) : std::nullopt;
}

// Whether an entry names a folder ("a/b", or "a/" alone) rather than a file.
bool namesAFolder (const juce::String& name, const std::vector<std::string>& parts)
{
    return parts.size() > 1 || name.endsWithChar ('/') || name.endsWithChar ('\\');
}

// The regular files at the package's top, by name: what stands beside an
// entry there once it is unpacked.
std::set<std::string> filesAtTopOf (const juce::ZipFile& zip)
{
    std::set<std::string> files;

    for (int i = 0; i < zip.getNumEntries(); ++i)
    {
        const auto& name = zip.getEntry (i)->filename;

        if (const auto parts = partsOf (name); parts.size() == 1 && ! namesAFolder (name, parts))
            files.insert (parts.front());
    }

    return files;
}

// An entry that is, or lies in, what the plug-in makes for a while at the
// data folder's top, as the one rule for the plug-in's own tells it
// (TemporaryNames::ownEntry, for the data folder named dataFolderName, with
// the package's own files beside it): what an interrupted write or import
// left where the package was made, none of the user's data. Every other
// entry is the user's, whatever it is called and however deep it lies.
bool isOwnEntry (const juce::String& name, const std::string& dataFolderName, const std::set<std::string>& filesAtTop)
{
    const auto parts = partsOf (name);

    if (parts.empty())
        return false;

    const auto entry = namesAFolder (name, parts) ? TemporaryNames::Entry::folder : TemporaryNames::Entry::file;
    const auto beside = [&filesAtTop] (const std::string& file) { return filesAtTop.count (file) > 0; };
    return TemporaryNames::ownEntry (parts.front(), entry, dataFolderName, beside).has_value();
}

std::optional<Refusal> checkSettingsFile (const juce::File& file, const juce::File& folder)
{
    const auto name = quoted (relativeName (file, folder));
    // The plug-in reads a ".conf" file as a settings file ("global.conf" and
    // the product's file) and as the user preset file (the product's file):
    // one in a package must pass both.
    const auto document = XmlFileFormat::read (file, XmlFileFormat::configFileLimits());
    const auto problem = [&]() -> juce::String
    {
        if (document.result != XmlFileFormat::ReadResult::parsed)
            return document.problem;

        if (document.root->getTagName() != XmlFileFormat::rootTag)
            return "root element is " + document.root->getTagName() + ", expected " + XmlFileFormat::rootTag;

        return {};
    }();

    if (problem.isNotEmpty())
        return Refusal { Kind::settingsFile, "The settings file " + name + " cannot be loaded: " + problem + "." };

    return std::nullopt;
}
} // namespace

bool isSafeEntryName (const juce::String& name)
{
    if (name.isEmpty() || name.containsChar (0))
        return false;

    // Absolute, UNC ("\\server") and drive ("C:") names.
    if (name.startsWithChar ('/') || name.startsWithChar ('\\') || name.containsChar (':'))
        return false;

    for (const auto& part : partsOf (name))
        if (part == "..")
            return false;

    return true;
}

std::optional<Refusal> checkDirectory (const juce::ZipFile& zip, const Limits& limits)
{
    if (zip.getNumEntries() == 0)
        return Refusal { Kind::invalid, "The file is no zip file, or a damaged or empty one." };

    if (zip.getNumEntries() > limits.maxEntries)
        return Refusal { Kind::tooLarge, "The package holds " + juce::String (zip.getNumEntries())
                                             + " files; the local data never holds more than "
                                             + juce::String (limits.maxEntries) + "." };

    juce::int64 total = 0;

    for (int i = 0; i < zip.getNumEntries(); ++i)
    {
        const auto& entry = *zip.getEntry (i);

        if (auto refusal = checkEntry (entry, limits))
            return refusal;

        total += entry.uncompressedSize;

        if (total > limits.maxTotalBytes)
            return Refusal { Kind::tooLarge, tooMuchInAll (limits) };
    }

    return std::nullopt;
}

std::optional<std::vector<juce::uint32>> readChecksums (juce::InputStream& package)
{
    // The end record is 22 bytes and a comment of at most 65535.
    const auto total = package.getTotalLength();
    const auto tailStart = juce::jmax ((juce::int64) 0, total - 22 - 65535);
    juce::MemoryBlock tail;

    if (! package.setPosition (tailStart) || package.readIntoMemoryBlock (tail, (ssize_t) (total - tailStart)) == 0)
        return std::nullopt;

    const auto end = findEndRecord (tail);

    if (! end.has_value())
        return std::nullopt;

    const auto* record = static_cast<const juce::uint8*> (tail.getData()) + *end;
    const int count = littleEndian16 (record + 10);
    const auto size = (juce::int64) littleEndian32 (record + 12);
    const auto offset = (juce::int64) littleEndian32 (record + 16);
    juce::MemoryBlock directory;

    if (offset + size > tailStart + (juce::int64) *end || ! package.setPosition (offset)
        || package.readIntoMemoryBlock (directory, (ssize_t) size) != (size_t) size)
        return std::nullopt;

    return checksumsOf (directory, count);
}

std::optional<Refusal> unpack (juce::ZipFile& zip, const std::vector<juce::uint32>& checksums,
                               const juce::File& folder, const std::string& dataFolderName, const Limits& limits,
                               const std::function<void()>& entryUnpacked)
{
    if ((size_t) zip.getNumEntries() != checksums.size())
        return Refusal { Kind::unreadable, "The zip file's directory is damaged." };

    auto totalLeft = limits.maxTotalBytes;
    const auto filesAtTop = filesAtTopOf (zip);

    for (int i = 0; i < zip.getNumEntries(); ++i)
    {
        if (! isOwnEntry (zip.getEntry (i)->filename, dataFolderName, filesAtTop))
            if (auto refusal = unpackEntry (zip, i, checksums[(size_t) i], folder, totalLeft, limits))
                return refusal;

        if (entryUnpacked)
            entryUnpacked();
    }

    return std::nullopt;
}

std::optional<Refusal> checkUnpacked (const juce::File& folder)
{
    if (! PathBytes::childOf (folder, markerFileName).existsAsFile())
        return Refusal { Kind::invalid, "It holds no \"global.conf\" at its top level." };

    // Every file unpacked is the user's: the plug-in's own were left out.
    const auto listed = FolderListing::filesBelow (folder, std::nullopt);

    if (const auto* problem = std::get_if<juce::String> (&listed))
        return Refusal { Kind::notWritten, "The unpacked package cannot be looked at: " + *problem + "." };

    for (const auto& file : std::get<juce::Array<juce::File>> (listed))
        if (isConfName (PathBytes::nameOf (file)))
            if (auto refusal = checkSettingsFile (file, folder))
                return refusal;

    return std::nullopt;
}

std::optional<Refusal> checkForExport (const juce::File& folder, const juce::Array<juce::File>& files,
                                       const Limits& limits)
{
    if (files.size() > limits.maxEntries)
        return Refusal { Kind::tooLarge, "The local data holds " + juce::String (files.size())
                                             + " files; a package of more than " + juce::String (limits.maxEntries)
                                             + " could not be imported again." };

    juce::int64 total = 0;

    for (const auto& file : files)
    {
        const auto name = quoted (relativeName (file, folder));

        if (file.getSize() > limits.maxEntryBytes)
            return Refusal { Kind::tooLarge, "The file " + name + " is " + sizeText (file.getSize())
                                                 + "; a package with a file larger than "
                                                 + sizeText (limits.maxEntryBytes) + " could not be imported again." };

        total += file.getSize();

        if (total > limits.maxTotalBytes)
            return Refusal { Kind::tooLarge, "The local data is larger than " + sizeText (limits.maxTotalBytes)
                                                 + "; a package of it could not be imported again." };

        if (isConfName (PathBytes::nameOf (file)))
            if (auto refusal = checkSettingsFile (file, folder))
                return Refusal { Kind::settingsFile, refusal->reason + " A package holding it could not be imported "
                                                                       "again." };
    }

    return std::nullopt;
}

std::optional<Refusal> unpackChecked (const juce::File& package, const juce::File& folder,
                                      const std::string& dataFolderName, const Limits& limits, const UnpackWatch& watch)
{
    // Whatever the chooser returned may be a named pipe, a device or a link
    // to one: opened without waiting, and read no further than the limit.
    auto opened = BoundedFile::open (package, (std::size_t) limits.maxPackageBytes());

    if (const auto* refusal = BoundedFile::getRefusal (opened))
    {
        switch (refusal->kind)
        {
            case BoundedFile::Refusal::Kind::missing:
                return Refusal { Kind::unreadable, "The file cannot be found or is no file." };
            case BoundedFile::Refusal::Kind::tooLarge:
                return Refusal { Kind::tooLarge, "The file is " + sizeText (package.getSize())
                                                     + " large; a local data package is never larger than "
                                                     + sizeText (limits.maxPackageBytes()) + "." };
            case BoundedFile::Refusal::Kind::folder:
            case BoundedFile::Refusal::Kind::notAFile:
                return Refusal { Kind::unreadable, "The file cannot be read: it is " + refusal->reason + "." };
            case BoundedFile::Refusal::Kind::unreadable:
                break;
        }

        return Refusal { Kind::unreadable, "The file " + refusal->reason + "." };
    }

    auto& in = *std::get<std::unique_ptr<juce::InputStream>> (opened);
    const auto checksums = readChecksums (in);
    juce::ZipFile zip (in);

    // What the zip reader made of a damaged directory is not worth a look.
    if (zip.getNumEntries() > 0 && (! checksums.has_value() || checksums->size() != (size_t) zip.getNumEntries()))
        return Refusal { Kind::unreadable, "The zip file's directory is damaged." };

    if (auto refusal = checkDirectory (zip, limits))
        return refusal;

    if (watch.entriesFound)
        watch.entriesFound (zip.getNumEntries());

    if (auto refusal = unpack (zip, *checksums, folder, dataFolderName, limits, watch.entryUnpacked))
        return refusal;

    return checkUnpacked (folder);
}
} // namespace LocalDataPackage
