#pragma once

// JUCE leaves a window request (map, unmap, move, raise) in Xlib's buffer
// until something reads from or flushes its connection; a host's main loop
// flushes once per turn. A test acting as a host through this process's own
// JUCE windows sends them so, at once. Does nothing without a connection.
void sendHostWindowRequests();

namespace juce
{
class Component;
}

// A host's window marked as a modal dialog of another of the host's
// windows, as GTK marks one (Audacity holds an effect's editor so): transient
// for it (WM_TRANSIENT_FOR) and modal (_NET_WM_STATE_MODAL). Before the
// dialog is mapped, as a toolkit does it: a window manager reads both as it
// takes the window. Through JUCE's connection, as the host's own requests.
void markAsModalDialogOf (juce::Component& dialog, juce::Component& owner);
