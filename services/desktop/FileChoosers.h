#pragma once

#include "services/desktop/PromptLayer.h"
#include "services/desktop/PromptOwner.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <optional>

/**
    A file chooser the prompts opened, from its launch until it answered or
    was ended. JUCE 7.0.5 on Linux chooses with the system's dialog (zenity or
    kdialog, run as a child process) when either is installed, and otherwise
    with its own chooser window (FileChooserDialogBox), which it makes modal
    for the whole process. OpenFileChooser::launch picks as JUCE does; the
    system's dialog runs as a child process of our own (ChooserProcess: told
    the host's window it belongs to, reaped when ended), and the window is
    shown without the modal state (see InputShield for why). Either is tied
    to the window of the owner's editor (EditorWindowTie).

    The answer comes at most once: the chosen file, or nothing when the user
    cancelled. Deleting the chooser ends it without an answer (a system
    dialog's process is ended and reaped, a window leaves the screen); an
    owner deleted meanwhile ends it so too (onOwnerGone).

    Message thread only.
*/
class OpenFileChooser
{
public:
    using Answer = std::function<void (std::optional<juce::File>)>;

    virtual ~OpenFileChooser() = default;

    [[nodiscard]] static std::unique_ptr<OpenFileChooser> launch (const PromptLayer::FileRequest& request,
                                                                  Answer onAnswer);

    // Called once when the owner is being deleted while the chooser is open;
    // it is ended by then. It may delete the chooser.
    std::function<void()> onOwnerGone;

    [[nodiscard]] const PromptOwner& getOwner() const noexcept { return owner; }
    // Neither answered nor ended.
    [[nodiscard]] bool isOpen() const noexcept { return open; }

    // Closes the window or ends the system dialog's process, without an answer.
    void end();
    // The same, answering nothing, as when the user cancelled. It may delete
    // the chooser.
    void dismiss();

    // The chooser's window, when it is one of this process (none for the
    // system's dialog).
    [[nodiscard]] virtual juce::Component* getWindow() = 0;

protected:
    OpenFileChooser (juce::Component* owner, Answer onAnswer);

    // Takes the window off the screen or ends the process; again does nothing.
    virtual void close() = 0;
    // Gives the answer, once; it may delete the chooser.
    void finish (std::optional<juce::File> chosen);

    PromptOwner owner;
    Answer onAnswer;
    bool open = true;
};
