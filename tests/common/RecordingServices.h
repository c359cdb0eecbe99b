#pragma once

#include "services/desktop/Clipboard.h"
#include "services/desktop/ExternalLauncher.h"
#include "services/desktop/PromptLayer.h"

#include <vector>

// Stand-ins for what must not leave the test process: they record every
// request and open nothing. Each installs itself for its lifetime.
class RecordingLauncher final : public ExternalLauncher
{
public:
    RecordingLauncher() : scopedOverride (*this) {}

    bool openUrl (const juce::URL& url) override;
    bool openDocument (const juce::File& file) override;
    bool revealFile (const juce::File& file) override;

    std::vector<juce::String> openedUrls;
    std::vector<juce::File> openedDocuments, revealedFiles;

private:
    ScopedOverride scopedOverride;
};

class RecordingPrompts final : public PromptLayer
{
public:
    RecordingPrompts() : scopedOverride (*this) {}

    struct Prompt
    {
        Kind kind;
        juce::String title, text;
        juce::StringArray buttons;
        juce::Component* associatedComponent = nullptr;
    };

    void showNotice (Kind kind, const juce::String& title, const juce::String& text, const juce::String& buttonText,
                     juce::Component* associatedComponent) override;
    void askToConfirm (Kind kind, const juce::String& title, const juce::String& text, const juce::String& confirmText,
                       const juce::String& cancelText, juce::Component* associatedComponent,
                       std::function<void (bool)> onResult) override;
    // Records the request and answers at once with fileAnswer.
    void chooseFile (const FileRequest& request, FileCallback onChosen) override;
    // Every prompt has answered already: these only record the calls.
    void dismissPromptsOf (juce::Component& owner) override { dismissedOwners.push_back (&owner); }
    void dismissUnowned() override { ++unownedDismissals; }

    std::vector<Prompt> prompts;
    // What askToConfirm answers: the next of confirmAnswers while any are
    // left, else confirmAnswer.
    bool confirmAnswer = true;
    std::vector<bool> confirmAnswers;

    std::vector<FileRequest> fileRequests;
    // What the chooser answers: nothing stands for a cancelled chooser.
    std::optional<juce::File> fileAnswer;

    std::vector<juce::Component*> dismissedOwners;
    int unownedDismissals = 0;

private:
    ScopedOverride scopedOverride;
};

// A clipboard of the test program's own: parallel test programs share one X
// server, and with it the system clipboard.
class LocalClipboard final : public Clipboard
{
public:
    LocalClipboard() : scopedOverride (*this) {}

    void copyText (const juce::String& newText) override { text = newText; }
    juce::String getText() override { return text; }

    juce::String text;

private:
    ScopedOverride scopedOverride;
};
