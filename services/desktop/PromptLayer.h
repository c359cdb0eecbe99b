#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class AlertBox;
class OpenFileChooser;

// The editor's alert boxes and file choosers. They are asynchronous (the
// plug-in runs no modal loop of its own) and never hold the framework's
// process-wide modal state; tests put a recording fake in place of the
// framework's alert windows and choosers and script the answers.
//
// A prompt belongs to its owner (the associated component, the chooser
// request's owner), which ends it: the owner's editor ends the prompts of
// everything it holds when it closes or hides (dismissPromptsOf), and a
// prompt whose owner is deleted first ends with it, unanswered. A prompt
// without owner belongs to no editor: it concerns what all the plug-in's
// editors share (its flags, the local data), stays while any editor of the
// process is on the screen, and the last one to close or hide ends it
// (dismissUnowned).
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
        // The component that asks (the chooser ends with it); none for a
        // chooser of the process.
        juce::Component* owner = nullptr;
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
    // confirm. It is called at most once: false when the box is dismissed,
    // and not at all when its owner is deleted first.
    virtual void askToConfirm (Kind kind, const juce::String& title, const juce::String& text,
                               const juce::String& confirmText, const juce::String& cancelText,
                               juce::Component* associatedComponent, std::function<void (bool)> onResult) = 0;

    // A file chooser (files only); onChosen gets the file, or nothing when
    // the user cancelled or the chooser was dismissed. At most one chooser
    // is open: a new one replaces the last, whose callback is then never
    // called, nor is it when the owner is deleted first.
    virtual void chooseFile (const FileRequest& request, FileCallback onChosen) = 0;

    // Ends every prompt that belongs to the component or to anything inside
    // it: a question answers false, a chooser nothing, and nothing of them
    // stays on the screen.
    virtual void dismissPromptsOf (juce::Component& owner) = 0;
    // The same for the prompts without owner.
    virtual void dismissUnowned() = 0;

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

/**
    The framework's alert windows and file choosers, each made and shown as
    the framework's asynchronous ones are, but never in its process-wide
    modal state: JUCE's VST2 wrapper, asked by the host to close an editor
    while anything is modal, defers deleting the editor past the host's own
    window, and the late deletion ends the host's process. An alert box is an
    AlertBox, a chooser an OpenFileChooser. The alert windows take the
    look-and-feel of their owner, or the process-wide default one, which the
    editor sets to its overlay look.

    A prompt that answered is deleted once its own call has returned: with
    the next message, or by the next dismissal that comes from outside every
    answer.
*/
class AlertWindowPrompts final : public PromptLayer
{
public:
    AlertWindowPrompts();
    ~AlertWindowPrompts() override;

    void showNotice (Kind kind, const juce::String& title, const juce::String& text, const juce::String& buttonText,
                     juce::Component* associatedComponent) override;
    void askToConfirm (Kind kind, const juce::String& title, const juce::String& text,
                       const juce::String& confirmText, const juce::String& cancelText,
                       juce::Component* associatedComponent, std::function<void (bool)> onResult) override;
    void chooseFile (const FileRequest& request, FileCallback onChosen) override;
    void dismissPromptsOf (juce::Component& owner) override;
    void dismissUnowned() override;

    // What is up, for tests: the alert windows, oldest first, and the
    // chooser's window (none for the system's dialog).
    [[nodiscard]] std::vector<juce::AlertWindow*> getOpenAlerts() const;
    [[nodiscard]] bool isChoosingFile() const;
    [[nodiscard]] juce::Component* getChooserWindow() const;

private:
    void open (Kind kind, const juce::String& title, const juce::String& text, const juce::StringArray& buttons,
               juce::Component* owner, std::function<void (int)> onResult);
    // Ends the prompts the predicate picks: those still open answer as
    // dismissed.
    template <typename Picks>
    void dismiss (Picks picks);
    // Moves what has ended out of the open prompts, for deletion later.
    void setEndedAside();
    void deleteEndedLater();
    void deleteEnded();

    std::vector<std::unique_ptr<AlertBox>> boxes;
    std::unique_ptr<OpenFileChooser> chooser;

    std::vector<std::unique_ptr<AlertBox>> endedBoxes;
    std::vector<std::unique_ptr<OpenFileChooser>> endedChoosers;
    // Answers running now: nothing ended is deleted meanwhile.
    int answering = 0;
    bool deletionPosted = false;
    // Whether this object still exists, for the deletion message.
    std::shared_ptr<bool> alive = std::make_shared<bool> (true);

    JUCE_DECLARE_NON_COPYABLE (AlertWindowPrompts)
};
