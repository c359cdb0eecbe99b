#include "core/settings/SettingsFileNotices.h"

#include "core/settings/DataFolder.h"
#include "core/settings/PathBytes.h"
#include "core/settings/UserNotices.h"

namespace
{
juce::String quotedPath (const juce::File& file)
{
    // A path that is no UTF-8 is shown as the Latin-1 text it most likely is.
    return "\"" + PathBytes::readable (file) + "\"";
}

juce::String readKey (const juce::File& file)
{
    return "read:" + file.getFullPathName();
}

juce::String writeKey (const juce::File& file)
{
    return "write:" + file.getFullPathName();
}
} // namespace

namespace SettingsFileNotices
{
void cannotRead (const juce::File& file, const juce::String& why)
{
    UserNotices::post ({ readKey (file), "Settings file not read",
                         "The settings file " + quotedPath (file) + " cannot be read (" + why
                             + "). The settings and presets in it are not in use. The file is left as it is until a "
                               "setting is next saved; it is then kept under a new name beside a fresh one." });
}

void readFine (const juce::File& file)
{
    UserNotices::clear (readKey (file));
}

void setAside (const juce::File& file, const juce::File& copy, const juce::String& why)
{
    UserNotices::post ({ "aside:" + copy.getFullPathName(), "Settings file set aside",
                         "The settings file " + quotedPath (file) + " could not be read (" + why
                             + "), so it has been kept as " + quotedPath (copy)
                             + " and a fresh one started. The settings and presets it held are in that copy." });
    // The notice that the file could not be read is over: this one says what became of it.
    UserNotices::clear (readKey (file));
}

void notSaved (const juce::File& file, const juce::String& why)
{
    // The folder's own notice says it for every file in it.
    if (DataFolder::whyUnusable().has_value() && file.isAChildOf (DataFolder::getFolder()))
        return;

    UserNotices::post ({ writeKey (file), "Settings not saved",
                         "Settings could not be saved to " + quotedPath (file) + " (" + why
                             + "). Changes made since stay in effect until the plug-in is closed, and are saved with "
                               "the next setting once the file can be written." });
}

void refused (const juce::File& file, const juce::String& why)
{
    UserNotices::post ({ writeKey (file), "Setting not saved",
                         "A setting could not be saved to " + quotedPath (file) + ": " + why
                             + ". The setting has been left as it was." });
}

void savedFine (const juce::File& file)
{
    UserNotices::clear (writeKey (file));
}

void folderUnusable (const juce::File& folder, const juce::String& why)
{
    UserNotices::post ({ "folder:" + folder.getFullPathName(), "Settings cannot be saved",
                         "Settings and presets cannot be read from or saved to the data folder: " + why
                             + ". Changes stay in effect until the plug-in is closed. To keep them, give the folder "
                               "(or XDG_CONFIG_HOME) a name in UTF-8 and start the plug-in again." });
}
} // namespace SettingsFileNotices
