#include "core/settings/DataFolder.h"

#include <cstdlib>

#if ! JUCE_WINDOWS
 #include <sys/stat.h>
#endif

namespace
{
const char* const folderName = "Sable Moor Labs";

juce::File getConfigHome()
{
    if (const char* xdg = std::getenv ("XDG_CONFIG_HOME"))
    {
        const juce::String path = juce::String::fromUTF8 (xdg);

        if (juce::File::isAbsolutePath (path))
            return juce::File (path);
    }

    return juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".config");
}
} // namespace

juce::File DataFolder::getFolder()
{
    return getConfigHome().getChildFile (folderName);
}

juce::String DataFolder::getPath (const juce::String& name)
{
    auto path = getFolder().getFullPathName();

    if (name.isNotEmpty())
        path << juce::File::getSeparatorString() << name;

    return path;
}

bool DataFolder::ensureExists()
{
    const auto folder = getFolder();

    if (! folder.isDirectory())
        folder.createDirectory();

    return folder.isDirectory();
}

juce::int64 DataFolder::getFileTime (const juce::File& file)
{
    if (! file.existsAsFile())
        return 0;

   #if JUCE_WINDOWS
    return file.getLastModificationTime().toMilliseconds();
   #else
    // JUCE reports whole seconds here; two writes within one second must still
    // be told apart, so read the full time stamp.
    struct stat info;

    if (stat (file.getFullPathName().toRawUTF8(), &info) != 0)
        return 0;

    return (juce::int64) info.st_mtim.tv_sec * 1000 + (juce::int64) (info.st_mtim.tv_nsec / 1000000);
   #endif
}
