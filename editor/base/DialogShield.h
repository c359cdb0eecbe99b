#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/**
    Lies over the whole editor while one of its dialog windows is open: the
    editor's controls then take no mouse input, and a click brings the dialog
    to the front, as a modal dialog would have it. It draws nothing.

    The dialog itself is not modal in the framework's sense, which would hold
    the whole process: the editors of other instances would be blocked as
    well, and a VST2 host closing this editor would find something modal and
    see the editor's deletion deferred past the host's own window.

    Message thread only.
*/
class DialogShield final : public juce::Component
{
public:
    DialogShield();

    // Called for a click on the shield.
    std::function<void()> onClick;

    void mouseDown (const juce::MouseEvent&) override;
    // The wheel stops here too (a component passes it on to its parent).
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override {}
    void mouseMagnify (const juce::MouseEvent&, float) override {}

private:
    JUCE_DECLARE_NON_COPYABLE (DialogShield)
};
