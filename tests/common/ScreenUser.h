#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

// A user at the X server, through a connection of its own to the display
// DISPLAY names: real input through the XTest extension (every client takes it
// as from the mouse and the keyboard, as it would a person's), the top-level
// windows as the server shows them, and a window of another program laid over
// part of the screen and taken away again, which exposes what it covered.
// What it does has reached the server when a call returns. One thread.
class ScreenUser
{
public:
    ScreenUser();
    ~ScreenUser();

    // False without a display or without the XTest extension; then nothing
    // else does anything.
    [[nodiscard]] bool isReady() const noexcept { return display != nullptr; }

    // The mouse: buttons 1 (left), 2 (middle), 3 (right).
    void moveTo (juce::Point<int> screenPosition);
    void press (int button = 1);
    void release (int button = 1);
    void click (juce::Point<int> screenPosition, int button = 1);
    // Pressed at from, moved there in steps, released at to.
    void drag (juce::Point<int> from, juce::Point<int> to, int steps = 8);

    // A key pressed and released, by its X key symbol (XK_Escape, XK_Down, ...).
    void typeKey (unsigned long keySymbol);

    struct Window
    {
        unsigned long id = 0;
        juce::Rectangle<int> area; // on the screen
        juce::String name;         // WM_NAME, empty when it has none
    };

    // The mapped children of the root window, bottom first, the cover
    // excluded. Under a window manager, a frame stands for the client
    // window it holds (its child that carries WM_STATE), with the client's
    // id, name and area.
    [[nodiscard]] std::vector<Window> mappedWindows();

    // The connection's own, for a test that tells its X errors from the
    // plug-in's.
    [[nodiscard]] const void* connection() const noexcept { return display; }

    // The ids of the children of a window that exists, mapped or not, as the
    // server has them once everything this connection sent has reached it.
    [[nodiscard]] std::vector<unsigned long> childrenOf (unsigned long window);

    // Raises a window over every other, as a window manager does for the
    // window the user clicks.
    void raise (unsigned long window);

    // Whether a window manager has the window in a frame of its own and
    // manages it: its parent is no longer the root, and it carries WM_STATE.
    [[nodiscard]] bool isInAFrame (unsigned long window);

    // The window a window says it belongs to (WM_TRANSIENT_FOR); 0 for none.
    [[nodiscard]] unsigned long transientFor (unsigned long window);

    // Where a window is on the screen, mapped or not; empty once it is gone.
    [[nodiscard]] juce::Rectangle<int> areaOf (unsigned long window);

    // A window of another program over the area, of one colour: mapped in
    // front of every other, or taken away (unmapped), which exposes the
    // windows below it. Laying it again moves it to the new area.
    void cover (juce::Rectangle<int> screenArea, juce::Colour colour);
    void uncover();

private:
    void sync();
    [[nodiscard]] bool hasProperty (unsigned long window, unsigned long property);
    // A window manager's frame's child that carries WM_STATE; 0 when none does.
    [[nodiscard]] unsigned long clientIn (unsigned long frame, unsigned long wmState);

    struct _XDisplay* display = nullptr;
    unsigned long coverWindow = 0;

    JUCE_DECLARE_NON_COPYABLE (ScreenUser)
};
