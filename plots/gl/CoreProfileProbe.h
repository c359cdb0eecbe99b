#pragma once

// Whether this machine can give the plot the OpenGL 3.2 core context it asks
// for. Asked once per process, on the message thread, before the first plot
// attaches its context.
//
// On Linux a driver that cannot make such a context answers the request with
// a GLX error, and unless the host installed an X error handler (JUCE installs
// none inside a plug-in) the X library's default handler ends the whole host
// process. The probe therefore makes the request on an X connection of its
// own under a temporary handler; a plot told "no" asks for a plain context
// instead and, finding no OpenGL 3.3 there, stays empty.
[[nodiscard]] bool canCreateCoreProfileContext();
