#pragma once

#include <juce_opengl/juce_opengl.h>

#include <ctime>

// The render thread's CPU time per pass of a plot frame, summed over frames,
// in milliseconds: for measuring tools, never on by default.
struct PassTimes
{
    double setup = 0.0;   // clearing, animation steps, texture upload
    double grid = 0.0;
    double curves = 0.0;
    double handles = 0.0;
    int frames = 0;
};

// Times the passes of one frame on the render thread. Each lap first waits
// for the GL work issued so far (a software renderer does it then, on this
// thread), so that a pass is charged with its own drawing; that makes the
// frame slower, which is why it is only for measuring. Does nothing when off.
class PassClock
{
public:
    explicit PassClock (bool on) : enabled (on)
    {
        if (enabled)
        {
            juce::gl::glFinish();
            last = cpuMilliseconds();
        }
    }

    // Adds the CPU time since the last lap to a total.
    void lap (double& total)
    {
        if (! enabled)
            return;

        juce::gl::glFinish();
        const double now = cpuMilliseconds();
        total += now - last;
        last = now;
    }

    [[nodiscard]] bool isOn() const noexcept { return enabled; }

private:
    static double cpuMilliseconds()
    {
        timespec t {};
        clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
        return (double) t.tv_sec * 1000.0 + (double) t.tv_nsec * 1.0e-6;
    }

    bool enabled;
    double last = 0.0;
};
