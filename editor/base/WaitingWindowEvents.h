#pragma once

// Window events that wait in the process's own queue with nothing left to
// wake their reader.
//
// Under X11, JUCE reads its connection whenever the connection's socket has
// bytes, and a plug-in's host calls it for nothing else. Any round trip to the
// server (the mouse-position query of a tooltip or of the inline help, the
// sync that destroying a window ends with, a property read) takes in with its
// reply every event the server had sent by then, and leaves the socket empty.
// Those events then wait until the server sends something more, which at rest
// may be never: an exposure of the display after a tooltip, a help tip or a
// page over it went away is not drawn, and the window keeps their picture.
// Each frame hands JUCE whatever waits, as its own reader would have.
namespace WaitingWindowEvents
{
// Dispatches the events already read and waiting, through JUCE's own reader of
// the connection. Nothing without an X display, and on other systems. Message
// thread.
void deliver();
} // namespace WaitingWindowEvents
