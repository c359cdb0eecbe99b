/*
 * Stores each notice as four RecordLines fields in the lock folder under a name taken from its own
 * encoded bytes, and reads them all back for a data folder. write encodes a notice and replaces
 * the file at path(). readAll lists the names with the notice prefix, reads each either as a
 * notice or as an import record kept in a notice's place (noticeOfRecord), and checks the result
 * against the data folder and against the name it was found under. Files that fail any step come
 * back as Damaged entries, which setAside renames to ".bad".
 */
#include "core/settings/ImportNoticeFile.h"

#include "core/settings/ImportJournal.h"
#include "core/settings/LockFolder.h"
#include "core/settings/PathBytes.h"
#include "core/settings/RecordLines.h"

namespace
{
const std::string noticeHeader = "Sable Moor Labs local data notice 1";
const std::string namePrefix = "import.notice.";
const std::string recordSuffix = ".record";
// The count of checksum characters taken from the end of a notice's encoded bytes to make its file
// name.
constexpr std::size_t checkDigits = 16;

const char* kindWord (ImportNoticeFile::Kind kind)
{
    switch (kind)
    {
        case ImportNoticeFile::Kind::finished:       return "finished";
        case ImportNoticeFile::Kind::undone:         return "undone";
        case ImportNoticeFile::Kind::recordSetAside: return "record-set-aside";
        case ImportNoticeFile::Kind::backupKept:     return "backup-kept";
    }

    // Reached only for a value outside the four enumerators.
    return "undone";
}

bool isLowerHex (const std::string& text)
{
    for (const auto c : text)
        if (! ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;

    return true;
}

// A name of a notice: the prefix and the checksum's digits, nothing else
// (not the writer's ".new", not a ".bad" kept aside).
bool isNoticeName (const std::string& name)
{
    // Accepts the prefix followed by exactly 16 lowercase hex digits and nothing more, so a name
    // with ".new" or ".bad" after it has the wrong length and is skipped.
    return name.size() == namePrefix.size() + checkDigits && name.compare (0, namePrefix.size(), namePrefix) == 0
           && isLowerHex (name.substr (namePrefix.size()));
}

// A name of a record kept as a notice: a notice's name and ".record".
bool isRecordName (const std::string& name)
{
    // Strips the ".record" suffix and requires the rest to be a notice's name, so both kinds of
    // file share the same 16-digit form.
    return name.size() == namePrefix.size() + checkDigits + recordSuffix.size()
           && name.compare (name.size() - recordSuffix.size(), recordSuffix.size(), recordSuffix) == 0
           && isNoticeName (name.substr (0, name.size() - recordSuffix.size()));
}

// The notice a record kept in a notice's stead stands for, or what is wrong.
std::variant<ImportNoticeFile, juce::String> noticeOfRecord (const std::string& bytes, const std::string& dataFolder)
{
    // Only the record's own decoding is applied here; its places are checked afterwards as the
    // notice's, by whyNotOf in readAll.
    auto decoded = ImportJournal::decode (bytes);

    if (auto* problem = std::get_if<juce::String> (&decoded))
        return *problem;

    const auto& journal = std::get<ImportJournal> (decoded);

    if (journal.dataFolder != dataFolder)
        return juce::String ("it is another data folder's");

    // Kept once its swap was over: finished when it was swapping, else undone.
    if (journal.phase == ImportJournal::Phase::swapping)
        return ImportNoticeFile { ImportNoticeFile::Kind::finished, journal.dataFolder, journal.backupFolder, {} };

    // A record kept in copying or undoing phase stands for an undone import, with no place and no
    // words.
    return ImportNoticeFile { ImportNoticeFile::Kind::undone, journal.dataFolder, {}, {} };
}

// A single entry's name in the folder of the other path.
bool isEntryOf (const std::string& path, const std::string& folder)
{
    const auto name = PathBytes::nameOf (path);
    // Requires a non-empty name other than "." or "..", no NUL anywhere in the path, and exactly
    // the given folder as its parent.
    return ! name.empty() && name != "." && name != ".." && path.find ('\0') == std::string::npos
           && PathBytes::folderOf (path) == folder;
}

// Words of the plug-in's: UTF-8 text without control characters, not too long.
bool isPlainText (const std::string& text)
{
    // Length and UTF-8 are checked first; the loop then refuses any byte below 0x20 and DEL.
    if (text.size() > ImportNoticeFile::maxDetailBytes || ! PathBytes::isUtf8 (text))
        return false;

    for (const auto c : text)
        if ((unsigned char) c < 0x20 || c == 0x7f)
            return false;

    return true;
}
} // namespace

std::string ImportNoticeFile::encode() const
{
    // Fields are written in a fixed order, the one decode demands line by line.
    return RecordLines::encode (noticeHeader,
                                { { "kind", kindWord (kind) }, { "data", dataFolder }, { "place", place }, { "detail", detail } });
}

std::variant<ImportNoticeFile, juce::String> ImportNoticeFile::decode (const std::string& bytes)
{
    const auto damaged = [] (const juce::String& what) { return "the notice is damaged (" + what + ")"; };
    const auto decoded = RecordLines::decode (noticeHeader, bytes);

    if (const auto* problem = std::get_if<juce::String> (&decoded))
        return damaged (*problem);

    const auto& fields = std::get<RecordLines::Fields> (decoded);

    // Exactly four fields, in the order encode writes them; any extra, missing or reordered field
    // makes the file damaged.
    if (fields.size() != 4 || fields[0].first != "kind" || fields[1].first != "data" || fields[2].first != "place"
        || fields[3].first != "detail")
        return damaged ("its parts are not a notice's");

    ImportNoticeFile notice;
    bool known = false;

    // The kind is matched against the same words kindWord writes, so only those four are known.
    for (const auto kind : { Kind::finished, Kind::undone, Kind::recordSetAside, Kind::backupKept })
        if (fields[0].second == kindWord (kind))
            notice.kind = kind, known = true;

    if (! known)
        return damaged ("an unknown kind of notice");

    notice.dataFolder = fields[1].second;
    notice.place = fields[2].second;
    notice.detail = fields[3].second;
    return notice;
}

std::optional<juce::String> ImportNoticeFile::whyNotOf (const std::string& folder) const
{
    if (dataFolder != folder)
        return juce::String ("it is another data folder's");

    // The file's bytes are never shown: a place that is not the folder's is not named.
    const auto wrongPlace = [] { return juce::String ("it names a place that is none of the data folder's"); };

    // Each kind allows only its own place: a finished import or kept backup names a sibling of the
    // data folder other than it, a set-aside record names a file in the lock folder whose name
    // starts with the record's name, and an undone import names none.
    switch (kind)
    {
        case Kind::finished:
        case Kind::backupKept:
            if (! isEntryOf (place, PathBytes::folderOf (dataFolder)) || place == dataFolder)
                return wrongPlace();
            break;

        case Kind::recordSetAside:
            if (! isEntryOf (place, LockFolder::of (dataFolder)) || PathBytes::nameOf (place).rfind ("import.journal", 0) != 0)
                return wrongPlace();
            break;

        case Kind::undone:
            if (! place.empty())
                return wrongPlace();
            break;
    }

    // Words are allowed only for a set-aside record; every other kind must carry an empty detail.
    if (! isPlainText (detail) || (kind != Kind::recordSetAside && ! detail.empty()))
        return juce::String ("its words are none of the plug-in's");

    return std::nullopt;
}

std::string ImportNoticeFile::path() const
{
    const auto bytes = encode();
    // The checksum's digits, before the line's end.
    return PathBytes::join (LockFolder::of (dataFolder), namePrefix + bytes.substr (bytes.size() - 1 - checkDigits, checkDigits));
}

std::string ImportNoticeFile::pathOfRecord() const
{
    return path() + recordSuffix;
}

WriteResult ImportNoticeFile::write() const
{
    return LockFolder::replaceFile (path(), encode(), LockFolder::BytesTo::diskInUse);
}

std::vector<std::variant<ImportNoticeFile::Found, ImportNoticeFile::Damaged>> ImportNoticeFile::readAll (const std::string& dataFolder)
{
    std::vector<std::variant<Found, Damaged>> found;
    const auto folder = LockFolder::of (dataFolder);

    for (const auto& name : LockFolder::namesStartingWith (folder, namePrefix))
    {
        const bool isRecord = isRecordName (name);

        if (! isRecord && ! isNoticeName (name))
            continue;

        const auto path = PathBytes::join (folder, name);
        // A kept record is bounded as a record is, which is far larger than a notice's bound.
        const auto bytes = LockFolder::readFile (path, isRecord ? ImportJournal::maxBytes : maxBytes);

        // Told and removed by another process since the folder was listed.
        if (std::holds_alternative<LockFolder::Absent> (bytes))
            continue;

        if (const auto* refusal = std::get_if<juce::String> (&bytes))
        {
            found.push_back (Damaged { path, *refusal });
            continue;
        }

        // The file's name, already tested above, decides how its bytes are read.
        auto decoded = isRecord ? noticeOfRecord (std::get<std::string> (bytes), dataFolder)
                                : decode (std::get<std::string> (bytes));

        if (const auto* problem = std::get_if<juce::String> (&decoded))
        {
            found.push_back (Damaged { path, *problem });
            continue;
        }

        auto& notice = std::get<ImportNoticeFile> (decoded);

        if (const auto why = notice.whyNotOf (dataFolder))
            found.push_back (Damaged { path, *why });
        else if ((isRecord ? notice.pathOfRecord() : notice.path()) != path)
            found.push_back (Damaged { path, "its name is not the one the plug-in gives it" });
        else
            found.push_back (Found { std::move (notice), path });
    }

    return found;
}

WriteResult ImportNoticeFile::setAside (const std::string& path)
{
    // The damaged file is renamed in place under its name plus ".bad"; a failure is logged here
    // and also returned to the caller.
    auto moved = LockFolder::renameFile (path, PathBytes::nameOf (path) + ".bad");

    if (! moved)
        juce::Logger::writeToLog ("A damaged notice could not be kept aside: " + moved.getProblem());

    return moved;
}
