#include "core/settings/ImportNotices.h"

#include "core/settings/PathBytes.h"
#include "core/settings/UserNotices.h"

#include <atomic>

namespace
{
juce::String quotedNoticePath (const juce::File& file)
{
    return "\"" + PathBytes::readable (file) + "\"";
}

// Each one a notice of its own: two imports set right are two things to tell.
juce::String onceKey (const char* what)
{
    static std::atomic<int> count { 0 };
    return juce::String (what) + ":" + juce::String (juce::Time::currentTimeMillis()) + ":" + juce::String (++count);
}

juce::String unfinishedKey (const juce::File& dataFolder)
{
    return "import-unfinished:" + dataFolder.getFullPathName();
}
} // namespace

namespace ImportNotices
{
void finished (const juce::File& dataFolder, const juce::File& backupFolder)
{
    setRight (dataFolder);
    UserNotices::post ({ onceKey ("import-finished"), "Local data import completed",
                         "A local data import into " + quotedNoticePath (dataFolder)
                             + " was interrupted (the program ended before it was done). It has now been completed: "
                               "the local data is that of the imported package, and the previous local data is kept "
                               "in the folder "
                             + quotedNoticePath (backupFolder) + "." });
}

void undone (const juce::File& dataFolder)
{
    setRight (dataFolder);
    UserNotices::post ({ onceKey ("import-undone"), "Local data import undone",
                         "A local data import into " + quotedNoticePath (dataFolder)
                             + " was interrupted (the program ended before it was done). It has been undone: the "
                               "local data is as it was before the import. Import the package again to use it." });
}

void notSetRight (const juce::File& dataFolder, const juce::String& why, const juce::StringArray& places)
{
    UserNotices::post ({ unfinishedKey (dataFolder), "Local data import not completed",
                         "A local data import into " + quotedNoticePath (dataFolder)
                             + " was interrupted, and it could be neither completed nor undone (" + why
                             + "). Nothing has been removed: your local data is in " + places.joinIntoString (", ")
                             + ". Settings are not saved until this has been set right; it is tried again each time "
                               "the plug-in opens." });
}

void setRight (const juce::File& dataFolder)
{
    UserNotices::clear (unfinishedKey (dataFolder));
}

void recordSetAside (const juce::File& dataFolder, const juce::String& why, const juce::String& copy)
{
    UserNotices::post ({ onceKey ("import-record"), "Local data import record not used",
                         "A local data import into " + quotedNoticePath (dataFolder)
                             + " left a record of its steps that cannot be used (" + why
                             + "), so nothing has been moved by it. The record is kept as \"" + copy
                             + "\". If settings or presets are missing, look for them in the backup folder beside "
                               "the local data folder." });
}

void backupKept (const juce::File& folder)
{
    UserNotices::post ({ "backup-kept:" + folder.getFullPathName(), "Earlier backup kept",
                         "A backup of the local data that an import replaced holds files that neither the local "
                         "data nor its new backup holds, so it has been kept in the folder "
                             + quotedNoticePath (folder) + ". Remove it once you no longer need it." });
}
} // namespace ImportNotices
