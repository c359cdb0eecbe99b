#include "core/settings/ImportNotices.h"

#include "core/settings/ImportNoticeFile.h"
#include "core/settings/LockFolder.h"
#include "core/settings/PathBytes.h"

#include <atomic>
#include <variant>

#include <sys/stat.h>

namespace
{
juce::String quotedNoticePath (const std::string& path)
{
    return "\"" + PathBytes::readable (path) + "\"";
}

juce::String unfinishedKey (const std::string& dataFolder)
{
    return "import-unfinished:" + PathBytes::readable (dataFolder);
}

// The words of a notice kept on file: the plug-in's own, with the places
// the file names.
UserNotices::Notice wordsOf (const ImportNoticeFile& file)
{
    using Kind = ImportNoticeFile::Kind;
    const auto data = quotedNoticePath (file.dataFolder);
    // One key per notice: this process's own post and its reading of the
    // file (or of the record kept in its stead) are one notice.
    const auto key = "import-notice:" + PathBytes::readable (file.path());

    switch (file.kind)
    {
        case Kind::finished:
            return { key, "Local data import completed",
                     "A local data import into " + data
                         + " was interrupted (the program ended before it was done). It has now been completed: the "
                           "local data is that of the imported package, and the previous local data is kept in the "
                           "folder "
                         + quotedNoticePath (file.place) + "." };

        case Kind::undone:
            return { key, "Local data import undone",
                     "A local data import into " + data
                         + " was interrupted (the program ended before it was done). It has been undone: the local "
                           "data is as it was before the import. Import the package again to use it." };

        case Kind::recordSetAside:
            return { key, "Local data import record not used",
                     "A local data import into " + data + " left a record of its steps that cannot be used ("
                         + juce::String::fromUTF8 (file.detail.c_str())
                         + "), so nothing has been moved by it. The record is kept as " + quotedNoticePath (file.place)
                         + ". If settings or presets are missing, look for them in the backup folder beside the local "
                           "data folder." };

        case Kind::backupKept:
            return { key, "Earlier backup kept",
                     "A backup of the local data that an import replaced holds files that neither the local data nor "
                     "its new backup holds, so it has been kept in the folder "
                         + quotedNoticePath (file.place) + ". Remove it once you no longer need it." };
    }

    return { key, {}, {} };
}

// The same notice waits on file already (a full disk fails a new copy of
// it, not the one there).
bool isOnFile (const ImportNoticeFile& file)
{
    const auto there = LockFolder::readFile (file.path(), ImportNoticeFile::maxBytes);
    const auto* bytes = std::get_if<std::string> (&there);
    return bytes != nullptr && *bytes == file.encode();
}

// Something done: told again when it is done again.
UserNotices::Notice noticeOf (const ImportNoticeFile& file)
{
    auto notice = wordsOf (file);
    notice.kind = UserNotices::Notice::Kind::somethingDone;
    return notice;
}

// The notice, kept on file first (told here all the same when it cannot be).
UserNotices::Notice recorded (const ImportNoticeFile& file)
{
    auto notice = noticeOf (file);
    const auto written = file.write();

    if (written || isOnFile (file))
        notice.recordedIn = file.path();
    else
        juce::Logger::writeToLog ("A notice could not be kept for other processes: " + written.getProblem());

    return notice;
}

// What a recovery did: kept on file, or, where the notice cannot be written,
// in the record the recovery keeps at the notice's other name.
ImportNotices::Recovered recoveredAs (const ImportNoticeFile& file)
{
    ImportNotices::Recovered recovered { recorded (file), std::nullopt };

    if (recovered.notice.recordedIn.empty())
    {
        recovered.keepRecordAt = file.pathOfRecord();
        recovered.notice.recordedIn = file.pathOfRecord();
    }

    return recovered;
}
} // namespace

