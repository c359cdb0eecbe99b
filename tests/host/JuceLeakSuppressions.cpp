// LeakSanitizer's suppressions for the host test program: leaks of JUCE 7.0.5
// itself (in the deliverables' own copy of it) that the tests opening a
// deliverable's editor meet. Each is JUCE's, not ours; any other leak still
// fails the program in the sanitized build.
extern "C" const char* __lsan_default_suppressions();

extern "C" const char* __lsan_default_suppressions()
{
    // juce_opengl/native/juce_OpenGL_linux_X11.h, NativeContext's constructor:
    // the XVisualInfo that glXGetVisualFromFBConfig returns is never freed
    // (640 bytes for each OpenGL context an editor makes). Its frame may be
    // missing from the stack (Mesa's code has no frame pointers), its
    // caller's is there.
    return "leak:juce::OpenGLContext::NativeContext::NativeContext\n"
           "leak:juce::OpenGLContext::CachedImage::CachedImage\n";
}
