#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/**
    Lies over a component while a window it opened is up (a dialog window, an
    alert box, a file chooser): the component and its children then take no
    mouse input, and a click brings that window to the front, as the
    framework's modal state would have it. It draws nothing, and it follows
    the covered component's size.

    That modal state is never used, because it holds the whole process: the
    editors of other instances would be blocked as well, and JUCE's VST2
    wrapper, asked by the host to close an editor while anything is modal,
    defers deleting the editor past the host's own window (whose destruction
    then takes the plug-in's window along, and the late deletion asks the X
    server about a window that is gone, which Xlib's default error handler
    answers by ending the host's process).

    With onKey set the shield also takes the keys meant for the covered
    component: it takes the keyboard focus when it goes up while the
    component held it, and hands every key it gets to onKey, as the modal
    state sent such keys to the modal window.

    Message thread only.
*/
class InputShield final : public juce::Component,
                          private juce::ComponentListener
{
public:
    InputShield();
    ~InputShield() override;

    // Called for a click on the shield.
    std::function<void()> onClick;
    // Called for a key the shield gets; set before cover.
    std::function<void (const juce::KeyPress&)> onKey;

    // Lays the shield over the whole of the component, in front of its
    // children; a shield already up elsewhere moves there.
    void cover (juce::Component& area);
    // Takes it away again (nothing when it is not up).
    void uncover();

    void mouseDown (const juce::MouseEvent&) override;
    // The wheel stops here too (a component passes it on to its parent).
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override {}
    void mouseMagnify (const juce::MouseEvent&, float) override {}
    bool keyPressed (const juce::KeyPress& key) override;

private:
    void componentMovedOrResized (juce::Component& component, bool wasMoved, bool wasResized) override;
    void componentBeingDeleted (juce::Component& component) override;

    juce::Component* covered = nullptr;

    JUCE_DECLARE_NON_COPYABLE (InputShield)
};
