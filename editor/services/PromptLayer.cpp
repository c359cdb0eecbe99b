/*
 * Sends the editor's alert boxes through a replaceable PromptLayer. get returns the one installed
 * by the innermost ScopedOverride, or otherwise a single function-static AlertWindowPrompts. Each
 * ScopedOverride saves the previously installed pointer and restores it on destruction, so
 * overrides nest and must end in reverse order. AlertWindowPrompts turns each request into
 * MessageBoxOptions and shows it asynchronously.
 */
#include "editor/services/PromptLayer.h"

namespace
{
PromptLayer* installedPrompts = nullptr;

juce::MessageBoxIconType iconFor (PromptLayer::Kind kind)
{
    switch (kind)
    {
        case PromptLayer::Kind::warning: return juce::MessageBoxIconType::WarningIcon;
        case PromptLayer::Kind::plain: return juce::MessageBoxIconType::NoIcon;
        // information leaves the switch, so it and any value outside the enum get the info icon.
        case PromptLayer::Kind::information: break;
    }

    return juce::MessageBoxIconType::InfoIcon;
}
} // namespace

PromptLayer& PromptLayer::get()
{
    // Created on the first call and kept for the rest of the process.
    static AlertWindowPrompts alertWindows;
    return installedPrompts != nullptr ? *installedPrompts : alertWindows;
}

PromptLayer::ScopedOverride::ScopedOverride (PromptLayer& replacement)
    : previous (installedPrompts)
{
    // The previous override is kept so an inner override can hand control back to an outer one.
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
    // No callback is passed, so closing a notice reports nothing.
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
        // An empty callback is skipped; only result 1 counts as confirm, so 0 or any other result
        // gives false.
        if (callback != nullptr)
            callback (result == 1);
    });
}
