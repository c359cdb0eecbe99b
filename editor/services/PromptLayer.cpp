#include "editor/services/PromptLayer.h"

namespace
{
PromptLayer* installedPrompts = nullptr;

juce::MessageBoxIconType iconFor (PromptLayer::Kind kind)
{
    return kind == PromptLayer::Kind::warning ? juce::MessageBoxIconType::WarningIcon
                                              : juce::MessageBoxIconType::InfoIcon;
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

void AlertWindowPrompts::showMessage (Kind kind, const juce::String& title, const juce::String& text,
                                      juce::Component* associatedComponent)
{
    const auto options = juce::MessageBoxOptions()
                             .withIconType (iconFor (kind))
                             .withTitle (title)
                             .withMessage (text)
                             .withButton ("OK")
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
