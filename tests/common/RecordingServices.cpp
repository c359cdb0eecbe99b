#include "tests/common/RecordingServices.h"

bool RecordingLauncher::openUrl (const juce::URL& url)
{
    openedUrls.push_back (url.toString (true));
    return true;
}

bool RecordingLauncher::openDocument (const juce::File& file)
{
    openedDocuments.push_back (file);
    return true;
}

bool RecordingLauncher::revealFile (const juce::File& file)
{
    revealedFiles.push_back (file);
    return true;
}

void RecordingPrompts::showMessage (Kind kind, const juce::String& title, const juce::String& text, juce::Component*)
{
    prompts.push_back ({ kind, title, text });
}

void RecordingPrompts::askToConfirm (Kind kind, const juce::String& title, const juce::String& text,
                                     const juce::String&, const juce::String&, juce::Component*,
                                     std::function<void (bool)> onResult)
{
    prompts.push_back ({ kind, title, text });

    if (onResult != nullptr)
        onResult (confirmAnswer);
}
