/*
 * Builds and recognizes the names of the plug-in's passing entries: make wraps a name in a leading
 * dot, the ".sml-" marker, a kind, 16 random lowercase hex digits and ".tmp", and kindOf reads
 * that shape back from the end of a name. writeTarget, isMadeFor and previousWriterTarget take the
 * shape apart. ownEntry combines the shape with what stands at the name and, for the older
 * writer's names, with a check that the settings file stands beside it. ownEntryIn supplies both
 * from the disk, and replacedBackup and isReplacedBackup do the same for backup folders.
 */
#include "core/settings/TemporaryNames.h"

#include "core/settings/GlobalSettings.h"
#include "core/settings/PathBytes.h"

#include <cstdint>
#include <random>

#include <sys/stat.h>

namespace
{
// Sixteen digits at four bits each spell out one whole 64-bit value of the generator.
constexpr int markerDigits = 16;
const std::string ownMarker = ".sml-";
const std::string temporarySuffix = ".tmp";
const std::string settingsSuffix = ".conf";

// The return after the switch covers a value outside the three kinds; it falls back to "write".
const char* kindName (TemporaryNames::Kind kind)
{
    switch (kind)
    {
        case TemporaryNames::Kind::write:    return "write";
        case TemporaryNames::Kind::incoming: return "incoming";
        case TemporaryNames::Kind::aside:    return "aside";
    }

    return "write";
}

// A range running past the end is refused before any byte is read. Only '0'-'9' and 'a'-'f' pass,
// since randomDigits writes nothing else.
bool isLowerHex (const std::string& text, std::size_t from, std::size_t count)
{
    if (from + count > text.size())
        return false;

    for (std::size_t i = from; i < from + count; ++i)
        if (! ((text[i] >= '0' && text[i] <= '9') || (text[i] >= 'a' && text[i] <= 'f')))
            return false;

    return true;
}

std::string randomDigits()
{
    // Each thread has its own generator, so no lock is needed. The seed mixes the device's value
    // with the generator's address, which differs from thread to thread.
    thread_local std::mt19937_64 generator { std::random_device {}() ^ (std::uint64_t) (std::uintptr_t) &generator };
    const auto value = generator();
    static const char digits[] = "0123456789abcdef";
    std::string text ((std::size_t) markerDigits, '0');

    // Digits run from the highest nibble down: i = 0 shifts by 60 and i = 15 by 0, so a value of
    // 0x1f00000000000000 gives "1f00000000000000".
    for (int i = 0; i < markerDigits; ++i)
        text[(std::size_t) i] = digits[(value >> (4 * (markerDigits - 1 - i))) & 0xf];

    return text;
}

bool endsWith (const std::string& text, const std::string& end)
{
    return text.size() >= end.size() && text.compare (text.size() - end.size(), end.size(), end) == 0;
}

// The kind a name of ours carries, or none: "." + at least one byte + ".sml-"
// + kind + "-" + 16 hex digits + ".tmp".
std::optional<TemporaryNames::Kind> kindOf (const std::string& name)
{
    using TemporaryNames::Kind;

    if (name.size() < 2 || name.front() != '.' || ! endsWith (name, temporarySuffix))
        return std::nullopt;

    for (const auto kind : { Kind::write, Kind::incoming, Kind::aside })
    {
        const auto marker = ownMarker + kindName (kind) + "-";
        const auto tail = marker.size() + (std::size_t) markerDigits + temporarySuffix.size();

        // The tail must leave room for the leading dot and at least one byte of name. For write,
        // ".sml-write-" (11) + 16 + ".tmp" (4) gives a tail of 31, so the name needs at least 33
        // bytes.
        if (name.size() < 2 + tail)
            continue;

        // The marker sits at a fixed distance from the end, so a name holding ".sml-" further in
        // is still judged by its last 31 or so bytes alone.
        const auto at = name.size() - tail;

        if (name.compare (at, marker.size(), marker) == 0 && isLowerHex (name, at + marker.size(), markerDigits))
            return kind;
    }

    return std::nullopt;
}
} // namespace

