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

void RecordingPrompts::showNotice (Kind kind, const juce::String& title, const juce::String& text,
                                   const juce::String& buttonText, juce::Component* associatedComponent)
{
    prompts.push_back ({ kind, title, text, { buttonText }, associatedComponent });
}

void RecordingPrompts::askToConfirm (Kind kind, const juce::String& title, const juce::String& text,
                                     const juce::String& confirmText, const juce::String& cancelText,
                                     juce::Component* associatedComponent, std::function<void (bool)> onResult)
{
    prompts.push_back ({ kind, title, text, { confirmText, cancelText }, associatedComponent });

    bool answer = confirmAnswer;

    if (! confirmAnswers.empty())
    {
        answer = confirmAnswers.front();
        confirmAnswers.erase (confirmAnswers.begin());
    }

    if (onResult != nullptr)
        onResult (answer);
}

void RecordingPrompts::chooseFile (const FileRequest& request, FileCallback onChosen)
{
    fileRequests.push_back (request);

    if (onChosen != nullptr)
        onChosen (fileAnswer);
}
