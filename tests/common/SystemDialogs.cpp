#include "tests/common/SystemDialogs.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <system_error>

namespace
{
const char* const dialogs[] = { "zenity", "kdialog" };

std::optional<std::string> variable (const char* name)
{
    const char* value = std::getenv (name);
    return value != nullptr ? std::optional<std::string> (value) : std::nullopt;
}

void putBack (const char* name, const std::optional<std::string>& value)
{
    if (value.has_value())
        setenv (name, value->c_str(), 1);
    else
        unsetenv (name);
}

bool isDialog (const std::string& name)
{
    for (const auto* dialog : dialogs)
        if (name == dialog)
            return true;

    return false;
}

// Whether a folder of the path holds either program, as a shell would find
// it or not (a lookup skips what it cannot run).
bool holdsADialog (const std::filesystem::path& folder)
{
    std::error_code error;

    for (const auto* dialog : dialogs)
        if (std::filesystem::exists (std::filesystem::symlink_status (folder / dialog, error)))
            return true;

    return false;
}

// A folder with a link to each entry of the one given but the dialogs.
bool makeStandIn (const std::filesystem::path& folder, const std::filesystem::path& standIn)
{
    std::error_code error;

    if (! std::filesystem::create_directory (standIn, error))
        return false;

    for (const auto& entry : std::filesystem::directory_iterator (folder, error))
    {
        const auto name = entry.path().filename();

        if (isDialog (name.string()))
            continue;

        std::filesystem::create_symlink (folder / name, standIn / name, error);

        if (error)
            return false;
    }

    return ! error;
}
} // namespace

WithoutSystemDialogs::WithoutSystemDialogs()
    : standIns (juce::File::createTempFile ("path-without-dialogs")),
      previousPath (variable ("PATH")),
      previousKdeSession (variable ("KDE_FULL_SESSION"))
{
    if (! standIns.createDirectory())
        return;

    const auto here = std::filesystem::current_path();
    // One stand-in for each folder, however many names the path gives it
    // (Debian's /bin is /usr/bin).
    std::map<std::filesystem::path, std::string> made;
    juce::StringArray path;
    bool complete = true;

    for (const auto& entry : juce::StringArray::fromTokens (juce::String (previousPath.value_or ("")), ":", {}))
    {
        const auto folder = here / entry.toStdString();

        if (entry.isEmpty() || ! holdsADialog (folder))
        {
            path.add (entry);
            continue;
        }

        std::error_code error;
        const auto canonical = std::filesystem::canonical (folder, error);

        if (error)
            continue;

        if (made.count (canonical) == 0)
        {
            const auto standIn = std::filesystem::path (standIns.getFullPathName().toStdString()) / std::to_string (made.size());
            complete = makeStandIn (canonical, standIn) && complete;
            made[canonical] = standIn.string();
        }

        path.add (made[canonical]);
    }

    ready = complete && setenv ("PATH", path.joinIntoString (":").toRawUTF8(), 1) == 0
            && unsetenv ("KDE_FULL_SESSION") == 0;

    for (const auto& entry : path)
        ready = ready && (entry.isEmpty() || ! holdsADialog (here / entry.toStdString()));
}

WithoutSystemDialogs::~WithoutSystemDialogs()
{
    putBack ("PATH", previousPath);
    putBack ("KDE_FULL_SESSION", previousKdeSession);

    // The links go, never what they lead to.
    std::error_code error;
    std::filesystem::remove_all (standIns.getFullPathName().toStdString(), error);
}
