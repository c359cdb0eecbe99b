#pragma once

#include "editor/product/ForegroundWindow.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

/**
    Full-screen mode of an editor: the editor leaves the host's window, becomes
    a desktop window of its own over the whole display it was on (the desktop's
    kiosk mode), and goes back to the host's window, at its old bounds, when the
    mode ends. While the mode lasts, each frame keeps the editor as large as its
    display and steps aside for other programs: when another process takes the
    foreground the mode is left and entered again once the foreground returns.

    Hosts whose window deletes its children when it closes (VST2, Audio Unit)
    get a placeholder in the editor's place: should the host window go while the
    editor is away, the placeholder hands the editor back to it (telling the
    owner first), so that the host deletes it with its window as usual.

    The host's window is watched through a safe pointer: if it is gone when the
    mode ends, the editor stays a desktop window. Message thread only.
*/
class FullScreenMode
{
public:
    // What the editor does around the mode's changes.
    struct Hooks
    {
        std::function<void()> entered;  // after the editor filled its display
        std::function<void()> left;     // after it is back at its old bounds
        // The placeholder's host window is deleting it while the editor is
        // away: called before the editor goes back into that window.
        std::function<void()> hostWindowClosing;
        // Around each move of the editor from one window into another, either
        // way: before it leaves the window it is in, and once it has settled
        // in the new one (kiosk mode and size included), unless that window
        // is closing. What is bound to the window the editor is in (an OpenGL
        // context) lets go of it and is made anew for the other.
        std::function<void()> leavingWindow;
        std::function<void()> settledInWindow;
    };

    FullScreenMode (juce::Component& editor, std::unique_ptr<ForegroundWindowProbe> probe, Hooks hooks);
    ~FullScreenMode();

    [[nodiscard]] bool isActive() const noexcept { return active; }
    [[nodiscard]] bool hasLostForeground() const noexcept { return lostForeground; }
    [[nodiscard]] juce::Component* getSavedParent() const noexcept { return savedParent.getComponent(); }
    [[nodiscard]] juce::Rectangle<int> getSavedBounds() const noexcept { return savedBounds; }
    [[nodiscard]] juce::Component* getPlaceholder() const noexcept;

    // Nothing while active. withPlaceholder: leave a placeholder in the host's window.
    void enter (bool withPlaceholder);
    // Nothing unless active. Also forgets a lost foreground, so the mode does
    // not come back by itself.
    void leave();
    // For the editor's destructor: ends the mode without moving the editor
    // back into a window that may itself be closing.
    void leaveForDestruction();

    // The per-frame upkeep: size, foreground.
    void upkeep();

    // The total area of the display that holds the editor's top-level window
    // (empty without displays).
    [[nodiscard]] juce::Rectangle<int> displayArea() const;

private:
    class Placeholder;

    static void announce (const std::function<void()>& hook);
    void leaveKeepingForeground();
    void endKiosk();
    void dropPlaceholder();
    void placeholderDeleted();
    void restoreBounds();

    juce::Component& editor;
    std::unique_ptr<ForegroundWindowProbe> probe;
    Hooks hooks;

    bool active = false;
    bool lostForeground = false;
    bool wantsPlaceholder = false;
    juce::Component::SafePointer<juce::Component> savedParent;
    juce::Rectangle<int> savedBounds;
    std::unique_ptr<Placeholder> placeholder;

    JUCE_DECLARE_NON_COPYABLE (FullScreenMode)
};
