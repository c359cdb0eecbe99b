#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <optional>

// The editor's alert boxes and file choosers. They are asynchronous (the
// plug-in runs no modal loop of its own); tests put a recording fake in place
// of the framework's alert windows and choosers and script the answers.
//
// Message thread only.
class PromptLayer
{
public:
    enum class Kind
    {
        information,
        warning,
        question,
        plain // no icon
    };

    // What a file chooser asks for.
    struct FileRequest
    {
        enum class Mode
        {
            open,
            save
        };

        Mode mode = Mode::open;
        juce::String title;
        juce::File initialLocation;
        juce::String patterns;
        // Save mode: asks before an existing file is replaced.
        bool warnAboutOverwriting = false;
    };

    using FileCallback = std::function<void (std::optional<juce::File>)>;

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

    // A file chooser (files only); onChosen gets the file, or nothing when
    // the user cancelled. At most one chooser is open: a new one replaces the
    // last, whose callback is then never called.
    virtual void chooseFile (const FileRequest& request, FileCallback onChosen) = 0;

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

// The framework's asynchronous alert windows and file choosers; the alert
// windows take the process-wide default look-and-feel, which the editor sets
// to its overlay look.
class AlertWindowPrompts final : public PromptLayer
{
public:
    void showNotice (Kind kind, const juce::String& title, const juce::String& text, const juce::String& buttonText,
                     juce::Component* associatedComponent) override;
    void askToConfirm (Kind kind, const juce::String& title, const juce::String& text,
                       const juce::String& confirmText, const juce::String& cancelText,
                       juce::Component* associatedComponent, std::function<void (bool)> onResult) override;
    void chooseFile (const FileRequest& request, FileCallback onChosen) override;

private:
    // The open chooser: it must live until its callback has run.
    std::unique_ptr<juce::FileChooser> chooser;
};
