#include "core/settings/DataFolder.h"

#include "core/settings/FileOwners.h"
#include "core/settings/ImportRecovery.h"
#include "core/settings/PathBytes.h"
#include "core/settings/SettingsFileNotices.h"
#include "core/settings/VerifiedFileWriter.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>

#include <sys/stat.h>

namespace
{
const char* const folderName = "Sable Moor Labs";

// An absolute path from the environment, its bytes as they are but for
// trailing separators; empty when it is unset or relative.
std::string absoluteFromEnvironment (const char* name)
{
    const char* value = std::getenv (name);

    if (value == nullptr || value[0] != '/')
        return {};

    std::string path (value);

    while (path.size() > 1 && path.back() == '/')
        path.pop_back();

    return path;
}

std::string configHomeBytes()
{
    if (auto xdg = absoluteFromEnvironment ("XDG_CONFIG_HOME"); ! xdg.empty())
        return xdg;

    auto home = absoluteFromEnvironment ("HOME");

    if (home.empty())
        home = PathBytes::of (juce::File::getSpecialLocation (juce::File::userHomeDirectory));

    return PathBytes::join (home, ".config");
}

// Folders already looked at for what interrupted writes left, in this process.
struct SweptFolders
{
    std::mutex lock;
    std::set<std::string> paths;
};

SweptFolders& sweptFolders()
{
    static SweptFolders swept;
    return swept;
}

void removeLeftoversOnce (const std::string& folder)
{
    auto& swept = sweptFolders();

    {
        const std::scoped_lock hold (swept.lock);

        if (! swept.paths.insert (folder).second)
            return;
    }

    VerifiedFileWriter::removeAbandonedTemporaries (folder);
    ImportRecovery::removeLeftovers (folder);
}
} // namespace

std::string DataFolder::getFolderBytes()
{
    return PathBytes::join (configHomeBytes(), folderName);
}

std::optional<juce::String> DataFolder::whyUnusable()
{
    const auto bytes = getFolderBytes();

    if (PathBytes::canCarry (bytes))
        return std::nullopt;

    // Such bytes would be read and written as another path than they name.
    return "its path \"" + PathBytes::readable (bytes)
           + "\" holds bytes that the plug-in cannot keep as they are (a character in an overlong UTF-8 form)";
}

juce::File DataFolder::getFolder()
{
    // Bytes JUCE cannot carry name a path in which nothing can be read, made
    // or removed: no part of the plug-in (nor of JUCE) can reach another
    // folder by a path cut in the wrong place. whyUnusable() tells the user.
    return PathBytes::toFileOrNowhere (getFolderBytes());
}

juce::String DataFolder::getPath (const juce::String& name)
{
    auto path = getFolder().getFullPathName();

    if (name.isNotEmpty())
        path << juce::File::getSeparatorString() << name;

    return path;
}

std::optional<juce::String> DataFolder::prepare()
{
    if (auto why = whyUnusable())
    {
        SettingsFileNotices::folderUnusable (getFolder(), *why);
        return why;
    }

    const auto folder = getFolderBytes();

    if (const int error = FileOwners::makeFolders (folder); error != 0)
        return "the data folder \"" + PathBytes::readable (folder) + "\" could not be made ("
               + juce::String::fromUTF8 (std::strerror (error)) + ")";

    // An import cut short is set right before anything is read or written.
    if (auto why = ImportRecovery::ifInterrupted (folder))
        return why;

    removeLeftoversOnce (folder);
    return std::nullopt;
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
