#pragma once

#include "services/desktop/EditorWindowTie.h"
#include "services/desktop/InputShield.h"
#include "services/desktop/PromptOwner.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

/**
    One alert box on the screen: a window made as the framework's
    asynchronous alert boxes make theirs, shown where and as they show it,
    but never in the framework's process-wide modal state (see InputShield
    for why).

    What that state did for the box, the box does itself: the window takes
    the keyboard focus when it appears; a click on one of its buttons, or a
    key the buttons answer to (Return, Escape, a button's first letter), is
    the answer, the return value the button was added with; while it is up
    the owner's area (PromptOwner::getArea: the editor, or the page in its
    dialog window) takes no mouse input, a click there brings the box to the
    front (or the editor's frontmost window, when another came up over it
    since), and a key meant for the area goes to the box.

    A box whose owner is in an editor, or in a window the editor opened, is
    tied to the editor's window (EditorWindowTie): it belongs to the host's
    window around the editor, hides and moves with the editor, and the keys
    go to the editor's frontmost window wherever the user clicks in it. A box
    without owner is hidden while every editor is (EditorWindowTie::
    tieToEveryEditor).

    An owner that is deleted while the box is up ends it without an answer
    (onOwnerGone). Without an owner the box is placed as the framework places
    one (around the active window) and shields nothing.

    Message thread only.
*/
class AlertBox final
{
public:
    // The answer: the return value of the button chosen.
    using Answer = std::function<void (int)>;

    // Makes the window with the look-and-feel the framework would take (the
    // owner's, else the process-wide default), as the framework's
    // asynchronous boxes do: one button returns 0; of two, the first 1 and
    // the second 0.
    [[nodiscard]] static std::unique_ptr<juce::AlertWindow> makeWindow (juce::MessageBoxIconType icon,
                                                                        const juce::String& title,
                                                                        const juce::String& text,
                                                                        const juce::StringArray& buttons,
                                                                        juce::Component* owner);

    // Shows the window (made with owner as its associated component, if
    // any) and takes the answer from its buttons.
    AlertBox (std::unique_ptr<juce::AlertWindow> window, juce::Component* owner, Answer onAnswer);
    // Takes the window off the screen, without an answer.
    ~AlertBox();

    // Called once when the owner is being deleted while the box is up; the
    // box is ended by then, without an answer. It may delete the box.
    std::function<void()> onOwnerGone;

    [[nodiscard]] const PromptOwner& getOwner() const noexcept { return owner; }
    // On the screen, neither answered nor ended.
    [[nodiscard]] bool isOpen() const noexcept { return open; }

    // Takes the window off the screen and the shield away, without an
    // answer; the window itself is deleted with the box.
    void end();
    // The same, answering 0: what the framework's box answers when its modal
    // state is ended from outside, and what its cancel button (Escape) and a
    // lone button answer. It may delete the box.
    void dismiss() { answer (0); }

    [[nodiscard]] juce::AlertWindow& getWindow() noexcept { return *window; }

private:
    void answer (int result);
    // The shield over the owner's area as it is now, if any.
    void shieldTheArea();
    // Tied to the window of the owner's editor, once the owner is in one:
    // true then.
    bool tieToTheEditor();
    void bringForward();

    std::unique_ptr<juce::AlertWindow> window;
    PromptOwner owner;
    Answer onAnswer;
    InputShield shield;
    juce::WeakReference<EditorWindowTie> tie;
    bool tiedToEveryEditor = false;
    bool open = true;

    JUCE_DECLARE_NON_COPYABLE (AlertBox)
};
