#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace WindowOnScreen
{
// Whether the X server shows the component's window: the window and every
// window around it mapped. JUCE sees only its own windows and takes one it
// mapped as showing, but a host may hide a window around the editor's
// (Ardour unmaps its plug-in window when the user closes it and shows it
// again later). True where there is no X server to ask.
//
// Message thread only.
[[nodiscard]] bool isViewable (const juce::Component& component);
} // namespace WindowOnScreen
