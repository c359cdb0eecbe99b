/*
 * Turns an import's record into header-tagged RecordLines fields and back, keeps it at one fixed
 * name in the data folder's lock folder, and checks a record read back before anyone acts on it.
 * write encodes the record and refuses anything over maxBytes before LockFolder replaces the file.
 * read goes the other way: a bounded read, decode, a check that the record names the same data
 * folder, then whyNotPlausible against the folder the data is in now. remove, keepAs and setAside
 * are the ways the file leaves its path: deleted, renamed to a caller's name in the same lock
 * folder, or renamed under a timestamped ".bad" name.
 */
#include "core/settings/ImportJournal.h"

#include "core/settings/LockFolder.h"
#include "core/settings/PathBytes.h"
#include "core/settings/RecordLines.h"
#include "core/settings/TemporaryNames.h"

#include <ctime>

#include <sys/stat.h>

namespace
{
const std::string journalHeader = "Sable Moor Labs local data import record 1";
const char* const journalName = "import.journal";

// These words are the only ones decode accepts; the return after the switch is reached only for a
// value outside the three enumerators, and gives the swapping word.
const char* phaseWord (ImportJournal::Phase phase)
{
    switch (phase)
    {
        case ImportJournal::Phase::copying:  return "copying";
        case ImportJournal::Phase::swapping: return "swapping";
        case ImportJournal::Phase::undoing:  return "undoing";
    }

    return "swapping";
}

// One entry's name, as a folder holds it: no path.
bool isSingleName (const std::string& name)
{
    // Rejects "", ".", "..", any name holding a '/' and any holding a NUL byte, so the result can
    // be joined to a folder without reaching outside it.
    return ! name.empty() && name != "." && name != ".." && name.find ('/') == std::string::npos
           && name.find ('\0') == std::string::npos;
}

// An absolute path without "." or ".." parts nor empty ones.
bool isPlainPath (const std::string& path)
{
    // A size below 2 rules out "" and "/" alone; the trailing-slash test means every part,
    // including the last, ends at a '/' or at the end of the string.
    if (path.size() < 2 || path.front() != '/' || path.back() == '/' || path.find ('\0') != std::string::npos)
        return false;

    std::size_t start = 1;

    // The last part ends at size(), so start becomes size() + 1 and the loop stops; for "/a/b" the
    // parts are "a" (start 1, end 2) and "b" (start 3, end 4), while "/a//b" yields an empty part
    // and is rejected.
    while (start <= path.size())
    {
        const auto end = std::min (path.find ('/', start), path.size());
        const auto part = path.substr (start, end - start);

        if (part.empty() || part == "." || part == "..")
            return false;

        start = end + 1;
    }

    return true;
}

juce::String quotedJournalPath (const std::string& path)
{
    return "\"" + PathBytes::readable (path) + "\"";
}
} // namespace

std::string ImportJournal::pathFor (const std::string& dataFolder)
{
    // Every read, write, removal and rename of the record goes through this one path in the lock
    // folder.
    return PathBytes::join (LockFolder::of (dataFolder), journalName);
}

bool ImportJournal::exists (const std::string& dataFolder)
{
    struct stat info;
    // lstat does not follow a link, so a link at the path counts as a record; any lstat failure,
    // not only absence, gives false.
    return ::lstat (pathFor (dataFolder).c_str(), &info) == 0;
}

std::string ImportJournal::encode() const
{
    // The eight fixed fields come first, then one "old" line per old name and one "new" line per
    // new name in vector order; decode rebuilds both lists in line order. An empty replacedBackup
    // is written as an empty value.
    RecordLines::Fields fields { { "phase", phaseWord (phase) },
                                 { "backup", backup == Backup::renamed ? "renamed" : "copied" },
                                 { "data", dataFolder },
                                 { "content", content },
                                 { "incoming", incoming },
                                 { "aside", aside },
                                 { "backupfolder", backupFolder },
                                 { "replaced", replacedBackup } };

    for (const auto& name : oldNames)
        fields.emplace_back ("old", name);

    for (const auto& name : newNames)
        fields.emplace_back ("new", name);

    return RecordLines::encode (journalHeader, fields);
}

