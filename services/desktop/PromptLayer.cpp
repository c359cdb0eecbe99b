#include "services/desktop/PromptLayer.h"

namespace
{
PromptLayer* installedPrompts = nullptr;

juce::MessageBoxIconType iconFor (PromptLayer::Kind kind)
{
    switch (kind)
    {
        case PromptLayer::Kind::warning: return juce::MessageBoxIconType::WarningIcon;
        case PromptLayer::Kind::question: return juce::MessageBoxIconType::QuestionIcon;
        case PromptLayer::Kind::plain: return juce::MessageBoxIconType::NoIcon;
        case PromptLayer::Kind::information: break;
    }

    return juce::MessageBoxIconType::InfoIcon;
}
} // namespace

PromptLayer& PromptLayer::get()
{
    static AlertWindowPrompts alertWindows;
    return installedPrompts != nullptr ? *installedPrompts : alertWindows;
}

PromptLayer::ScopedOverride::ScopedOverride (PromptLayer& replacement)
    : previous (installedPrompts)
{
    installedPrompts = &replacement;
}

PromptLayer::ScopedOverride::~ScopedOverride()
{
    installedPrompts = previous;
}

void AlertWindowPrompts::showNotice (Kind kind, const juce::String& title, const juce::String& text,
                                     const juce::String& buttonText, juce::Component* associatedComponent)
{
    const auto options = juce::MessageBoxOptions()
                             .withIconType (iconFor (kind))
                             .withTitle (title)
                             .withMessage (text)
                             .withButton (buttonText)
                             .withAssociatedComponent (associatedComponent);
    juce::AlertWindow::showAsync (options, nullptr);
}

void AlertWindowPrompts::askToConfirm (Kind kind, const juce::String& title, const juce::String& text,
                                       const juce::String& confirmText, const juce::String& cancelText,
                                       juce::Component* associatedComponent, std::function<void (bool)> onResult)
{
    const auto options = juce::MessageBoxOptions()
                             .withIconType (iconFor (kind))
                             .withTitle (title)
                             .withMessage (text)
                             .withButton (confirmText)
                             .withButton (cancelText)
                             .withAssociatedComponent (associatedComponent);

    // The first button answers 1, the second 0.
    juce::AlertWindow::showAsync (options, [callback = std::move (onResult)] (int result)
    {
        if (callback != nullptr)
            callback (result == 1);
    });
}

void AlertWindowPrompts::chooseFile (const FileRequest& request, FileCallback onChosen)
{
    // Replacing an open chooser drops its callback (its destructor does).
    chooser = std::make_unique<juce::FileChooser> (request.title, request.initialLocation, request.patterns);

    int flags = juce::FileBrowserComponent::canSelectFiles;

    if (request.mode == FileRequest::Mode::save)
    {
        flags |= juce::FileBrowserComponent::saveMode;

        if (request.warnAboutOverwriting)
            flags |= juce::FileBrowserComponent::warnAboutOverwriting;
    }
    else
    {
        flags |= juce::FileBrowserComponent::openMode;
    }

    // The chooser stays alive until the next one replaces it: deleting it
    // from inside its own callback would pull it from under the framework.
    chooser->launchAsync (flags, [callback = std::move (onChosen)] (const juce::FileChooser& finished)
    {
        if (callback == nullptr)
            return;

        const auto result = finished.getResult();
        callback (result == juce::File() ? std::nullopt : std::optional<juce::File> (result));
    });
}