namespace TemporaryNames
{
std::string make (const std::string& name, Kind kind)
{
    return "." + name + ownMarker + kindName (kind) + "-" + randomDigits() + temporarySuffix;
}

bool isOurs (const std::string& name)
{
    return kindOf (name).has_value();
}

bool isOurs (const juce::String& name)
{
    return isOurs (std::string (name.toRawUTF8()));
}

bool isOfKind (const std::string& name, Kind kind)
{
    // A name of no kind gives an empty optional, which compares unequal to every kind.
    return kindOf (name) == kind;
}

bool isMadeFor (const std::string& name, const std::string& owner, Kind kind)
{
    const auto start = "." + owner + ownMarker + kindName (kind) + "-";
    // The exact length ties the owner to the whole name between the dot and the marker, so
    // ".Photos.sml-aside-<hex>.tmp" is not made for a data folder named "Data".
    return name.size() == start.size() + (std::size_t) markerDigits + temporarySuffix.size()
           && name.compare (0, start.size(), start) == 0 && isLowerHex (name, start.size(), markerDigits)
           && endsWith (name, temporarySuffix);
}

std::optional<std::string> writeTarget (const std::string& name)
{
    if (! isOfKind (name, Kind::write))
        return std::nullopt;

    // "." + target + ".sml-write-" + 16 digits + ".tmp"
    const auto tail = ownMarker.size() + std::string (kindName (Kind::write)).size() + 1 + (std::size_t) markerDigits
                      + temporarySuffix.size();
    // For ".a.conf.sml-write-0123456789abcdef.tmp" (38 bytes), the tail is 5 + 5 + 1 + 16 + 4 =
    // 31, and substr (1, 6) gives "a.conf".
    return name.substr (1, name.size() - 1 - tail);
}

std::optional<Kind> ownEntry (const std::string& name, Entry entry, const std::string& dataFolderName,
                              const std::function<bool (const std::string&)>& settingsFileBeside)
{
    switch (entry)
    {
        case Entry::file:
            // The plug-ins write nothing but ".conf" files in the data folder.
            if (const auto written = writeTarget (name))
                return written->size() > settingsSuffix.size() && endsWith (*written, settingsSuffix)
                           ? std::optional (Kind::write)
                           : std::nullopt;

            // A name of the older shape counts only while the settings file it stands for is
            // there.
            if (const auto target = previousWriterTarget (name); target.has_value() && settingsFileBeside (*target))
                return Kind::write;

            return std::nullopt;

        case Entry::folder:
            // A folder of the write kind, or one made for another folder's name, is the user's.
            for (const auto kind : { Kind::incoming, Kind::aside })
                if (isMadeFor (name, dataFolderName, kind))
                    return kind;

            return std::nullopt;

        // Links, pipes and the like are never the plug-in's, whatever their name.
        case Entry::other:
            break;
    }

    return std::nullopt;
}

std::optional<Kind> ownEntryIn (const std::string& content, const std::string& name, const std::string& dataFolderName)
{
    struct stat info;

    // Only names of ours are worth a look at the disk.
    if ((! isOurs (name) && ! previousWriterTarget (name).has_value())
        || ::lstat (PathBytes::join (content, name).c_str(), &info) != 0)
        return std::nullopt;

    // lstat does not follow a link, so a link of any name is Entry::other. The lambda below uses
    // stat and follows links to the settings file.
    const auto entry = S_ISREG (info.st_mode) ? Entry::file : S_ISDIR (info.st_mode) ? Entry::folder : Entry::other;

    // A settings file kept elsewhere behind a link is the settings file.
    const auto beside = [&content] (const std::string& target)
    {
        struct stat file;
        return ::stat (PathBytes::join (content, target).c_str(), &file) == 0 && S_ISREG (file.st_mode);
    };

    return ownEntry (name, entry, dataFolderName, beside);
}

std::optional<std::string> previousWriterTarget (const std::string& name)
{
    // "." + target + "." + 1 to 16 hex digits + ".tmp". That release wrote
    // nothing but the product's settings file and the global one ("global.conf",
    // named by the parameters' layer above this one).
    if (name.size() < 2 || name.front() != '.' || ! endsWith (name, temporarySuffix) || isOurs (name))
        return std::nullopt;

    const auto stem = name.substr (1, name.size() - 1 - temporarySuffix.size());
    // The last dot separates the digits. For ".global.conf.3fa.tmp" the stem is "global.conf.3fa",
    // the digits are "3fa" and the target is "global.conf". For ".global.conf.tmp" the digits
    // would be "conf", which isLowerHex refuses.
    const auto dot = stem.find_last_of ('.');

    if (dot == std::string::npos)
        return std::nullopt;

    // The digit count is 0 when the stem ends in a dot, and the test below refuses that.
    const auto digits = stem.size() - dot - 1;
    const auto target = stem.substr (0, dot);

    if (digits == 0 || digits > (std::size_t) markerDigits || ! isLowerHex (stem, dot + 1, digits)
        || (target != GlobalSettings::productConfigFileName && target != "global.conf"))
        return std::nullopt;

    return target;
}

std::string replacedBackup (const std::string& backupName)
{
    // Unlike make, there is neither a leading dot nor ".tmp" here.
    return backupName + ownMarker + "replaced-" + randomDigits();
}

bool isReplacedBackup (const std::string& name, const std::string& backupName)
{
    const auto ours = backupName + ownMarker + "replaced-";

    if (name.size() == ours.size() + (std::size_t) markerDigits && name.compare (0, ours.size(), ours) == 0)
        return isLowerHex (name, ours.size(), markerDigits);

    const auto previous = backupName + ".replaced.";
    // digits wraps around when the name is shorter than the prefix, but it is read only after the
    // size test below has passed.
    const auto digits = name.size() - previous.size();

    // Requiring the name to be longer than the prefix rules out zero digits, so the older shape
    // takes 1 to 16 of them.
    return name.size() > previous.size() && name.compare (0, previous.size(), previous) == 0
           && digits <= (std::size_t) markerDigits && isLowerHex (name, previous.size(), digits);
}
} // namespace TemporaryNames