std::variant<ImportJournal, juce::String> ImportJournal::decode (const std::string& bytes)
{
    // Every problem decode finds, including RecordLines' own, is returned inside the same
    // "damaged" wording.
    const auto damaged = [] (const juce::String& what) { return "the record is damaged (" + what + ")"; };
    const auto decoded = RecordLines::decode (journalHeader, bytes);

    if (const auto* problem = std::get_if<juce::String> (&decoded))
        return damaged (*problem);

    ImportJournal journal;
    bool sawPhase = false, sawBackup = false;
    // Counts the path lines seen; a complete record has one each of data, content, incoming,
    // aside, backupfolder and replaced, so it ends at 6, and a record missing one ends at 5 and is
    // refused below.
    int places = 0;

    for (const auto& [key, value] : std::get<RecordLines::Fields> (decoded))
    {
        if (key == "phase")
        {
            // A later phase or backup line overrides an earlier one; only an unknown value is
            // refused.
            sawPhase = true;

            if (value == "copying")
                journal.phase = Phase::copying;
            else if (value == "swapping")
                journal.phase = Phase::swapping;
            else if (value == "undoing")
                journal.phase = Phase::undoing;
            else
                return damaged ("an unknown step");
        }
        else if (key == "backup")
        {
            sawBackup = true;

            if (value == "renamed")
                journal.backup = Backup::renamed;
            else if (value == "copied")
                journal.backup = Backup::copied;
            else
                return damaged ("an unknown kind of backup");
        }
        else if (key == "old")
            journal.oldNames.push_back (value);
        else if (key == "new")
            journal.newNames.push_back (value);
        else if (key == "data")
            journal.dataFolder = value, ++places;
        else if (key == "content")
            journal.content = value, ++places;
        else if (key == "incoming")
            journal.incoming = value, ++places;
        else if (key == "aside")
            journal.aside = value, ++places;
        else if (key == "backupfolder")
            journal.backupFolder = value, ++places;
        else if (key == "replaced")
            journal.replacedBackup = value, ++places;
        else
            return damaged ("an unknown line");
    }

    // A record with no phase or backup line is refused rather than taking the member defaults.
    if (! sawPhase || ! sawBackup || places != 6)
        return damaged ("a part is missing");

    return journal;
}

std::optional<juce::String> ImportJournal::whyNotPlausible (const std::string& contentNow) const
{
    // Checks run in a fixed order and the first one that fails is the reason returned.
    const auto wrong = [] (const char* what, const std::string& path)
    {
        return juce::String ("it names ") + what + " " + quotedJournalPath (path) + ", which is no place of the import's";
    };

    // replacedBackup is left out here because it may be empty; it is tested below only when set.
    for (const auto* path : { &dataFolder, &content, &incoming, &aside, &backupFolder })
        if (! isPlainPath (*path))
            return wrong ("the folder", *path);

    const auto beside = PathBytes::folderOf (dataFolder);

    if (content != contentNow)
        return wrong ("as the folder the data is in", content);

    // The backup must sit beside the data folder under its own single name; for dataFolder
    // "/u/Data", beside is "/u" and "/u/Data.bak" passes while "/u/Data" itself does not.
    if (PathBytes::folderOf (backupFolder) != beside || backupFolder == dataFolder || ! isSingleName (PathBytes::nameOf (backupFolder)))
        return wrong ("as the backup folder", backupFolder);

    // The package may wait beside the data folder under any single name other than the data or
    // backup folder's.
    const bool incomingBeside = PathBytes::folderOf (incoming) == beside && incoming != dataFolder
                                && incoming != backupFolder && isSingleName (PathBytes::nameOf (incoming));
    const auto owner = PathBytes::nameOf (dataFolder);
    // Or it may wait inside the folder the data is in, under a temporary name TemporaryNames made
    // for this data folder's name.
    const bool incomingWithin = PathBytes::folderOf (incoming) == content
                                && TemporaryNames::isMadeFor (PathBytes::nameOf (incoming), owner,
                                                              TemporaryNames::Kind::incoming);

    if (! incomingBeside && ! incomingWithin)
        return wrong ("as the package's folder", incoming);

    // A renamed backup means the old entries went to the backup folder itself; a copied one means
    // they went to an aside-kind temporary folder inside content.
    const bool asideFits = backup == Backup::renamed
                               ? aside == backupFolder
                               : PathBytes::folderOf (aside) == content
                                     && TemporaryNames::isMadeFor (PathBytes::nameOf (aside), owner,
                                                                   TemporaryNames::Kind::aside);

    if (! asideFits)
        return wrong ("as the place of the old entries", aside);

    // Only a non-empty replacedBackup is checked: it must sit beside the data folder with a name
    // TemporaryNames marks as a replaced copy of this backup folder's name.
    if (! replacedBackup.empty()
        && (PathBytes::folderOf (replacedBackup) != beside
            || ! TemporaryNames::isReplacedBackup (PathBytes::nameOf (replacedBackup), PathBytes::nameOf (backupFolder))))
        return wrong ("as the backup it replaced", replacedBackup);

    // An entry that moves is never one of the import's own places in the
    // data's folder; any other name may be the user's.
    const auto isOwnPlace = [&] (const std::string& name)
    {
        return (incomingWithin && name == PathBytes::nameOf (incoming))
               || (backup == Backup::copied && name == PathBytes::nameOf (aside));
    };

    // Old and new names alike must be single names, and none may be the incoming or aside folder
    // that lives inside content.
    for (const auto* names : { &oldNames, &newNames })
        for (const auto& name : *names)
            if (! isSingleName (name) || isOwnPlace (name))
                return juce::String ("it names an entry \"") + PathBytes::readable (name) + "\" that is no single entry";

    return std::nullopt;
}

