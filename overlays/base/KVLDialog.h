#pragma once

#include "widgets/base/Scalable.h"

#include <juce_gui_basics/juce_gui_basics.h>

class WindowOverlay;

// The small top-level window in which the editor shows a dialog panel (the
// preset, rename and share dialogs, the settings page): a light grey window
// with a close button only, no taskbar entry, drawn by the process-wide
// default look-and-feel (the editor's overlay look). It owns the panel, sizes
// itself to it and follows the UI scale; it takes no keyboard focus when it
// opens. Its close button (and Escape) tells its listeners, last added first;
// the editor, its only listener, then deletes it.
//
// It never enters the framework's modal state, which holds the whole process:
// the editors of other instances would be blocked too, and JUCE's VST2
// wrapper defers deleting an editor while anything is modal, past the host's
// window. The editor that opens it keeps its own input away while it is open
// (InputShield).
//
// Message thread only.
class KVLDialog final : public juce::DocumentWindow,
                        public Scalable
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void dialogClosed (KVLDialog* dialog) = 0;
    };

    static constexpr juce::uint32 backgroundColour = 0xffeeeeee;

    // Takes ownership of the overlay; the window is visible, in front of the
    // host's windows, when this returns.
    KVLDialog (const juce::String& title, WindowOverlay* overlay, float scale);
    ~KVLDialog() override;

    // The UI scale (setScale) sets the title-bar height int (30.5 * scale);
    // nothing when the scale is unchanged. The overlay's own scale is the
    // caller's to set; the window follows its size.

    WindowOverlay* getOverlay() const;

    // Appends the listener unless it is already registered.
    void addListener (Listener* listener);

    int getDesktopWindowStyleFlags() const override;
    void closeButtonPressed() override;
    // Escape does what the close button does (the window takes no keyboard
    // focus when it opens: Escape reaches it once the user clicked into it).
    // While a prompt of the editor is up over it, every key goes there.
    bool keyPressed (const juce::KeyPress& key) override;

    // Centres the window on a point, kept on the display that holds the point.
    void centreAround (juce::Point<int> screenCentre);

private:
    void scaleChanged() override;

    juce::Array<Listener*> listeners;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KVLDialog)
};
