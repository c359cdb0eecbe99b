/*
 * Answers whether a 3.2 core-profile context can be made, without risking the host process. On
 * Linux and BSD it loads the X and GL entry points at run time and opens an X connection of its
 * own. It picks a frame-buffer config and requests the core context under a temporary error
 * handler that records errors on that connection. The answer is computed once and cached. On other
 * platforms the answer is always yes.
 */
#include "plots/gl/CoreProfileProbe.h"

#include <juce_core/juce_core.h>

#if JUCE_LINUX || JUCE_BSD
 #include <X11/Xlib.h>
 #include <dlfcn.h>

namespace
{
// GLX names, reached through the libraries JUCE has loaded already, so the
// plug-in links neither libX11 nor libGL itself.
using FbConfig = struct __GLXFBConfigRec*;
using GlxContext = struct __GLXcontextRec*;

// The entry points are filled by load; the context-attributes call is left out of load's result,
// so probe checks it separately.
struct Glx
{
    Display* (*openDisplay) (const char*) = nullptr;
    int (*closeDisplay) (Display*) = nullptr;
    int (*sync) (Display*, Bool) = nullptr;
    int (*free) (void*) = nullptr;
    XErrorHandler (*setErrorHandler) (XErrorHandler) = nullptr;
    FbConfig* (*chooseFbConfig) (Display*, int, const int*, int*) = nullptr;
    void (*destroyContext) (Display*, GlxContext) = nullptr;
    GlxContext (*createContextAttribs) (Display*, FbConfig, GlxContext, Bool, const int*) = nullptr;

    bool load()
    {
        // RTLD_LOCAL keeps the loaded symbols out of the global namespace the host and other
        // plug-ins share.
        void* x11 = dlopen ("libX11.so.6", RTLD_LAZY | RTLD_LOCAL);
        void* gl = dlopen ("libGL.so.1", RTLD_LAZY | RTLD_LOCAL);

        if (x11 == nullptr || gl == nullptr)
            return false;

        openDisplay = reinterpret_cast<decltype (openDisplay)> (dlsym (x11, "XOpenDisplay"));
        closeDisplay = reinterpret_cast<decltype (closeDisplay)> (dlsym (x11, "XCloseDisplay"));
        sync = reinterpret_cast<decltype (sync)> (dlsym (x11, "XSync"));
        free = reinterpret_cast<decltype (free)> (dlsym (x11, "XFree"));
        setErrorHandler = reinterpret_cast<decltype (setErrorHandler)> (dlsym (x11, "XSetErrorHandler"));
        chooseFbConfig = reinterpret_cast<decltype (chooseFbConfig)> (dlsym (gl, "glXChooseFBConfig"));
        destroyContext = reinterpret_cast<decltype (destroyContext)> (dlsym (gl, "glXDestroyContext"));

        using GetProcAddress = void* (*) (const unsigned char*);
        // The context-attributes function is an extension, so it is looked up through
        // glXGetProcAddressARB rather than by dlsym.
        const auto getProcAddress = reinterpret_cast<GetProcAddress> (dlsym (gl, "glXGetProcAddressARB"));

        if (getProcAddress != nullptr)
            createContextAttribs = reinterpret_cast<decltype (createContextAttribs)> (
                getProcAddress (reinterpret_cast<const unsigned char*> ("glXCreateContextAttribsARB")));

        return openDisplay && closeDisplay && sync && free && setErrorHandler && chooseFbConfig && destroyContext;
    }
};

// The X error handler is a plain function pointer with no user data, so recordError reads its
// connection, its result and the previous handler from these globals.
Display* probeDisplay = nullptr;
bool probeFailed = false;
XErrorHandler previousHandler = nullptr;

// Errors of the probe's own connection are the answer; every other error goes
// on to whoever handled errors before.
int recordError (Display* display, XErrorEvent* event)
{
    if (display == probeDisplay)
    {
        probeFailed = true;
        return 0;
    }

    return previousHandler != nullptr ? previousHandler (display, event) : 0;
}

bool probe()
{
    Glx glx;

    // Without the context-attributes call JUCE makes a plain context: no core profile.
    if (! glx.load() || glx.createContextAttribs == nullptr)
        return false;

    // A null name opens the display named by the DISPLAY environment variable.
    Display* display = glx.openDisplay (nullptr);

    if (display == nullptr)
        return false;

    // GLX_RENDER_TYPE, GLX_RGBA_BIT, GLX_DRAWABLE_TYPE, GLX_WINDOW_BIT,
    // GLX_DOUBLEBUFFER, GLX_RED/GREEN/BLUE/ALPHA_SIZE 8, GLX_DEPTH_SIZE 16.
    const int configAttributes[] = { 0x8011, 1, 0x8010, 1, 5, True, 8, 8, 9, 8, 10, 8, 11, 8, 12, 16, None };
    int count = 0;
    FbConfig* configs = glx.chooseFbConfig (display, DefaultScreen (display), configAttributes, &count);
    bool available = false;

    if (configs != nullptr && count > 0)
    {
        // GLX_CONTEXT_MAJOR_VERSION_ARB 3, MINOR 2, PROFILE_MASK core.
        const int contextAttributes[] = { 0x2091, 3, 0x2092, 2, 0x9126, 1, None };

        // The probe connection is recorded before the handler goes in. XSync then waits for the
        // server to answer the request, so any error arrives while recordError is installed; only
        // after that is the previous handler restored.
        probeDisplay = display;
        probeFailed = false;
        previousHandler = glx.setErrorHandler (recordError);
        GlxContext context = glx.createContextAttribs (display, configs[0], nullptr, True, contextAttributes);
        glx.sync (display, False);
        glx.setErrorHandler (previousHandler);
        probeDisplay = nullptr;

        // A context counts only if one came back and no error was recorded for the request.
        available = context != nullptr && ! probeFailed;

        if (context != nullptr)
            glx.destroyContext (display, context);
    }

    if (configs != nullptr)
        glx.free (configs);

    // Syncing again lets the destroy request be processed before the connection closes.
    glx.sync (display, False);
    glx.closeDisplay (display);
    return available;
}
} // namespace

bool canCreateCoreProfileContext()
{
    // A function-local static is initialised once per process, so later calls return the cached
    // answer without probing again.
    static const bool available = probe();
    return available;
}

#else

bool canCreateCoreProfileContext()
{
    // Elsewhere a refused context request only fails, and JUCE falls back.
    return true;
}

#endif
