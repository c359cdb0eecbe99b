#include "core/settings/ImportJournal.h"

#include "core/settings/LockFolder.h"
#include "core/settings/PathBytes.h"
#include "core/settings/TemporaryNames.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <sstream>

#include <sys/stat.h>
#include <unistd.h>

namespace
{
const std::string journalHeader = "Sable Moor Labs local data import record 1";
const char* const journalName = "import.journal";

std::uint64_t journalCheckOf (const std::string& bytes)
{
    std::uint64_t hash = 14695981039346656037ull;

    for (const auto c : bytes)
        hash = (hash ^ (unsigned char) c) * 1099511628211ull;

    return hash;
}

// Bytes outside printable ASCII, spaces and '%' as "%XX": one line per field,
// whatever the bytes of a path are.
std::string escaped (const std::string& bytes)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve (bytes.size());

    for (const auto c : bytes)
    {
        const auto b = (unsigned char) c;

        if (b <= 0x20 || b >= 0x7f || b == '%')
        {
            out += '%';
            out += digits[b >> 4];
            out += digits[b & 0xf];
        }
        else
        {
            out += c;
        }
    }

    return out;
}

std::optional<std::string> unescaped (const std::string& text)
{
    const auto value = [] (char c) -> int
    {
        if (c >= '0' && c <= '9')
            return c - '0';

        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;

        return -1;
    };

    std::string out;

    for (std::size_t i = 0; i < text.size(); ++i)
    {
        if (text[i] != '%')
        {
            out += text[i];
            continue;
        }

        if (i + 2 >= text.size())
            return std::nullopt;

        const int high = value (text[i + 1]), low = value (text[i + 2]);

        if (high < 0 || low < 0)
            return std::nullopt;

        out += (char) (high * 16 + low);
        i += 2;
    }

    return out;
}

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

// One entry's name, as a folder holds it: no path, none of an import's own folders.
bool isSingleName (const std::string& name)
{
    return ! name.empty() && name != "." && name != ".." && name.find ('/') == std::string::npos
           && name.find ('\0') == std::string::npos && ! TemporaryNames::isOfKind (name, TemporaryNames::Kind::incoming)
           && ! TemporaryNames::isOfKind (name, TemporaryNames::Kind::aside);
}

// An absolute path without "." or ".." parts nor empty ones.
bool isPlainPath (const std::string& path)
{
    if (path.size() < 2 || path.front() != '/' || path.back() == '/' || path.find ('\0') != std::string::npos)
        return false;

    std::size_t start = 1;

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
    return PathBytes::join (LockFolder::of (dataFolder), journalName);
}

bool ImportJournal::exists (const std::string& dataFolder)
{
    struct stat info;
    return ::lstat (pathFor (dataFolder).c_str(), &info) == 0;
}

std::string ImportJournal::encode() const
{
    std::string text = journalHeader + "\n";
    text += std::string ("phase ") + phaseWord (phase) + "\n";
    text += std::string ("backup ") + (backup == Backup::renamed ? "renamed" : "copied") + "\n";

    const auto field = [&text] (const char* key, const std::string& value)
    {
        text += key;
        text += ' ';
        text += escaped (value);
        text += '\n';
    };

    field ("data", dataFolder);
    field ("content", content);
    field ("incoming", incoming);
    field ("aside", aside);
    field ("backupfolder", backupFolder);
    field ("replaced", replacedBackup);

    for (const auto& name : oldNames)
        field ("old", name);

    for (const auto& name : newNames)
        field ("new", name);

    char check[40];
    std::snprintf (check, sizeof (check), "check %016llx\n", (unsigned long long) journalCheckOf (text));
    return text + check;
}

std::variant<ImportJournal, juce::String> ImportJournal::decode (const std::string& bytes)
{
    const auto damaged = [] (const char* what) { return juce::String ("the record is damaged (") + what + ")"; };
    const auto checkAt = bytes.rfind ("check ");

    if (checkAt == std::string::npos || (checkAt > 0 && bytes[checkAt - 1] != '\n'))
        return damaged ("it is cut short");

    char expected[40];
    std::snprintf (expected, sizeof (expected), "check %016llx\n",
                   (unsigned long long) journalCheckOf (bytes.substr (0, checkAt)));

    if (bytes.compare (checkAt, std::string::npos, expected) != 0)
        return damaged ("its checksum does not match");

    ImportJournal journal;
    std::istringstream lines (bytes.substr (0, checkAt));
    std::string line;

    if (! std::getline (lines, line) || line != journalHeader)
        return damaged ("an unknown kind of record");

    bool sawPhase = false, sawBackup = false;
    int places = 0;

    while (std::getline (lines, line))
    {
        const auto space = line.find (' ');
        const auto key = line.substr (0, space);
        const auto raw = space == std::string::npos ? std::string() : line.substr (space + 1);

        if (key == "phase")
        {
            sawPhase = true;

            if (raw == "copying")
                journal.phase = Phase::copying;
            else if (raw == "swapping")
                journal.phase = Phase::swapping;
            else if (raw == "undoing")
                journal.phase = Phase::undoing;
            else
                return damaged ("an unknown step");

            continue;
        }

        if (key == "backup")
        {
            sawBackup = true;

            if (raw == "renamed")
                journal.backup = Backup::renamed;
            else if (raw == "copied")
                journal.backup = Backup::copied;
            else
                return damaged ("an unknown kind of backup");

            continue;
        }

        const auto value = unescaped (raw);

        if (! value.has_value())
            return damaged ("a name it cannot read");

        if (key == "old")
            journal.oldNames.push_back (*value);
        else if (key == "new")
            journal.newNames.push_back (*value);
        else if (key == "data")
            journal.dataFolder = *value, ++places;
        else if (key == "content")
            journal.content = *value, ++places;
        else if (key == "incoming")
            journal.incoming = *value, ++places;
        else if (key == "aside")
            journal.aside = *value, ++places;
        else if (key == "backupfolder")
            journal.backupFolder = *value, ++places;
        else if (key == "replaced")
            journal.replacedBackup = *value, ++places;
        else
            return damaged ("an unknown line");
    }

    if (! sawPhase || ! sawBackup || places != 6)
        return damaged ("a part is missing");

    return journal;
}

