// Measures what the product editor's OpenGL display costs: opens the real
// editor on a processor fed like a host would feed it, counts the frames the
// plot renders and reads the CPU time of the process and of the OpenGL render
// thread over a window of wall-clock time.
//
//   render_probe <case> [seconds measured] [seconds after the stop]
//
//   playing   the host plays pink noise with a wide low sine
//   stopped   the host played, then stopped calling the plug-in (its
//             transport stopped); measured from 3 s after the stop unless told
//   silence   the host played, then kept calling the plug-in with silence;
//             measured from 3 s after the music stopped unless told
//   profile   as playing, with the render thread's CPU time split by pass
//             (each pass is finished before the next, so frames cost more)
//
// One line of results per run: frames and frame ticks per second, cores used
// by the process and by the render thread, process and render-thread CPU per
// rendered frame. The profile adds a line with the passes of the plot's own
// drawing and the rest of the render thread's time, which goes to JUCE
// drawing the child components over the frame and to presenting it.
//
// Run it through tools/render_probe/run_render_probe.sh, which gives it a
// virtual X server and Mesa's software OpenGL with one rasteriser thread
// (LP_NUM_THREADS=0, the CPU cost of a machine without a usable GPU), with and
// without OpenGL 3.3.
#include "editor/product/KvlHalyardAudioProcessorEditor.h"
#include "plugin/KvlHalyardAudioProcessor.h"
#include "tests/common/AudioFeeder.h"
#include "tests/common/TestDisplay.h"
#include "tests/common/XServerAtoms.h"

#include <sys/resource.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>

