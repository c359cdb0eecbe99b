#include "tests/common/MessagePump.h"

#include <gtest/gtest.h>
#include <juce_opengl/juce_opengl.h>

#include <atomic>

namespace
{
// Renders nothing; records the version of the context it was given.
struct VersionProbe : juce::OpenGLRenderer
{
    std::atomic<int> major { 0 }, minor { 0 };
    std::atomic<bool> rendered { false };

    void newOpenGLContextCreated() override
    {
        using namespace juce::gl;
        GLint maj = 0, min = 0;
        glGetIntegerv (GL_MAJOR_VERSION, &maj);
        glGetIntegerv (GL_MINOR_VERSION, &min);
        major = maj;
        minor = min;
    }
    void renderOpenGL() override
    {
        using namespace juce::gl;
        glClearColor (0.f, 0.f, 0.f, 1.f);
        glClear (GL_COLOR_BUFFER_BIT);
        rendered = true;
    }
    void openGLContextClosing() override {}
};
} // namespace

// The analyser display draws with "#version 330" shaders on a 3.2 core context;
// the display under test must offer at least OpenGL 3.3 through that request.
TEST (OpenGLEnvironment, CoreContextOffersVersion33)
{
    VersionProbe probe;
    juce::OpenGLContext context;
    context.setOpenGLVersionRequired (juce::OpenGLContext::openGL3_2);
    context.setRenderer (&probe);
    context.setContinuousRepainting (false);

    juce::Component content;
    content.setSize (200, 100);
    content.setOpaque (true);
    content.addToDesktop (0);
    content.setVisible (true);
    context.attachTo (content);
    context.triggerRepaint();

    MessagePump::runUntil ([&probe] { return probe.rendered.load(); });

    context.detach();
    content.removeFromDesktop();

    ASSERT_TRUE (probe.rendered) << "no frame was rendered";
    EXPECT_GE (probe.major * 10 + probe.minor, 33);
}
