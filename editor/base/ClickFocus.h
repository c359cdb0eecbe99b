#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    Keyboard focus follows the clicks within an editor: a click on a control
    that takes keys (a knob or bar, a value box, a toolbar button, the preset
    list) leaves it the focus the framework gave it; a click anywhere else (a
    switch, the display, the toolbar's background) gives the focus to the
    editor itself, which acts on no arrow key.

    Left to the framework, a click on something that takes no focus keeps it
    where it was, or hands it to the first control that takes it (the
    frequency knob's value box), and the arrow keys went on to move a control
    the user never touched. The switches take no focus and stay out of the
    Tab order.

    Message thread only.
*/
class ClickFocus final : private juce::MouseListener
{
public:
    // Listens to every click on the editor and its children while it lives.
    explicit ClickFocus (juce::Component& editor);
    ~ClickFocus() override;

private:
    void mouseDown (const juce::MouseEvent& event) override;

    juce::Component& editor;

    JUCE_DECLARE_NON_COPYABLE (ClickFocus)
};