namespace juce
{
// JUCE's own message dispatch (juce_events); with false it waits for the next
// event as a host's event loop does.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace
{
// Runs the message loop for a while the way a host does: waiting for events
// rather than polling (the test pump sleeps a millisecond at a time, which
// would count here). A slow timer keeps the loop from waiting past the end.
void runMessages (int milliseconds)
{
    struct Wake final : juce::Timer
    {
        void timerCallback() override {}
    } wake;

    wake.startTimer (100);
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;

    while (juce::Time::getMillisecondCounter() < end)
        juce::dispatchNextMessageOnSystemQueue (false);
}

double processCpuSeconds()
{
    rusage usage {};
    getrusage (RUSAGE_SELF, &usage);
    const auto seconds = [] (const timeval& t) { return (double) t.tv_sec + (double) t.tv_usec * 1.0e-6; };
    return seconds (usage.ru_utime) + seconds (usage.ru_stime);
}

// CPU time of every thread of this process whose name starts with the given
// text, in seconds (from the scheduler's nanosecond accounting).
double threadCpuSeconds (const std::string& name)
{
    double total = 0.0;
    const auto tasks = juce::File ("/proc/self/task").findChildFiles (juce::File::findDirectories, false);

    for (const auto& task : tasks)
    {
        const auto comm = task.getChildFile ("comm").loadFileAsString().trim().toStdString();

        if (comm.rfind (name, 0) != 0)
            continue;

        std::ifstream schedstat (task.getChildFile ("schedstat").getFullPathName().toStdString());
        unsigned long long onCpuNs = 0;
        schedstat >> onCpuNs;
        total += (double) onCpuNs * 1.0e-9;
    }

    return total;
}

struct Sample
{
    double wall = 0.0, process = 0.0, render = 0.0;
    int frames = 0, ticks = 0;
};

Sample sampleNow (const std::atomic<int>& frames, const KvlHalyardAudioProcessorEditor& editor)
{
    using clock = std::chrono::steady_clock;
    static const auto origin = clock::now();
    return { std::chrono::duration<double> (clock::now() - origin).count(), processCpuSeconds(),
             threadCpuSeconds ("OpenGL Render"), frames.load(), editor.getFrameCount() };
}

void reportPasses (const PassTimes& t, const Sample& from, const Sample& to)
{
    const double n = std::max (1, t.frames);
    const double renderMs = 1000.0 * (to.render - from.render) / std::max (1, to.frames - from.frames);
    const double own = (t.setup + t.grid + t.curves + t.handles) / n;
    char line[512];
    std::snprintf (line, sizeof (line),
                   "passes, CPU ms per frame: clear, animation and upload %6.2f   grid %6.2f   curves %6.2f   "
                   "handles %5.2f   child components and presenting %6.2f   (render thread %6.2f, %d frames)",
                   t.setup / n, t.grid / n, t.curves / n, t.handles / n, std::max (0.0, renderMs - own), renderMs,
                   t.frames);
    std::cout << line << std::endl;
}

void report (const std::string& what, const Sample& from, const Sample& to)
{
    const double wall = to.wall - from.wall;
    const int frames = to.frames - from.frames;
    const double process = to.process - from.process;
    const double render = to.render - from.render;
    char line[512];
    std::snprintf (line, sizeof (line),
                   "%-8s %-8s frames/s %7.2f   process cores %5.3f   render-thread cores %5.3f   "
                   "CPU ms/frame: process %7.2f  render thread %7.2f   (%d frames in %.1f s, %.0f ticks/s)",
                   what.c_str(), std::getenv ("MESA_GL_VERSION_OVERRIDE") != nullptr ? "gl-2.1" : "gl-core",
                   frames / wall, process / wall, render / wall,
                   frames > 0 ? 1000.0 * process / frames : 0.0, frames > 0 ? 1000.0 * render / frames : 0.0,
                   frames, wall, (to.ticks - from.ticks) / wall);
    std::cout << line << std::endl;
}

int run (const std::string& what, double seconds, double afterStop)
{
    KvlHalyardAudioProcessor processor;
    AudioFeeder feeder (processor);
    feeder.start();

    std::unique_ptr<juce::AudioProcessorEditor> created (processor.createEditorIfNeeded());
    auto* editor = dynamic_cast<KvlHalyardAudioProcessorEditor*> (created.get());

    if (editor == nullptr)
        return 2;

    auto frames = std::make_shared<std::atomic<int>> (0);
    auto lastFrameMs = std::make_shared<std::atomic<juce::uint32>> (0);
    editor->getDisplay().getPlot().setFrameCallback ([frames, lastFrameMs] (const LineShaderUniforms&) {
        ++*frames;
        *lastFrameMs = juce::Time::getMillisecondCounter();
    });

    // Away from the mouse pointer of the virtual server, which rests at its
    // centre: the crosshair stays out of the measurement.
    editor->setTopLeftPosition (0, 0);
    editor->addToDesktop (0);
    editor->setVisible (true);

    // The spectrum smoothing and the two-second correlation mean settle.
    runMessages (3000);

    const auto musicStopped = juce::Time::getMillisecondCounter();

    if (what == "stopped")
    {
        feeder.pause();
        runMessages ((int) (afterStop * 1000.0));
    }
    else if (what == "silence")
    {
        feeder.setSilent (true);
        runMessages ((int) (afterStop * 1000.0));
    }
    else if (what == "profile")
    {
        editor->getDisplay().getPlot().setPassTiming (true);
    }
    else if (what != "playing")
    {
        std::cerr << "unknown case " << what << "\n";
        return 2;
    }

    const auto before = sampleNow (*frames, *editor);
    runMessages ((int) (seconds * 1000.0));
    const auto after = sampleNow (*frames, *editor);
    report (what == "stopped" || what == "silence" ? what + "+" + juce::String (afterStop).toStdString() + "s" : what,
            before, after);

    if (what == "stopped" || what == "silence")
    {
        // A last frame from before the stop counts as 0 s after it.
        const auto last = lastFrameMs->load();
        const double settled = last > musicStopped ? (double) (last - musicStopped) / 1000.0 : 0.0;
        std::cout << "         last frame " << settled << " s after the music stopped" << std::endl;
    }

    if (what == "profile")
        reportPasses (editor->getDisplay().getPlot().getPassTimes(), before, after);

    editor->getDisplay().getPlot().setFrameCallback ({});
    processor.editorBeingDeleted (editor);
    created.reset();
    feeder.stop();
    return 0;
}
} // namespace

int main (int argc, char** argv)
{
    if (argc < 2)
    {
        std::cerr << "render_probe playing|stopped|silence|profile [seconds] [seconds after the stop]\n";
        return 2;
    }

    TestDisplay::useTheGivenServer();
    TestDisplay::endTheProcessWhenTheServerGoes();
    primeXServerAtoms();

    // Settings go to a folder of the probe's own, never the user's.
    const auto dataFolder = juce::File::createTempFile ("render_probe");
    dataFolder.createDirectory();
    setenv ("XDG_CONFIG_HOME", dataFolder.getFullPathName().toRawUTF8(), 1);

    int result = 0;

    {
        juce::ScopedJuceInitialiser_GUI juceRuntime;
        tolerateXProtocolErrors();
        result = run (argv[1], argc > 2 ? std::atof (argv[2]) : 5.0, argc > 3 ? std::atof (argv[3]) : 3.0);
    }

    dataFolder.deleteRecursively();
    return result;
}