std::optional<juce::String> ImportJournal::whyNotPlausible (const std::string& contentNow) const
{
    const auto wrong = [] (const char* what, const std::string& path)
    {
        return juce::String ("it names ") + what + " " + quotedJournalPath (path) + ", which is no place of the import's";
    };

    for (const auto* path : { &dataFolder, &content, &incoming, &aside, &backupFolder })
        if (! isPlainPath (*path))
            return wrong ("the folder", *path);

    const auto beside = PathBytes::folderOf (dataFolder);

    if (content != contentNow)
        return wrong ("as the folder the data is in", content);

    if (PathBytes::folderOf (backupFolder) != beside || backupFolder == dataFolder || ! isSingleName (PathBytes::nameOf (backupFolder)))
        return wrong ("as the backup folder", backupFolder);

    const bool incomingBeside = PathBytes::folderOf (incoming) == beside && incoming != dataFolder
                                && incoming != backupFolder && isSingleName (PathBytes::nameOf (incoming));
    const auto owner = PathBytes::nameOf (dataFolder);
    const bool incomingWithin = PathBytes::folderOf (incoming) == content
                                && TemporaryNames::isMadeFor (PathBytes::nameOf (incoming), owner,
                                                              TemporaryNames::Kind::incoming);

    if (! incomingBeside && ! incomingWithin)
        return wrong ("as the package's folder", incoming);

    const bool asideFits = backup == Backup::renamed
                               ? aside == backupFolder
                               : PathBytes::folderOf (aside) == content
                                     && TemporaryNames::isMadeFor (PathBytes::nameOf (aside), owner,
                                                                   TemporaryNames::Kind::aside);

    if (! asideFits)
        return wrong ("as the place of the old entries", aside);

    if (! replacedBackup.empty()
        && (PathBytes::folderOf (replacedBackup) != beside
            || ! TemporaryNames::isReplacedBackup (PathBytes::nameOf (replacedBackup), PathBytes::nameOf (backupFolder))))
        return wrong ("as the backup it replaced", replacedBackup);

    for (const auto* names : { &oldNames, &newNames })
        for (const auto& name : *names)
            if (! isSingleName (name))
                return juce::String ("it names an entry \"") + PathBytes::readable (name) + "\" that is no single entry";

    return std::nullopt;
}

WriteResult ImportJournal::write() const
{
    const auto bytes = encode();

    if (bytes.size() > maxBytes)
        return WriteResult::refused ("the data folder holds too many entries to record an import's steps");

    return LockFolder::replaceFile (pathFor (dataFolder), bytes);
}

std::variant<ImportJournal::None, ImportJournal, juce::String> ImportJournal::read (const std::string& dataFolder,
                                                                                  const std::string& contentNow)
{
    auto opened = LockFolder::openExisting (pathFor (dataFolder));

    if (auto* refusal = std::get_if<juce::String> (&opened))
        return *refusal;

    const auto& fd = std::get<LockFolder::Fd> (opened);

    if (fd.get() < 0)
        return None {};

    std::string bytes;
    char buffer[65536];

    for (;;)
    {
        const auto got = ::read (fd.get(), buffer, sizeof (buffer));

        if (got < 0 && errno == EINTR)
            continue;

        if (got < 0)
            return "the record " + quotedJournalPath (pathFor (dataFolder)) + " cannot be read ("
                   + juce::String::fromUTF8 (std::strerror (errno)) + ")";

        if (got == 0)
            break;

        bytes.append (buffer, (std::size_t) got);

        if (bytes.size() > maxBytes)
            return "the record " + quotedJournalPath (pathFor (dataFolder)) + " is larger than any import writes";
    }

    auto decoded = decode (bytes);

    if (auto* problem = std::get_if<juce::String> (&decoded))
        return *problem;

    auto& journal = std::get<ImportJournal> (decoded);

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

std::variant<std::string, juce::String> ImportJournal::setAside (const std::string& dataFolder)
{
    char stamp[64];
    const auto now = std::time (nullptr);
    struct tm local {};
    ::localtime_r (&now, &local);
    std::strftime (stamp, sizeof (stamp), "%Y-%m-%d_%H-%M-%S", &local);

    const auto name = std::string (journalName) + "." + stamp + ".bad";

    if (auto moved = LockFolder::renameFile (pathFor (dataFolder), name); ! moved)
        return moved.getProblem();

    return PathBytes::join (LockFolder::of (dataFolder), name);
}