WriteResult ImportJournal::write() const
{
    const auto bytes = encode();

    // Refusing before writing keeps every stored record within the bound read uses, so a record
    // this writes can always be read back.
    if (bytes.size() > maxBytes)
        return WriteResult::refused ("the data folder holds too many entries to record an import's steps");

    return LockFolder::replaceFile (pathFor (dataFolder), bytes);
}

std::variant<ImportJournal::None, ImportJournal, juce::String> ImportJournal::read (const std::string& dataFolder,
                                                                                  const std::string& contentNow)
{
    // Absent becomes None; any other refusal from the bounded read is returned as the reason
    // unchanged.
    const auto bytes = LockFolder::readFile (pathFor (dataFolder), maxBytes);

    if (std::holds_alternative<LockFolder::Absent> (bytes))
        return None {};

    if (const auto* refusal = std::get_if<juce::String> (&bytes))
        return *refusal;

    auto decoded = decode (std::get<std::string> (bytes));

    if (auto* problem = std::get_if<juce::String> (&decoded))
        return *problem;

    auto& journal = std::get<ImportJournal> (decoded);

    // A record naming another data folder is refused before its places are checked at all.
    if (journal.dataFolder != dataFolder)
        return juce::String ("the record is another data folder's");

    if (const auto why = journal.whyNotPlausible (contentNow))
        return *why;

    return std::move (journal);
}

WriteResult ImportJournal::remove (const std::string& dataFolder)
{
    return LockFolder::removeFile (pathFor (dataFolder));
}

WriteResult ImportJournal::keepAs (const std::string& dataFolder, const std::string& path)
{
    // Only a path directly in this data folder's lock folder is accepted, since the rename below
    // takes just the new name.
    if (PathBytes::folderOf (path) != LockFolder::of (dataFolder))
        return WriteResult::refused ("the record can only be kept in its own lock folder");

    return LockFolder::renameFile (pathFor (dataFolder), PathBytes::nameOf (path));
}

std::variant<std::string, juce::String> ImportJournal::setAside (const std::string& dataFolder)
{
    char stamp[64];
    const auto now = std::time (nullptr);
    struct tm local {};
    ::localtime_r (&now, &local);
    // The stamp is local time to the second, so a record set aside keeps a name that sorts by when
    // it was set aside.
    std::strftime (stamp, sizeof (stamp), "%Y-%m-%d_%H-%M-%S", &local);

    const auto name = std::string (journalName) + "." + stamp + ".bad";

    // On failure the rename's problem is returned and the record stays at its path; the new path
    // is returned only after the rename succeeded.
    if (auto moved = LockFolder::renameFile (pathFor (dataFolder), name); ! moved)
        return moved.getProblem();

    return PathBytes::join (LockFolder::of (dataFolder), name);
}
