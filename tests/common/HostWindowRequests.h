#pragma once

// JUCE leaves a window request (map, unmap, move, raise) in Xlib's buffer
// until something reads from or flushes its connection; a host's main loop
// flushes once per turn. A test acting as a host through this process's own
// JUCE windows sends them so, at once. Does nothing without a connection.
void sendHostWindowRequests();
