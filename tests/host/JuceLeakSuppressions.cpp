// LeakSanitizer's suppressions for the host test program: leaks of JUCE 7.0.5
// itself (in the deliverables' own copy of it) that the tests opening a
// deliverable's editor meet. Each is JUCE's, not ours; any other leak still
// fails the program in the sanitized build.
extern "C" const char* __lsan_default_suppressions();

extern "C" const char* __lsan_default_suppressions()
{
    // juce_opengl/native/juce_OpenGL_linux_X11.h, NativeContext's constructor
    // (inlined into CachedImage's): the XVisualInfo that
    // glXGetVisualFromFBConfig returns is never freed (640 bytes for each
    // OpenGL context an editor makes).
    return "leak:juce::OpenGLContext::CachedImage::CachedImage\n";
}
