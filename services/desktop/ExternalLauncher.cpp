#include "services/desktop/ExternalLauncher.h"

#include "core/settings/PathBytes.h"
#include "services/desktop/ChildSpawn.h"

namespace
{
ExternalLauncher* installedLauncher = nullptr;
}

ExternalLauncher& ExternalLauncher::get()
{
    static SystemLauncher systemLauncher;
    return installedLauncher != nullptr ? *installedLauncher : systemLauncher;
}

ExternalLauncher::ScopedOverride::ScopedOverride (ExternalLauncher& replacement)
    : previous (installedLauncher)
{
    installedLauncher = &replacement;
}

ExternalLauncher::ScopedOverride::~ScopedOverride()
{
    installedLauncher = previous;
}

SystemLauncher::SystemLauncher (std::vector<juce::String> openersInTurn) : openers (std::move (openersInTurn)) {}

std::vector<juce::String> SystemLauncher::desktopOpeners()
{
    return { "xdg-open", "/etc/alternatives/x-www-browser", "firefox", "mozilla",
             "google-chrome", "chromium-browser", "opera", "konqueror" };
}

bool SystemLauncher::isAcceptedScheme (const juce::URL& url)
{
    const auto scheme = url.toString (false).upToFirstOccurrenceOf (":", false, false).toLowerCase();
    return scheme == "https" || scheme == "http" || scheme == "mailto";
}

bool SystemLauncher::open (const std::string& target) const
{
    for (const auto& opener : openers)
    {
        const auto program = ChildSpawn::findProgram (opener);

        if (! program.has_value())
            continue;

        // Its own session, as JUCE starts it; no child of ours, so nothing
        // of it is left for the host to reap, however long it runs.
        if (ChildSpawn::startOnItsOwn ({ { program->getFullPathName().toStdString(), target }, {} }))
            return true;
    }

    return false;
}

bool SystemLauncher::openUrl (const juce::URL& url)
{
    if (! isAcceptedScheme (url))
    {
        jassertfalse;
        return false;
    }

    return open (url.toString (true).toStdString());
}

bool SystemLauncher::openDocument (const juce::File& file)
{
    return file.exists() && open (PathBytes::of (file));
}

bool SystemLauncher::revealFile (const juce::File& file)
{
    if (file.isDirectory())
        return open (PathBytes::of (file));

    // The folder is found on the path's bytes: JUCE's parent counts
    // characters, and a name in Latin-1 is cut in the wrong place.
    return file.exists() && open (PathBytes::of (PathBytes::parentOf (file)));
}
