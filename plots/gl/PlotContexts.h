#pragma once

#include <juce_opengl/juce_opengl.h>

#include <atomic>

// The OpenGL contexts of the process's plots, each attached to its plot from
// the plot's construction (or attachOpenGL) until its end: the plot's
// shutdownOpenGL, or, for every context still attached, the end of the host's
// process.
//
// A context ends by JUCE's detach, which waits for the render thread's current
// pass: the context's creation, the plot's initialisation, a frame being
// presented. Only the plot's own part of that can be cut short: the plot's
// abandon flag, which its render-thread code looks at between its steps (each
// shader stage and link, each frame), is set for the time of the detach.
//
// A host that returns from main or calls exit with an editor open ends its
// process while the render thread still compiles shaders or presents frames.
// The plug-in's library stays loaded, so its static destructors run in that
// exit, and so do LLVM's (Mesa's shader compiler, loaded with the driver) and
// the driver's own exit handlers, while the render thread is inside them; and
// libGLX's finaliser then holds its lock while it waits for the display lock,
// which the render thread holds while it waits for libGLX's. So every context
// still attached ends at the start of that exit, on the exiting thread, before
// any of them is destroyed: the exit handlers run in the reverse order of
// their registration, and one is registered after whatever the process loaded
// since the last one (the driver and LLVM with the first context, the driver
// again when the plug-in's display came back after all instances had gone),
// once the resource table the render thread reads is made. The end neither
// asks for the message thread nor waits for it (the host's message loop no
// longer runs): JUCE's detach stops the render thread's wait for the message
// thread itself. The last context's end ends JUCE's render thread.
//
// Threads: attach on the message thread; end and armExitEnd on any thread;
// contextCreated on the render thread.
class PlotContexts
{
public:
    // Attaches the context to its plot's component and keeps it among the
    // attached ones; nothing once the process is ending (its contexts ended).
    static void attach (juce::OpenGLContext& context, juce::Component& target, std::atomic<bool>& abandon);

    // Ends the context: its render thread's work for the plot is abandoned
    // where the plot's code can stop, the rest of its current pass is waited
    // for, and the context is detached. Nothing for a context not attached.
    static void end (juce::OpenGLContext& context);

    // Registers the end of every attached context as an exit handler, unless
    // one was registered since the process last loaded a library. Called
    // where the OpenGL driver may just have been loaded: after the plot's
    // probe of it, and at each context's creation (contextCreated).
    static void armExitEnd();

    // A context was made, on the render thread (which the exit handler then
    // knows not to wait for, should the process end on it).
    static void contextCreated();
};
