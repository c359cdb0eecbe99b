#include "services/desktop/ExternalLauncher.h"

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

bool SystemLauncher::isAcceptedScheme (const juce::URL& url)
{
    const auto scheme = url.toString (false).upToFirstOccurrenceOf (":", false, false).toLowerCase();
    return scheme == "https" || scheme == "http" || scheme == "mailto";
}

bool SystemLauncher::openUrl (const juce::URL& url)
{
    if (! isAcceptedScheme (url))
    {
        jassertfalse;
        return false;
    }

    return url.launchInDefaultBrowser();
}

bool SystemLauncher::openDocument (const juce::File& file)
{
    return file.exists() && file.startAsProcess();
}

bool SystemLauncher::revealFile (const juce::File& file)
{
    if (! file.exists())
        return false;

    file.revealToUser();
    return true;
}