namespace ImportNotices
{
Recovered finished (const std::string& dataFolder, const std::string& backupFolder)
{
    return recoveredAs ({ ImportNoticeFile::Kind::finished, dataFolder, backupFolder, {} });
}

Recovered undone (const std::string& dataFolder)
{
    return recoveredAs ({ ImportNoticeFile::Kind::undone, dataFolder, {}, {} });
}

void withdraw (const Recovered& recovered)
{
    if (! recovered.keepRecordAt.has_value() && ! recovered.notice.recordedIn.empty())
        (void) LockFolder::takeFile (recovered.notice.recordedIn);
}

void notSetRight (const std::string& dataFolder, const juce::String& why, const juce::StringArray& places)
{
    UserNotices::post ({ unfinishedKey (dataFolder), "Local data import not completed",
                         "A local data import into " + quotedNoticePath (dataFolder)
                             + " was interrupted, and it could be neither completed nor undone (" + why
                             + "). Nothing has been removed: your local data is in " + places.joinIntoString (", ")
                             + ". Settings are not saved until this has been set right; it is tried again each time "
                               "the plug-in opens." });
}

void setRight (const std::string& dataFolder)
{
    UserNotices::clear (unfinishedKey (dataFolder));
}

void recordSetAside (const std::string& dataFolder, const juce::String& why, const std::string& copy)
{
    // The reason in the plug-in's words, as a notice file may hold them.
    auto detail = std::string (why.toRawUTF8());

    for (auto& c : detail)
        if ((unsigned char) c < 0x20 || c == 0x7f)
            c = ' ';

    if (detail.size() > ImportNoticeFile::maxDetailBytes)
        detail = std::string (juce::String::fromUTF8 (detail.c_str()).substring (0, 500).toRawUTF8());

    UserNotices::post (recorded ({ ImportNoticeFile::Kind::recordSetAside, dataFolder, copy, detail }));
}

void backupKept (const std::string& dataFolder, const std::string& folder)
{
    UserNotices::post (recorded ({ ImportNoticeFile::Kind::backupKept, dataFolder, folder, {} }));
}

void postRecorded (const std::string& dataFolder)
{
    for (const auto& found : ImportNoticeFile::readAll (dataFolder))
    {
        if (const auto* notice = std::get_if<ImportNoticeFile::Found> (&found))
        {
            // Told here before, and its file stays: said so then, once.
            if (UserNotices::toldButKept (notice->path))
                continue;

            auto told = noticeOf (notice->notice);
            told.recordedIn = notice->path;
            UserNotices::post (told);
            continue;
        }

        // Never trusted: kept for whoever looks into it, and told by the process that moved it.
        const auto& damaged = std::get<ImportNoticeFile::Damaged> (found);
        const auto unread = "The plug-in kept a notice about the local data in " + quotedNoticePath (dataFolder)
                            + " for you that cannot be read (" + damaged.why + "). ";
        const auto lookInBackup = juce::String ("If settings or presets are missing, look for them in the backup "
                                                "folder beside the local data folder.");

        // One notice per file kept aside (another may come under the same name).
        static std::atomic<int> keptAside { 0 };

        if (const auto moved = ImportNoticeFile::setAside (damaged.path))
        {
            UserNotices::post ({ "import-notice-damaged:" + juce::String (++keptAside), "Local data notice not read",
                                 unread + "It is kept as " + quotedNoticePath (damaged.path + ".bad") + ". " + lookInBackup });
        }
        else if (struct stat info; ::lstat (damaged.path.c_str(), &info) == 0)
        {
            // It stays where it is, and is found again at every start: told
            // once here, with why it stays.
            UserNotices::post ({ "import-notice-unread:" + PathBytes::readable (damaged.path),
                                 "Local data notice not read",
                                 unread + "It could not be kept aside either (" + moved.getProblem()
                                     + "), so it is left as " + quotedNoticePath (damaged.path)
                                     + " and will be found again each time the plug-in starts. " + lookInBackup });
        }
    }
}
} // namespace ImportNotices
