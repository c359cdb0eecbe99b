#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// The editor's alert boxes. They are asynchronous (the plug-in runs no modal
// loop of its own); tests put a recording fake in place of the framework's
// alert windows.
//
// Message thread only.
class PromptLayer
{
public:
    enum class Kind
    {
        information,
        warning,
        plain // no icon
    };

    virtual ~PromptLayer() = default;

    // A notice with one "OK" button.
    void showMessage (Kind kind, const juce::String& title, const juce::String& text,
                      juce::Component* associatedComponent)
    {
        showNotice (kind, title, text, "OK", associatedComponent);
    }

    // A notice with one button of the given text.
    virtual void showNotice (Kind kind, const juce::String& title, const juce::String& text,
                             const juce::String& buttonText, juce::Component* associatedComponent) = 0;

    // A question with a confirm and a cancel button; onResult gets true for
    // confirm. It is called at most once, and not at all when the box is
    // dismissed by its owner going away.
    virtual void askToConfirm (Kind kind, const juce::String& title, const juce::String& text,
                               const juce::String& confirmText, const juce::String& cancelText,
                               juce::Component* associatedComponent, std::function<void (bool)> onResult) = 0;

    // The prompts in use: the framework's alert windows unless a test installed others.
    static PromptLayer& get();

    class ScopedOverride
    {
    public:
        explicit ScopedOverride (PromptLayer& replacement);
        ~ScopedOverride();

    private:
        PromptLayer* previous;
        JUCE_DECLARE_NON_COPYABLE (ScopedOverride)
    };
};

// The framework's asynchronous alert windows; they take the process-wide
// default look-and-feel, which the editor sets to its overlay look.
class AlertWindowPrompts final : public PromptLayer
{
public:
    void showNotice (Kind kind, const juce::String& title, const juce::String& text, const juce::String& buttonText,
                     juce::Component* associatedComponent) override;
    void askToConfirm (Kind kind, const juce::String& title, const juce::String& text,
                       const juce::String& confirmText, const juce::String& cancelText,
                       juce::Component* associatedComponent, std::function<void (bool)> onResult) override;
};
